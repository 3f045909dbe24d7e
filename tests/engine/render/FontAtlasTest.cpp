#include <gtest/gtest.h>

#include <fstream>

#include "engine/render/FontAtlas.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

using namespace hs;

namespace {

TEST(FontAtlas, LoadsTheDefaultFamily_AndTheLookupLeavesNothingAllocatedBehind) {
    std::string file = FontAtlas::FindFontFile("DejaVu Sans", "");
    ASSERT_FALSE(file.empty());
    EXPECT_TRUE(std::ifstream(file).good()) << file;

    FontAtlas atlas;
    std::string error;
    ASSERT_TRUE(atlas.Load("DejaVu Sans", "", error)) << error;
    EXPECT_TRUE(atlas.Loaded());
    EXPECT_GT(atlas.MeasureLine("Hide"), atlas.MeasureLine("Hi"));
#if defined(__SANITIZE_ADDRESS__)
    // The font lookup used to keep the font library's configuration blocks for good.
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
}

// The font folder a world names is looked in first; a folder without the family's file falls
// back to the system's fonts.
TEST(FontAtlas, TheGivenFontFolderIsLookedInFirst) {
    EXPECT_EQ(FontAtlas::FindFontFile("DejaVu Sans", HS_TEST_DATA_DIR "/fonts"), HS_TEST_DATA_DIR "/fonts/DejaVuSans.ttf");
    EXPECT_EQ(FontAtlas::FindFontFile("DejaVu Sans", HS_TEST_BINARY_DIR "/no-fonts-here"), FontAtlas::FindFontFile("DejaVu Sans", ""));
}

// The languages' accented letters and inverted marks are glyphs of their own, each read from
// its UTF-8 bytes as one character; what the atlas lacks, or a broken byte, shows as '?'.
TEST(FontAtlas, Latin1LettersHaveGlyphs_ReadAsOneCharacterFromUtf8) {
    FontAtlas atlas;
    std::string error;
    ASSERT_TRUE(atlas.Load("DejaVu Sans", "", error)) << error;
    const Glyph& unknown = atlas.Get(U'?');
    for (char32_t c : {U'É', U'é', U'ß', U'Ü', U'¡', U'ñ', U'î'}) {
        const Glyph& g = atlas.Get(c);
        EXPECT_GT(g.width, 0) << static_cast<int>(c);
        EXPECT_NE(g.u0, unknown.u0) << static_cast<int>(c);
    }
    EXPECT_EQ(atlas.MeasureLine("\xc3\x89"), atlas.Get(U'É').advance);  // "É"
    EXPECT_EQ(atlas.Get(U'\u0152').u0, unknown.u0);                 // beyond Latin-1
    EXPECT_EQ(atlas.MeasureLine("\xc3"), unknown.advance);            // a sequence cut short
}

} // namespace
