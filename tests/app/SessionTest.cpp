// The session made from a command line: the mode it runs, and what every world of its run is
// made with. The suite runs with no display (SDL_VIDEODRIVER=offscreen), so a window asked for
// falls back to the bot's headless run with its screenshot.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/Paths.h"
#include "app/Session.h"
#include "engine/nav/NavMesh.h"
#include "support/Scratch.h"

namespace hs {
namespace {

namespace fs = std::filesystem;

struct Made {
    std::shared_ptr<app::Session> session;
    int status = 0;
    std::string err;
};

Made Make(std::vector<std::string> args) {
    app::ParseResult parsed = app::ParseOptions(args);
    EXPECT_TRUE(parsed.error.empty()) << parsed.error;
    Made m;
    std::ostringstream out, err;
    m.session = app::Session::Make(parsed.options, out, err, m.status);
    m.err = err.str();
    return m;
}

TEST(Session, TheModeIsChosenFromTheOptions) {
    struct Case {
        std::vector<std::string> args;
        app::RunMode mode;
    };
    const std::string data = HS_TEST_DATA_DIR;
    const std::vector<Case> cases = {
        {{"--check", data + "/scenes/Level1.json"}, app::RunMode::Check},
        {{"--verify", "Level1", "--data-dir", data}, app::RunMode::Verify},
        {{"--headless", "--data-dir", data}, app::RunMode::Headless},
        {{"--headless", "--campaign", "--data-dir", data}, app::RunMode::Campaign},
        {{"--headless", "--screenshot", "x.png", "--data-dir", data}, app::RunMode::Offscreen},
        {{"--headless", "--record", "x.jsonl", "--data-dir", data}, app::RunMode::Offscreen},
        // No display: the play command's fallback plays headless and takes its own screenshot.
        {{"--data-dir", data}, app::RunMode::Offscreen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        Made m = Make(c.args);
        ASSERT_TRUE(m.session) << m.err;
        EXPECT_EQ(m.session->Mode(), c.mode) << app::RunModeName(m.session->Mode());
    }
}

TEST(Session, TheWorldsSettingsComeFromTheOptionsAndTheStateDirectory) {
    const fs::path state = test::ScratchDir("session");
    Made m = Make({"--headless", "--data-dir", HS_TEST_DATA_DIR, "--lang", "fr", "--seed", "9", "--state-dir", state.string()});
    ASSERT_TRUE(m.session) << m.err;
    const WorldSettings& s = m.session->Settings();
    const fs::path data = app::FindDataDir(HS_TEST_DATA_DIR, m.err);
    EXPECT_EQ(s.dataDir, data.string());
    EXPECT_EQ(s.fontDir, (data / "fonts").string());
    EXPECT_EQ(s.language, "fr");
    EXPECT_EQ(s.seed, 9u);
    EXPECT_EQ(s.soundOutput, AudioOutput::Loopback);
    EXPECT_EQ(s.analyticsPath, (state / "analytics.jsonl").string());
    EXPECT_EQ(s.navCacheDir, NavMesh::SupportsCache() ? (state / "navmesh").string() : std::string());

    // A headless run without a seed plays seed 1, as the scenario tests and the bots do.
    Made plain = Make({"--headless", "--data-dir", HS_TEST_DATA_DIR});
    ASSERT_TRUE(plain.session) << plain.err;
    EXPECT_EQ(plain.session->Settings().seed, 1u);
}

TEST(Session, OptionsThatMakeNoRun_AreOneLineAndStatus2) {
    struct Case {
        std::vector<std::string> args;
        const char* line;
    };
    const fs::path scratch = test::ScratchDir("session-refused");
    std::ofstream(scratch / "file") << "not a folder";
    const std::vector<Case> cases = {
        {{"--headless", "--data-dir", (scratch / "nowhere").string()}, "nowhere"},
        {{"--headless", "--data-dir", HS_TEST_DATA_DIR, "--state-dir", (scratch / "file" / "state").string()}, "--state-dir"},
        {{"--headless", "--data-dir", HS_TEST_DATA_DIR, "--replay", (scratch / "no-tape.jsonl").string()}, "--replay"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Made m = Make(c.args);
        EXPECT_FALSE(m.session);
        EXPECT_EQ(m.status, 2);
        EXPECT_NE(m.err.find(c.line), std::string::npos) << m.err;
        EXPECT_EQ(std::count(m.err.begin(), m.err.end(), '\n'), 1) << m.err;
    }
}

} // namespace
} // namespace hs
