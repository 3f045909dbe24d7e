/*
 * Names a folder after the running test, empties it and makes it anew.
 */
#include "support/Scratch.h"

#include <gtest/gtest.h>

namespace hs::test {

std::filesystem::path ScratchDir(const std::string& what) {
    namespace fs = std::filesystem;
    std::string test = "no-test";
    if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info()) {
        // The name "All/Suite.Test/0" becomes "All_Suite.Test_0", so it stays one folder rather
        // than three nested ones.
        test = std::string(info->test_suite_name()) + "." + info->name();
        // Parameterised names hold slashes.
        for (char& c : test)
            if (c == '/') c = '_';
    }
    fs::path dir = fs::path(HS_TEST_BINARY_DIR) / "scratch" / what / test;
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir, ec);
    return dir;
}

} // namespace hs::test
