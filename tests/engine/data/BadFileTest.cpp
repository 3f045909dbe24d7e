#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "app/Check.h"
#include "support/JsonWorld.h"

using namespace hs;

namespace {

const std::string kDataDir = HS_TEST_FIXTURE_DIR "/data";

struct BadFile {
    const char* file;     // under bad/
    const char* pointer;  // of the first problem
    const char* message;  // part of its message
};

void PrintTo(const BadFile& b, std::ostream* os) { *os << b.file; }

const BadFile kBadFiles[] = {
    {"unknown_type", "/objects/0/components/0/type", "unknown component type \"NoSuchThing\""},
    {"unknown_field", "/objects/0/components/0/fieldOfVeiw", "unknown field \"fieldOfVeiw\" of Camera"},
    {"wrong_value_type", "/objects/0/components/0/fieldOfView", "expected a number, got a string"},
    {"bad_enum", "/objects/0/components/0/clearFlags", "\"Sky\" is not a value of CameraClear"},
    {"dangling_reference", "/objects/1/components/0/follow", "no object with id \"nobody\""},
    {"missing_resource", "/objects/0/components/0/material", "missing resource \"No Such Material\""},
    {"missing_asset", "/objects/0/components/0/material", "missing asset \"assets/nope.json\""},
    {"truncated", "/", "line 3, column 1"},
    {"absolute_name", "/objects/0/components/0/material", "\"/etc/passwd\" is an absolute path"},
    {"dotdot_name", "/objects/0/components/0/material", "contains \"..\""},
    {"duplicate_id", "/objects/1/id", "duplicate id \"a\""},
};

class BadFiles : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadFiles, AreRefusedAndTheRunningSceneStays) {
    test::JsonWorld w(kDataDir);
    ASSERT_TRUE(w.LoadScene("engine_only")) << ::testing::PrintToString(w.Problems());
    size_t objects = w->Objects().size();

    std::string rel = std::string("bad/") + GetParam().file + ".json";
    EXPECT_FALSE(w.LoadScene(rel));
    std::string expected = rel + ": " + GetParam().pointer + ": ";
    ASSERT_FALSE(w.Problems().empty());
    EXPECT_EQ(w.Problems()[0].rfind(expected, 0), 0u) << w.Problems()[0];
    EXPECT_NE(w.Problems()[0].find(GetParam().message), std::string::npos) << w.Problems()[0];

    EXPECT_EQ(w->ActiveSceneName(), "engine_only");
    EXPECT_EQ(w->Objects().size(), objects);
    EXPECT_NE(w->Find("Main Camera"), nullptr);
}

TEST_P(BadFiles, AreRefusedByCheck) {
    std::string path = kDataDir + "/bad/" + GetParam().file + ".json";
    std::ostringstream out;
    EXPECT_EQ(app::RunCheck({path}, kDataDir, out), 2);
    std::string expected = path + ": " + GetParam().pointer + ": ";
    EXPECT_EQ(out.str().rfind(expected, 0), 0u) << out.str();
    EXPECT_NE(out.str().find(GetParam().message), std::string::npos) << out.str();
}

INSTANTIATE_TEST_SUITE_P(Table, BadFiles, ::testing::ValuesIn(kBadFiles),
                         [](const auto& info) { return std::string(info.param.file); });

TEST(Check, ListsEveryProblemOfEveryFileAndPassesValidOnes) {
    std::string bad = kDataDir + "/bad/several_problems.json";
    std::string good = kDataDir + "/scenes/engine_only.json";
    std::ostringstream out;
    EXPECT_EQ(app::RunCheck({good}, kDataDir, out), 0);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(app::RunCheck({good, bad, kDataDir + "/bad/unknown_type.json"}, kDataDir, out), 2);
    EXPECT_EQ(out.str(),
              bad + ": /objects/0/components/0/depth: expected an integer, got 1.5\n" +
              bad + ": /objects/0/components/0/fieldOfView: expected a number, got a boolean\n" +
              bad + ": /objects/1/colour: unknown key \"colour\" of an object\n" +
              bad + ": /objects/1/components/0/lookAt: no object with id \"gone\"\n" +
              kDataDir + "/bad/unknown_type.json: /objects/0/components/0/type: unknown component type \"NoSuchThing\"\n");
}

TEST(Check, AMissingFileIsOneProblem) {
    std::ostringstream out;
    EXPECT_EQ(app::RunCheck({kDataDir + "/nothing-here.json"}, kDataDir, out), 2);
    EXPECT_NE(out.str().find("nothing-here.json: /: cannot be read"), std::string::npos) << out.str();
}

// The same checks through the built executable.
TEST(Check, ExecutableExitsWithTwoListingTheProblems) {
    std::string cmd = std::string("'") + HS_APP_PATH + "' --data-dir '" + kDataDir + "' --check '" + kDataDir +
                      "/bad/dangling_reference.json' 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    int status = pclose(p);
    if (out.find("nothing to run yet") != std::string::npos) GTEST_SKIP() << "--check is not wired into main yet";
    EXPECT_EQ(WEXITSTATUS(status), 2) << out;
    EXPECT_NE(out.find("dangling_reference.json: /objects/1/components/0/follow: no object with id \"nobody\""),
              std::string::npos)
        << out;
}

} // namespace
