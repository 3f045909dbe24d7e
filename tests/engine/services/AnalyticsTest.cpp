/*
 * Checks that analytics events are kept in memory and also appended to a file as one JSON object
 * per line, and how the path of that file is chosen. Analytics is used through static calls and
 * reads the process environment, both shared between tests, so the fixture resets the one and
 * restores the other around each test. Every test works in a directory named after itself.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/services/Analytics.h"

namespace hs {
namespace {

namespace fs = std::filesystem;

class AnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::path(HS_TEST_BINARY_DIR) /
              ("analytics-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Events are appended, so lines left by an interrupted earlier run would upset the line
        // counts.
        fs::remove_all(dir);
        Analytics::Reset();
        const char* xdg = std::getenv("XDG_STATE_HOME");
        // Copied because a later setenv may invalidate the pointer from getenv; hadXdg separately
        // tells an unset variable from an empty one, so TearDown can restore either.
        savedXdg = xdg ? xdg : "";
        hadXdg = xdg != nullptr;
    }
    void TearDown() override {
        if (hadXdg) setenv("XDG_STATE_HOME", savedXdg.c_str(), 1);
        else unsetenv("XDG_STATE_HOME");
        Analytics::Reset();
        fs::remove_all(dir);
    }
    // A file that cannot be opened gives an empty list, so a missing file shows up as a wrong line
    // count.
    static std::vector<std::string> Lines(const fs::path& file) {
        std::vector<std::string> lines;
        std::ifstream in(file);
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }
    fs::path dir;
    std::string savedXdg;
    bool hadXdg = false;
};

TEST_F(AnalyticsTest, ProgressionEvents_AreKeptAndAppendedAsJsonLines_UnderTheStateDirectory) {
    setenv("XDG_STATE_HOME", dir.c_str(), 1);
    EXPECT_EQ(Analytics::OutputPath(), (dir / "hideseek" / "analytics.jsonl").string());
    Analytics::Initialize();
    EXPECT_TRUE(Analytics::IsInitialized());
    Analytics::AddProgressionEvent(ProgressionStatus::Fail, "CPILevel");
    // The quotes and the line break must be escaped in the file, or this one event would spread
    // over two lines; in memory the text stays as given.
    Analytics::AddProgressionEvent(ProgressionStatus::Complete, "say \"hi\"\n");

    ASSERT_EQ(Analytics::Events().size(), 2u);
    EXPECT_EQ(Analytics::Events()[0].status, ProgressionStatus::Fail);
    EXPECT_EQ(Analytics::Events()[1].progression, "say \"hi\"\n");

    auto lines = Lines(dir / "hideseek" / "analytics.jsonl");
    ASSERT_EQ(lines.size(), 2u);
    // rfind from position 0 is a prefix test; the text stops before the time because that value
    // changes from run to run.
    EXPECT_EQ(lines[0].rfind(R"({"event":"progression","status":"fail","progression":"CPILevel","time":)", 0), 0u) << lines[0];
    EXPECT_NE(lines[1].find(R"("status":"complete","progression":"say \"hi\"\u000a")"), std::string::npos) << lines[1];
}

TEST_F(AnalyticsTest, OutputPath_FollowsTheOverrideThenHome) {
    // A relative path is not used, so the result falls back to the directory under HOME.
    setenv("XDG_STATE_HOME", "relative/ignored", 1);
    const char* home = std::getenv("HOME");
    if (home) {
        EXPECT_EQ(Analytics::OutputPath(), std::string(home) + "/.local/state/hideseek/analytics.jsonl");
    }
    Analytics::SetOutputPath((dir / "run.jsonl").string());
    // Written without a call to Initialize and into a directory that does not exist yet, so
    // recording an event has to create the missing directories.
    Analytics::AddProgressionEvent(ProgressionStatus::Start, "CPILevel");
    EXPECT_EQ(Lines(dir / "run.jsonl").size(), 1u);
}

TEST_F(AnalyticsTest, AnUnwritableFile_IsReportedOnce_AndEventsAreStillKept) {
    fs::create_directories(dir);
    // A plain file stands where a directory is needed, which makes the write fail even for a user
    // whom file permissions would not stop.
    std::ofstream(dir / "file") << "not a directory";
    Analytics::SetOutputPath((dir / "file" / "analytics.jsonl").string());
    LogCapture capture;
    Analytics::AddProgressionEvent(ProgressionStatus::Fail, "CPILevel");
    Analytics::AddProgressionEvent(ProgressionStatus::Fail, "CPILevel");
    // Two failed writes but a single log line, while both events remain in memory.
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_NE(capture.Lines()[0].find((dir / "file" / "analytics.jsonl").string()), std::string::npos);
    EXPECT_EQ(Analytics::Events().size(), 2u);
}

} // namespace
} // namespace hs
