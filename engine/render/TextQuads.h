#pragma once
// Text as quads for the scene program: the font's atlas as a texture (made the first time
// text is drawn), and lines of UTF-8 laid out into DrawVertex triangles. The world text and
// the UI passes share one.
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Vector.h"
#include "engine/render/FontAtlas.h"
#include "engine/render/RenderContext.h"

namespace hs {

class World;

class TextQuads {
public:
    // Light text gets a soft dark copy just below and to the right of it, so it still reads
    // over the bright sky, pavement and cards it is often set on; dark text needs none.
    static bool NeedsShadow(Color c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b > 0.6f; }
    static Color ShadowOf(Color c) { return {0.05f, 0.06f, 0.1f, 0.45f * c.a}; }
    static constexpr float kShadowOffset = 0.06f;  // of a line's height

    TextQuads() = default;
    ~TextQuads();
    TextQuads(const TextQuads&) = delete;
    TextQuads& operator=(const TextQuads&) = delete;

    // Loads the font from the world's font folder and makes its texture the first time; false,
    // after one warning, without a font.
    bool Ready(const World& world);
    unsigned Texture() const { return texture_; }
    const FontAtlas& Font() const { return font_; }

    void Append(std::vector<DrawVertex>& out, const std::string& text, Vec3 origin, Vec3 right, Vec3 up, float scale,
                Color color, float alignX, float boxWidth) const;
    // The width of the text's widest line at font scale 1.
    float WidestLine(const std::string& text) const;

private:
    FontAtlas font_;
    bool tried_ = false;
    unsigned texture_ = 0;
};

} // namespace hs
