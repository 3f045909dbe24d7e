#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/Paths.h"
#include "engine/core/World.h"
#include "engine/services/Analytics.h"

namespace fs = std::filesystem;

namespace {

bool UnderBuildTree(const fs::path& p) {
    std::string tree = fs::weakly_canonical(HS_TEST_BINARY_DIR).string() + "/";
    return fs::weakly_canonical(p).string().rfind(tree, 0) == 0;
}

// Everything the suite's runs write by default (the log, analytics, the play command's
// screenshots) goes to the state directory; it must lie in the build tree, never in the home
// of whoever runs the tests.
TEST(SuiteEnvironment, TheStateDirectoryAndTheAnalyticsFileLieInTheBuildTree_AndNoDisplayIsUsed) {
    fs::path state = hs::app::StateDir("");
    ASSERT_FALSE(state.empty());
    EXPECT_TRUE(UnderBuildTree(state)) << state;
    hs::World world;
    const std::string analytics = hs::Analytics::Of(world).OutputPath();
    EXPECT_TRUE(UnderBuildTree(analytics)) << analytics;
    const char* video = std::getenv("SDL_VIDEODRIVER");
    EXPECT_STREQ(video ? video : "", "offscreen");
}

} // namespace
