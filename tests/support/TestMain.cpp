// The entry point of every test program. The environment the suite needs is set here rather
// than as test properties, so that a test program started by hand behaves as under ctest: no
// display, no sound card, and every state file under the build tree, never the user's own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("XDG_STATE_HOME", (std::string(HS_TEST_BINARY_DIR) + "/state").c_str(), 1);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
