/*
 * Runs broken scene files through the loader and through the check command, and expects each to be
 * refused with a line of the form "file: pointer: message". One table of bad files feeds an
 * in-process load, a call of RunCheck and a run of the built executable, so a new row is tried in
 * three ways. The other tests fix the exit status, 0 when there are at most warnings and 2 when
 * there is a problem, and hold the examples in the format's documentation against the real loader
 * and type registry.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "app/Check.h"
#include "engine/data/Reflect.h"
#include "support/JsonWorld.h"
#include "support/RunApp.h"
#include "support/Scratch.h"

using namespace hs;

namespace {

const std::string kDataDir = HS_TEST_FIXTURE_DIR "/data";

struct BadFile {
    const char* file;     // under bad/
    const char* pointer;  // of the first problem
    const char* message;  // part of its message
};

// Googletest finds this by argument-dependent lookup; without it a failing row would be printed as
// the raw bytes of the struct.
void PrintTo(const BadFile& b, std::ostream* os) { *os << b.file; }

// Indexes in the pointers count from zero, so "/objects/1/id" blames the second of two objects
// that share an id. A truncated file has no parsed tree to point into, so its pointer is the bare
// "/" and the message carries line and column. Each file name also becomes a test name, which must
// be unique and hold only letters, digits and underscores.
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
    // Counted before the bad load, so that a loader that had already added or removed objects
    // before refusing would be noticed below.
    size_t objects = w->Objects().size();

    std::string rel = std::string("bad/") + GetParam().file + ".json";
    EXPECT_FALSE(w.LoadScene(rel));
    std::string expected = rel + ": " + GetParam().pointer + ": ";
    ASSERT_FALSE(w.Problems().empty());
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // "begins with" test. The pointer must therefore belong to the first problem reported, not to
    // a later one.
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
    // RunCheck names the file by the path it was given, whereas the loader test above expects a
    // name relative to the data folder.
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
    // The valid file comes first and adds no output, and it does not hide the failure of the files
    // after it: the status is still 2.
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

// The same checks through the built executable: every bad file of the table in one run.
TEST(Check, ExecutableExitsWithTwoListingTheProblemsOfEveryFile) {
    std::vector<std::string> args{"--data-dir", kDataDir, "--check"};
    for (const BadFile& b : kBadFiles) args.push_back(kDataDir + "/bad/" + b.file + ".json");
    auto r = test::RunApp(args);
    EXPECT_EQ(r.status, 2) << r.out << r.err;
    std::string all = r.out + r.err;
    for (const BadFile& b : kBadFiles) {
        std::string line = kDataDir + "/bad/" + b.file + ".json: " + b.pointer + ": ";
        // The whole output is searched because the table's files share one run. The message is
        // then looked for only between this position and the end of the line, so another file's
        // message cannot satisfy the row.
        size_t at = all.find(line);
        ASSERT_NE(at, std::string::npos) << b.file << "\n" << all;
        EXPECT_NE(all.substr(at, all.find('\n', at) - at).find(b.message), std::string::npos) << b.file << "\n" << all;
    }

    auto good = test::RunApp({"--data-dir", kDataDir, "--check", kDataDir + "/scenes/engine_only.json"});
    EXPECT_EQ(good.status, 0) << good.out << good.err;
}

// The format's documented example is checked as a reader would check it, so it cannot drift
// away from what the loader accepts.
TEST(Check, TheDocumentedExamplePassesTheCheck) {
    std::ifstream in(HS_TEST_DATA_DIR "/../docs/data-format.md");
    ASSERT_TRUE(in) << "docs/data-format.md cannot be read";
    std::stringstream text;
    text << in.rdbuf();
    std::string doc = text.str();
    size_t at = doc.find("## Example");
    ASSERT_NE(at, std::string::npos);
    // The search starts one past the heading and stops at the next second-level heading; "\n### "
    // does not match, so subsections stay in. If the example is the last section, find gives npos
    // and substr takes everything to the end.
    doc = doc.substr(at, doc.find("\n## ", at + 1) - at);

    const std::filesystem::path scratch = test::ScratchDir("doc-example");
    std::vector<std::string> args{"--data-dir", HS_TEST_DATA_DIR, "--check"};
    const std::string open = "```json\n";
    // Each fenced JSON block becomes one scratch file and one more argument. With three arguments
    // present at the start, the first block is written to example_3.json and the second to
    // example_4.json.
    for (size_t b = doc.find(open); b != std::string::npos; b = doc.find(open, b)) {
        b += open.size();
        size_t e = doc.find("```", b);
        std::string file = (scratch / ("example_" + std::to_string(args.size()) + ".json")).string();
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before the executable reads it.
        std::ofstream(file) << doc.substr(b, e - b);
        args.push_back(file);
        b = e + 3;
    }
    // Three leading arguments plus two blocks make five.
    ASSERT_EQ(args.size(), 5u) << "the example has a scene and an asset";
    auto r = test::RunApp(args);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    // Warnings leave the status at 0, so they have to be looked for separately.
    EXPECT_EQ(r.err.find("warning:"), std::string::npos) << r.err;
}

// The registration example names what the registry really holds.
TEST(Check, TheDocumentedRegistrationNamesRegisteredMembers) {
    std::ifstream in(HS_TEST_DATA_DIR "/../docs/data-format.md");
    std::stringstream text;
    text << in.rdbuf();
    std::string doc = text.str();
    size_t at = doc.find("## Registering a type");
    ASSERT_NE(at, std::string::npos);
    doc = doc.substr(at);
    std::smatch m;
    const TypeInfo* type = nullptr;
    int named = 0;
    std::istringstream lines(doc);
    // The last HS_COMPONENT line seen decides which type the member lines after it are looked up
    // in, so the order of lines in the document matters.
    for (std::string line; std::getline(lines, line);) {
        if (std::regex_search(line, m, std::regex(R"re(HS_COMPONENT\((\w+)\))re"))) {
            type = TypeRegistry::Instance().Find(m[1].str());
            ASSERT_NE(type, nullptr) << line;
        } else if (std::regex_search(line, m, std::regex(R"re(type\.(Field|Method|Sequence|Function)\("(\w+)")re"))) {
            ASSERT_NE(type, nullptr) << line;
            const std::string kind = m[1].str(), name = m[2].str();
            bool found = kind == "Field" ? type->FindField(name) != nullptr
                         : kind == "Method" ? type->FindMethod(name) != nullptr
                         : kind == "Sequence" ? type->FindSequence(name) != nullptr
                                              : type->FindFunction(name) != nullptr;
            EXPECT_TRUE(found) << type->Name() << " has no " << kind << " \"" << name << "\"";
            ++named;
        }
    }
    // Without a minimum, a reworded section that matches neither pattern would pass with nothing
    // checked.
    EXPECT_GE(named, 4);
}

// A kept object holding a component each scene holds once loads, but every reload would add
// another: --check says so without refusing the file.
TEST(Check, AKeptOnePerSceneComponentIsAWarningNotAProblem) {
    // Both objects are kept, but only the GameManager one is reported, at index 1; keeping a
    // SoundSource draws no warning.
    const std::filesystem::path dir = test::ScratchDir("kept-single");
    std::ofstream(dir / "kept.json") << R"({ "objects": [
        { "name": "Audio", "keep": true, "components": [ { "type": "SoundSource" } ] },
        { "name": "GameManager", "keep": true, "components": [ { "type": "GameManager" } ] } ] })";
    std::ostringstream out;
    EXPECT_EQ(app::RunCheck({(dir / "kept.json").string()}, HS_TEST_DATA_DIR, out), 0);
    EXPECT_EQ(out.str(), "warning: " + (dir / "kept.json").string() +
                             ": /objects/1/keep: GameManager is one per scene; kept across loads, every load of a "
                             "scene adds another\n");
}

} // namespace
