// The entry point of every test program. The environment the suite needs is set here rather
// than as test properties, so that a test program started by hand behaves as under ctest: no
// display, no sound card, and whatever the program and the libraries below it keep (state,
// caches, settings) under the build tree, never in the user's home.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    const std::string tree = HS_TEST_BINARY_DIR;
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("XDG_STATE_HOME", (tree + "/state").c_str(), 1);
    setenv("XDG_CACHE_HOME", (tree + "/cache").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (tree + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (tree + "/data-home").c_str(), 1);
    // The tests that open the sound device go to the ALSA library directly: a sound server's
    // client would connect to (or start) the user's server and leave its folders in the home
    // and in /tmp. A test that runs itself again with an output of its own keeps that one.
    setenv("ALSOFT_DRIVERS", "alsa", 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
