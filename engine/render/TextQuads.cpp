/*
 * Loads the font once, keeps its atlas as a texture and lays text out as quads that sample it.
 * Ready has to succeed before Append's quads have a texture to be drawn with. Append and
 * WidestLine split lines at the same line ends and measure them with the same font, but WidestLine
 * leaves the scale to its caller.
 */
#include "engine/render/TextQuads.h"

#include "engine/platform/GL.h"

#include <algorithm>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace hs {

TextQuads::~TextQuads() {
    if (texture_) glDeleteTextures(1, &texture_);
}

bool TextQuads::Ready(const World& world) {
    // A failed load is neither tried nor warned about again.
    if (tried_) return font_.Loaded();
    tried_ = true;
    std::string error;
    if (!font_.Load("DejaVu Sans", world.Settings().fontDir, error)) {
        Log::Warning("renderer: ", error, "; text is not drawn");
        return false;
    }
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    // The atlas has one byte a pixel and its rows are packed; this stops GL from expecting rows
    // padded to four bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, FontAtlas::kAtlasSize, FontAtlas::kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                 font_.Pixels().data());
    // The default filter wants mipmaps, and without them the texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return true;
}

void TextQuads::Append(std::vector<DrawVertex>& out, const std::string& text, Vec3 origin, Vec3 right, Vec3 up,
                       float scale, Color color, float alignX, float boxWidth) const {
    float y = 0;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string_view line = std::string_view(text).substr(start, end - start);
        float x = (boxWidth - font_.MeasureLine(line) * scale) * alignX;
        for (size_t i = 0; i < line.size();) {
            // The loop has no step of its own; NextCodePoint moves `i`.
            const Glyph& g = font_.Get(FontAtlas::NextCodePoint(line, i));
            if (g.width > 0) {
                // `y` is the line's top and `gy` the glyph's bottom: at scale 1, ascender 20,
                // bearing 15 and height 18 put it 23 below the top.
                float gx = x + g.bearingX * scale, gy = y - (font_.Ascender() - g.bearingY) * scale - g.height * scale;
                Quad(out, origin + right * gx + up * gy, right * (g.width * scale), up * (g.height * scale), color,
                     {g.u0, g.v1}, {g.u1, g.v0});
            }
            x += g.advance * scale;
        }
        y -= font_.LineHeight() * scale;
        start = end + 1;
    }
}

float TextQuads::WidestLine(const std::string& text) const {
    float width = 0;
    for (size_t start = 0; start < text.size();) {
        size_t end = std::min(text.find('\n', start), text.size());
        width = std::max(width, font_.MeasureLine(std::string_view(text).substr(start, end - start)));
        start = end + 1;
    }
    return width;
}

} // namespace hs
