#include <gtest/gtest.h>

#include <stb/stb_image.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "support/RunApp.h"

namespace fs = std::filesystem;

namespace {

int LinesWith(const std::string& text, const std::string& part) {
    std::istringstream in(text);
    int n = 0;
    for (std::string line; std::getline(in, line);) n += line.find(part) != std::string::npos;
    return n;
}

std::string LineStartingWith(const std::string& text, const std::string& start) {
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(start, 0) == 0) return line.substr(start.size());
    return {};
}

// The play command with no options and no display: one line saying so, then the bot's run on
// the built-in level with its play-by-play and a screenshot, and every file it writes kept
// under the XDG state directory.
TEST(NoDisplay, PlainRun_SaysSoOnce_PlaysTheBot_AndWritesOnlyUnderTheStateDirectory) {
    fs::path root = fs::path(HS_TEST_BINARY_DIR) / ("no-display-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "home");
    fs::create_directories(root / "state");
    auto r = hs::test::RunApp({}, {"DISPLAY=", "WAYLAND_DISPLAY=", "HOME=" + (root / "home").string(),
                                   "XDG_STATE_HOME=" + (root / "state").string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(LinesWith(r.err, "no display"), 1) << r.err;
    // The bot shows the game to its end: the right card at every stage, and says so.
    EXPECT_EQ(LinesWith(r.err, "tapping the right card"), 1) << r.err;
    EXPECT_EQ(LinesWith(r.out, ", autoplay right"), 1) << r.out;
    EXPECT_EQ(LinesWith(r.out, "start: the runner and the seeker set off"), 1) << r.out;
    EXPECT_EQ(LinesWith(r.out, "outcome: escaped"), 1) << r.out;
    EXPECT_NE(r.out.find("result: "), std::string::npos) << r.out;

    fs::path shot = LineStartingWith(r.out, "screenshot: ");
    ASSERT_FALSE(shot.empty()) << r.out;
    EXPECT_TRUE(fs::is_regular_file(shot)) << shot;
    EXPECT_EQ(fs::weakly_canonical(shot).string().rfind(fs::weakly_canonical(root / "state" / "hideseek").string(), 0), 0u)
        << shot;
    EXPECT_TRUE(fs::is_regular_file(root / "state" / "hideseek" / "analytics.jsonl"));
    EXPECT_TRUE(fs::is_regular_file(root / "state" / "hideseek" / "hideseek.log"));
    // Caches and settings of the libraries below (fonts, shaders) go to the XDG defaults under
    // HOME; anything else there was written outside the XDG directories.
    for (const auto& e : fs::recursive_directory_iterator(root / "home")) {
        std::string rel = e.path().lexically_relative(root / "home").string();
        bool xdg = rel == ".local";
        for (const char* dir : {".cache", ".config", ".local/share", ".local/state"})
            xdg = xdg || rel == dir || rel.rfind(std::string(dir) + "/", 0) == 0;
        EXPECT_TRUE(xdg) << "written outside the XDG directories: ~/" << rel;
    }

    // Stopped before the first hide phase, the run writes no picture under the hide phase's name.
    fs::remove(shot);
    auto early = hs::test::RunApp({"--frames", "10"}, {"DISPLAY=", "WAYLAND_DISPLAY=", "HOME=" + (root / "home").string(),
                                                       "XDG_STATE_HOME=" + (root / "state").string()});
    EXPECT_EQ(early.status, 0) << early.err;
    EXPECT_EQ(LineStartingWith(early.out, "screenshot: "), "none, the run stopped before the first hide phase") << early.out;
    EXPECT_FALSE(fs::exists(shot)) << shot;
    fs::remove_all(root);
}

TEST(NoDisplay, ScreenshotAtAFrame_IsWrittenAtTheAskedSizeAndPrinted) {
    fs::path shot = fs::path(HS_TEST_BINARY_DIR) / ("at-frame-" + std::to_string(getpid()) + ".png");
    fs::remove(shot);
    auto r = hs::test::RunApp({"--screenshot", shot.string(), "--at-frame", "5", "--frames", "10", "--size", "90x160"},
                              {"DISPLAY=", "WAYLAND_DISPLAY="});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(LineStartingWith(r.out, "screenshot: "), shot.string()) << r.out;
    EXPECT_NE(r.out.find("after 10 frames"), std::string::npos) << r.out;
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(shot.string().c_str(), &w, &h, &n, 4);
    ASSERT_NE(px, nullptr) << shot;
    EXPECT_EQ(w, 90);
    EXPECT_EQ(h, 160);
    stbi_image_free(px);
    fs::remove(shot);
}

} // namespace
