#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/PrivateXServer.h"
#include "support/RunApp.h"
#include "support/Scratch.h"

namespace fs = std::filesystem;

namespace {

int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

struct StatusCase {
    const char* name;
    std::vector<std::string> args;  // besides --headless and the data folder
    int status;
    const char* line;  // the one line on stderr, or empty for none
};
void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }

class RunStatus : public ::testing::TestWithParam<StatusCase> {};

// The exit status tells a script what became of the run; whatever is not as asked is said in
// one line.
TEST_P(RunStatus, IsAsTheOutcomeAndTheAskedFrameSay_WithOneLineWhenNot) {
    const StatusCase& c = GetParam();
    fs::path dir = hs::test::ScratchDir("run-status");
    std::vector<std::string> args{"--headless", "--data-dir", HS_TEST_DATA_DIR, "--state-dir", (dir / "state").string()};
    for (std::string a : c.args) {
        if (a == "SHOT") a = (dir / "shot.png").string();
        args.push_back(a);
    }
    auto r = hs::test::RunApp(args);
    EXPECT_EQ(r.status, c.status) << r.err;
    if (*c.line) {
        EXPECT_EQ(Lines(r.err), 1) << r.err;
        EXPECT_NE(r.err.find(c.line), std::string::npos) << r.err;
    } else {
        EXPECT_EQ(r.err, "");
    }
    if (std::find(c.args.begin(), c.args.end(), "--at-frame") != c.args.end()) {
        EXPECT_FALSE(fs::exists(dir / "shot.png")) << "a shot of another frame than the asked one";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, RunStatus,
    ::testing::Values(
        StatusCase{"ExpectedEscape", {"--autoplay", "right", "--expect", "escaped"}, 0, ""},
        StatusCase{"ExpectedCatch", {"--autoplay", "wrong", "--expect", "caught"}, 0, ""},
        StatusCase{"EscapeExpectedButCaught", {"--autoplay", "wrong", "--expect", "escaped"}, 3,
                   "--expect escaped: the level ended caught"},
        StatusCase{"CatchExpectedButNoOutcome", {"--frames", "30", "--expect", "caught"}, 3,
                   "--expect caught: the level had no outcome"},
        // The bot's run with a screenshot goes through the other headless loop.
        StatusCase{"ExpectWithAScreenshot", {"--autoplay", "wrong", "--screenshot", "SHOT", "--expect", "escaped"}, 3,
                   "--expect escaped: the level ended caught"},
        StatusCase{"AtFramePastTheEnd", {"--frames", "20", "--screenshot", "SHOT", "--at-frame", "500"}, 1,
                   "--at-frame 500: the run ended after 20 frames"},
        StatusCase{"UnknownLanguage", {"--frames", "5", "--lang", "xx"}, 0, "'xx'"}),
    [](const auto& info) { return std::string(info.param.name); });

using WindowedRun = hs::test::XServerTest;

// With a display and no sound card (as here), the sound libraries' own complaints stay off
// the terminal; at most the game's own line says the sound is mixed offscreen.
TEST_F(WindowedRun, WithoutASoundCard_ShowsOnlyTheGamesOwnLine) {
    fs::path dir = hs::test::ScratchDir("windowed-run");
    auto r = hs::test::RunApp({"--frames", "5", "--size", "90x160", "--state-dir", dir.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_LE(Lines(r.err), 1) << r.err;
    if (!r.err.empty()) {
        EXPECT_EQ(r.err.rfind("audio: ", 0), 0u) << r.err;
    }
}

// Outside a login session (no runtime directory) the sound server's client that opens the
// card would leave a folder of its own in the temporary directory: none is left.
TEST_F(WindowedRun, OutsideALoginSession_LeavesNoSoundServerFolderInTheTemporaryDirectory) {
    fs::path dir = hs::test::ScratchDir("windowed-run-tmp");
    fs::create_directories(dir / "tmp");
    auto r = hs::test::RunApp({"--frames", "5", "--size", "90x160", "--state-dir", (dir / "state").string()},
                              {"TMPDIR=" + (dir / "tmp").string(), "XDG_RUNTIME_DIR", "PULSE_RUNTIME_PATH",
                               "ALSOFT_DRIVERS=pulse,alsa"});
    EXPECT_EQ(r.status, 0) << r.err;
    for (const auto& e : fs::directory_iterator(dir / "tmp")) ADD_FAILURE() << "left behind: " << e.path();
}

// A headless run mixes on the loopback device only; no sound server client starts, so none
// of its folders appear in the home or the runtime directory.
TEST(HeadlessRun, StartsNoSoundServerClient) {
    fs::path dir = hs::test::ScratchDir("no-sound-server");
    fs::create_directories(dir / "home");
    fs::create_directories(dir / "run");
    fs::permissions(dir / "run", fs::perms::owner_all);
    auto r = hs::test::RunApp({"--headless", "--frames", "5", "--state-dir", (dir / "state").string()},
                              {"HOME=" + (dir / "home").string(), "XDG_RUNTIME_DIR=" + (dir / "run").string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_empty(dir / "home"));
    EXPECT_TRUE(fs::is_empty(dir / "run"));
}

} // namespace
