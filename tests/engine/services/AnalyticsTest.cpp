/*
 * Follows progression events from AddProgressionEvent to the two places they end up: the list kept
 * by each world's Analytics and a file of JSON lines. In makes a world with a chosen output path,
 * or the default one derived from the environment, and Lines reads the file back. Since that
 * default depends on XDG_STATE_HOME, the fixture saves the variable before each test and restores
 * it afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/services/Analytics.h"

namespace hs {
namespace {

namespace fs = std::filesystem;

class AnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::path(HS_TEST_BINARY_DIR) /
              ("analytics-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        // The value is copied because a later setenv may invalidate the pointer, and the flag
        // keeps an unset variable apart from one set to nothing, so TearDown can restore either.
        const char* xdg = std::getenv("XDG_STATE_HOME");
        savedXdg = xdg ? xdg : "";
        hadXdg = xdg != nullptr;
    }
    void TearDown() override {
        if (hadXdg) setenv("XDG_STATE_HOME", savedXdg.c_str(), 1);
        else unsetenv("XDG_STATE_HOME");
        fs::remove_all(dir);
    }
    static std::vector<std::string> Lines(const fs::path& file) {
        std::vector<std::string> lines;
        std::ifstream in(file);
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }
    // A world's analytics, writing to `path` (the default when empty).
    Analytics& In(const std::string& path = "") {
        // The fixture owns the world, so the returned reference outlives this call; holding worlds
        // by pointer keeps them in place when the vector grows.
        worlds.push_back(std::make_unique<World>(WorldSettings{.analyticsPath = path}));
        return Analytics::Of(*worlds.back());
    }
    fs::path dir;
    std::vector<std::unique_ptr<World>> worlds;
    std::string savedXdg;
    bool hadXdg = false;
};

TEST_F(AnalyticsTest, ProgressionEvents_AreKeptAndAppendedAsJsonLines_UnderTheStateDirectory) {
    setenv("XDG_STATE_HOME", dir.c_str(), 1);
    Analytics& analytics = In();
    EXPECT_EQ(analytics.OutputPath(), (dir / "hideseek" / "analytics.jsonl").string());
    analytics.Initialize();
    EXPECT_TRUE(analytics.IsInitialized());
    analytics.AddProgressionEvent(ProgressionStatus::Fail, "CPILevel");
    // Quotes and a newline test the escaping: a raw newline would split this event and make three
    // lines of the file instead of two.
    analytics.AddProgressionEvent(ProgressionStatus::Complete, "say \"hi\"\n");

    ASSERT_EQ(analytics.Events().size(), 2u);
    EXPECT_EQ(analytics.Events()[0].status, ProgressionStatus::Fail);
    EXPECT_EQ(analytics.Events()[1].progression, "say \"hi\"\n");
    EXPECT_TRUE(In().Events().empty()) << "another world keeps its own events";

    auto lines = Lines(dir / "hideseek" / "analytics.jsonl");
    ASSERT_EQ(lines.size(), 2u);
    // Searching backwards from position 0 makes this a prefix test, which leaves the time value
    // open.
    EXPECT_EQ(lines[0].rfind(R"({"event":"progression","status":"fail","progression":"CPILevel","time":)", 0), 0u) << lines[0];
    EXPECT_NE(lines[1].find(R"("status":"complete","progression":"say \"hi\"\u000a")"), std::string::npos) << lines[1];
}

TEST_F(AnalyticsTest, OutputPath_FollowsTheOverrideThenHome) {
    // A relative state directory is passed over, so the default path comes from HOME.
    setenv("XDG_STATE_HOME", "relative/ignored", 1);
    const char* home = std::getenv("HOME");
    if (home) {
        EXPECT_EQ(In().OutputPath(), std::string(home) + "/.local/state/hideseek/analytics.jsonl");
    }
    // An explicit path wins over the environment, and the event is written without Initialize
    // having been called.
    In((dir / "run.jsonl").string()).AddProgressionEvent(ProgressionStatus::Start, "CPILevel");
    EXPECT_EQ(Lines(dir / "run.jsonl").size(), 1u);
}

TEST_F(AnalyticsTest, AnUnwritableFile_IsReportedOnce_AndEventsAreStillKept) {
    fs::create_directories(dir);
    // A regular file stands where the path needs a directory, so opening the output fails whatever
    // the user's permissions.
    std::ofstream(dir / "file") << "not a directory";
    Analytics& analytics = In((dir / "file" / "analytics.jsonl").string());
    LogCapture capture;
    analytics.AddProgressionEvent(ProgressionStatus::Fail, "CPILevel");
    analytics.AddProgressionEvent(ProgressionStatus::Fail, "CPILevel");
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_NE(capture.Lines()[0].find((dir / "file" / "analytics.jsonl").string()), std::string::npos);
    EXPECT_EQ(analytics.Events().size(), 2u);
}

} // namespace
} // namespace hs
