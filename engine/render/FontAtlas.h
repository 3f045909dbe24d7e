#pragma once
// The printable glyphs of ASCII and Latin-1 (enough for the game's western languages) of one
// font rasterised once with FreeType into a single-channel atlas, with the metrics to lay UTF-8
// text out. The font is the file the game ships for the family ("DejaVu Sans" is
// fonts/DejaVuSans.ttf under the data folder), so every platform draws the same glyphs; where
// nothing is shipped the desktop asks fontconfig. Without either, the atlas is empty and text is
// skipped with one warning.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hs {

struct Glyph {
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // atlas coordinates, v0 at the glyph's top
    float width = 0, height = 0;           // pixels at the atlas size
    float bearingX = 0, bearingY = 0;      // from the pen position to the glyph's top left
    float advance = 0;
};

class FontAtlas {
public:
    static constexpr int kPixelSize = 48;
    static constexpr int kAtlasSize = 1024;
    static constexpr char32_t kFirst = 32, kLast = 255;

    // Loads the family's regular face, the one shipped in `fontDir` first (the world's
    // WorldSettings::fontDir; empty looks only among the system's); false with one line in `error`.
    bool Load(const std::string& family, const std::string& fontDir, std::string& error);
    bool Loaded() const { return !pixels_.empty(); }

    const std::vector<uint8_t>& Pixels() const { return pixels_; }
    // Characters the atlas lacks draw as '?'.
    const Glyph& Get(char32_t c) const;
    // The code point of the UTF-8 text at `i`, stepping `i` past it; a byte that starts no
    // valid sequence is taken alone, as '?'.
    static char32_t NextCodePoint(std::string_view text, size_t& i);
    float LineHeight() const { return lineHeight_; }
    float Ascender() const { return ascender_; }
    // Width in atlas pixels of one line of text.
    float MeasureLine(std::string_view line) const;
    static std::string FindFontFile(const std::string& family, const std::string& fontDir);

private:
    std::vector<uint8_t> pixels_;
    std::array<Glyph, kLast - kFirst + 1> glyphs_{};
    float lineHeight_ = kPixelSize * 1.2f;
    float ascender_ = kPixelSize * 0.9f;
};

} // namespace hs
