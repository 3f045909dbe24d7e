#pragma once
// What the renderer's passes share for its whole life: the scene program (shaders/scene.vert
// and scene.frag, with skin.glsl) and its uniforms, the white texture, the textures of the
// scene's pictures, and the stream of world- or screen-space vertices the unlit draws (sprites,
// lines, particles, text, the UI) are collected into and drawn from.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Mat4.h"
#include "engine/render/RenderPass.h"

namespace hs {

struct DrawVertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
    Color color;
};

// Two triangles from corner `o` along `right` and `up`.
void Quad(std::vector<DrawVertex>& out, Vec3 o, Vec3 right, Vec3 up, Color c, Vec2 uv0 = {0, 0}, Vec2 uv1 = {1, 1});
// The layout of DrawVertex for the vertex array bound now (locations 0 to 3).
void SetupVertexLayout();

class RenderContext {
public:
    struct Uniforms {
        int viewProj, lightSpace, outline, viewport, tex, alphaTex, sunDir, sunColor, ambient, shadow, hasShadow,
            shadowStrength, pointCount, pointPos, pointColor;
    };

    RenderContext();
    ~RenderContext();
    RenderContext(const RenderContext&) = delete;
    RenderContext& operator=(const RenderContext&) = delete;
    bool Ready() const { return program_ != 0; }

    // Once per loaded scene: loads the textures of every image and sprite, shown or not, so
    // that what is first shown in play is drawn without reading a file or growing a list.
    void Prepare(World& world);
    void BeginFrame(RenderStats& stats);

    unsigned Program() const { return program_; }
    const Uniforms& U() const { return u_; }
    unsigned White() const { return whiteTex_; }
    unsigned TextureFor(const std::string& path);
    RenderStats& Stats() { return *stats_; }

    // Binds the scene program for vertices already in world (or screen) space, white, unlit:
    // sprites, lines, particles, text, UI.
    void UseUnlit(const Mat4& viewProj);
    // UseUnlit with the state of what is drawn into the scene over its meshes (sprites, lines,
    // particles, world text): depth tested but not written, blended, both faces.
    void UseWorldOverlay(const Frame& frame);
    // Tells the program whether the bound texture holds only alpha (the font's), when that changed.
    void SetAlphaTexture(bool alpha);

    // Vertices collected for one draw while the texture stays the same: Queue names the
    // texture of what is appended to Vertices() next, drawing what was collected for another;
    // Flush draws what was collected.
    std::vector<DrawVertex>& Vertices() { return vertices_; }
    void Queue(unsigned texture, bool alphaTexture);
    void Flush();
    // A list for one draw of its own, emptied.
    std::vector<DrawVertex>& Scratch();
    void DrawDynamic(const std::vector<DrawVertex>& v, unsigned texture, bool alphaTexture);

private:
    unsigned program_ = 0;
    Uniforms u_{};
    unsigned dynVao_ = 0, dynVbo_ = 0, whiteTex_ = 0;
    std::map<std::string, unsigned> textures_;
    std::vector<DrawVertex> vertices_, scratchVertices_;
    unsigned queuedTexture_ = 0;
    bool queuedAlpha_ = false;
    int alphaTex_ = -1;  // the value uAlphaTex holds; -1 unknown
    RenderStats* stats_ = nullptr;
};

} // namespace hs
