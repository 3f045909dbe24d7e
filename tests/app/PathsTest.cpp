#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/Paths.h"

namespace fs = std::filesystem;

namespace {

bool Has(const std::vector<fs::path>& v, const fs::path& p) { return std::find(v.begin(), v.end(), p) != v.end(); }

// An installed copy reads the data beside it first; the checkout's data is looked at only by
// the programs of the build tree, and never before the installed layout.
TEST(Paths, DataDirCandidates_PutTheInstalledLayoutFirst_AndTheCheckoutOnlyForTheBuildTree) {
    auto installed = hs::app::DataDirCandidates("/opt/game/bin");
    ASSERT_FALSE(installed.empty());
    EXPECT_EQ(installed.front(), fs::path("/opt/game/share/hideseek"));
    EXPECT_FALSE(Has(installed, HS_SOURCE_DATA_DIR));

    auto built = hs::app::DataDirCandidates(fs::path(HS_TEST_BINARY_DIR));
    ASSERT_TRUE(Has(built, HS_SOURCE_DATA_DIR));
    EXPECT_NE(built.front(), fs::path(HS_SOURCE_DATA_DIR));
}

} // namespace
