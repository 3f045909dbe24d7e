/*
 * Finds a font file, renders its characters once into one square of grey pixels, and answers text
 * layout from the metrics saved on the way. Load does all the FreeType work and closes the library
 * before it returns, so later calls read only the stored glyph table. Text goes through
 * NextCodePoint to a character and through Get to its glyph, which is how MeasureLine adds up a
 * width.
 */
#include "engine/render/FontAtlas.h"

#if !defined(__EMSCRIPTEN__)
#include <fontconfig/fontconfig.h>
#endif
#include <ft2build.h>
#include FT_FREETYPE_H

#include <filesystem>

#include "engine/core/Utf8.h"

namespace hs {

namespace {

// A family's shipped file is its name without spaces: "DejaVu Sans" is DejaVuSans.ttf.
std::string ShippedFontFile(const std::string& family, const std::string& fontDir) {
    if (fontDir.empty()) return {};
    std::string file;
    for (char c : family)
        if (c != ' ') file += c;
    std::filesystem::path p = std::filesystem::path(fontDir) / (file + ".ttf");
    std::error_code ec;
    // With an error code the check treats a path it cannot read as no file instead of throwing.
    return std::filesystem::is_regular_file(p, ec) ? p.string() : std::string();
}

} // namespace

std::string FontAtlas::FindFontFile(const std::string& family, const std::string& fontDir) {
    if (std::string shipped = ShippedFontFile(family, fontDir); !shipped.empty()) return shipped;
#if defined(__EMSCRIPTEN__)
    return {};
#else
    // A configuration of our own, destroyed after the lookup: the library's process-wide one
    // keeps blocks of its configuration parse that only a full library shutdown frees.
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return {};
    std::string result;
    if (FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()))) {
        FcConfigSubstitute(config, pat, FcMatchPattern);
        FcDefaultSubstitute(pat);
        FcResult res;
        // The match is the closest font installed, so a family that is missing can still yield the
        // file of another one.
        if (FcPattern* match = FcFontMatch(config, pat, &res)) {
            FcChar8* file = nullptr;
            // The string belongs to the match, so it is copied before the pattern is destroyed.
            if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) result = reinterpret_cast<char*>(file);
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pat);
    }
    FcConfigDestroy(config);
    return result;
#endif
}

bool FontAtlas::Load(const std::string& family, const std::string& fontDir, std::string& error) {
    std::string file = FindFontFile(family, fontDir);
    if (file.empty()) {
        error = "no font found for \"" + family + "\"";
        return false;
    }
    FT_Library lib;
    if (FT_Init_FreeType(&lib)) {
        error = "cannot start FreeType";
        return false;
    }
    FT_Face face;
    if (FT_New_Face(lib, file.c_str(), 0, &face)) {
        FT_Done_FreeType(lib);
        error = file + ": cannot read the font";
        return false;
    }
    FT_Set_Pixel_Sizes(face, 0, kPixelSize);
    // Filling the pixels makes Loaded() true, so it waits until the face is open; a failure above
    // leaves the atlas as it was.
    pixels_.assign(static_cast<size_t>(kAtlasSize) * kAtlasSize, 0);
    int penX = 1, penY = 1, rowH = 0;
    for (char32_t c = kFirst; c <= kLast; ++c) {
        if (c >= 127 && c < 160) continue;  // control characters
        if (FT_Load_Char(face, static_cast<FT_ULong>(c), FT_LOAD_RENDER)) continue;
        FT_GlyphSlot g = face->glyph;
        int w = static_cast<int>(g->bitmap.width), h = static_cast<int>(g->bitmap.rows);
        // Glyphs fill rows from the left with a free pixel between them, so that filtering one
        // does not pick up its neighbour. At penX 1000 a glyph 30 wide gives 1031, past 1024, and
        // starts a new row under the tallest glyph of this one.
        if (penX + w + 1 >= kAtlasSize) {
            penX = 1;
            penY += rowH + 1;
            rowH = 0;
        }
        if (penY + h + 1 >= kAtlasSize) break;
        // Bitmap rows are pitch bytes apart, which may be more than the glyph's width.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pixels_[static_cast<size_t>(penY + y) * kAtlasSize + penX + x] = g->bitmap.buffer[y * g->bitmap.pitch + x];
        Glyph& gl = glyphs_[static_cast<size_t>(c - kFirst)];
        gl.u0 = static_cast<float>(penX) / kAtlasSize;
        gl.v0 = static_cast<float>(penY) / kAtlasSize;
        gl.u1 = static_cast<float>(penX + w) / kAtlasSize;
        gl.v1 = static_cast<float>(penY + h) / kAtlasSize;
        gl.width = static_cast<float>(w);
        gl.height = static_cast<float>(h);
        gl.bearingX = static_cast<float>(g->bitmap_left);
        gl.bearingY = static_cast<float>(g->bitmap_top);
        // FreeType gives advances in 64ths of a pixel: 1856 becomes 29.
        gl.advance = static_cast<float>(g->advance.x) / 64.0f;
        penX += w + 1;
        if (h > rowH) rowH = h;
    }
    if (face->size) {
        lineHeight_ = static_cast<float>(face->size->metrics.height) / 64.0f;
        ascender_ = static_cast<float>(face->size->metrics.ascender) / 64.0f;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return true;
}

const Glyph& FontAtlas::Get(char32_t c) const {
    // 'A' is entry 65 - 32 = 33; a newline, 10, would wrap round to a huge index without this
    // check.
    if (c < kFirst || c > kLast || (c >= 127 && c < 160)) c = '?';
    return glyphs_[static_cast<size_t>(c - kFirst)];
}

char32_t FontAtlas::NextCodePoint(std::string_view text, size_t& i) {
    char32_t cp = '?';
    return DecodeUtf8(text, i, cp) ? cp : U'?';
}

float FontAtlas::MeasureLine(std::string_view line) const {
    float w = 0;
    // NextCodePoint moves i, so the loop has no step of its own. A line break would be measured as
    // '?', so text is split into lines first.
    for (size_t i = 0; i < line.size();) w += Get(NextCodePoint(line, i)).advance;
    return w;
}

} // namespace hs
