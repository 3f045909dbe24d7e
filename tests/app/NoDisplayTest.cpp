#include <gtest/gtest.h>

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
    EXPECT_EQ(LinesWith(r.out, "start: the runner and the seeker set off"), 1) << r.out;
    EXPECT_EQ(LinesWith(r.out, "outcome: "), 1) << r.out;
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
    fs::remove_all(root);
}

} // namespace
