#include <gtest/gtest.h>

#include <fstream>

#include "engine/render/FontAtlas.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

using namespace hs;

namespace {

TEST(FontAtlas, LoadsTheDefaultFamily_AndTheLookupLeavesNothingAllocatedBehind) {
    std::string file = FontAtlas::FindFontFile("DejaVu Sans");
    ASSERT_FALSE(file.empty());
    EXPECT_TRUE(std::ifstream(file).good()) << file;

    FontAtlas atlas;
    std::string error;
    ASSERT_TRUE(atlas.Load("DejaVu Sans", error)) << error;
    EXPECT_TRUE(atlas.Loaded());
    EXPECT_GT(atlas.MeasureLine("Hide"), atlas.MeasureLine("Hi"));
#if defined(__SANITIZE_ADDRESS__)
    // The font lookup used to keep the font library's configuration blocks for good.
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
}

} // namespace
