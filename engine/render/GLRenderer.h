#pragma once
// The OpenGL 3.3 core (WebGL 2 in a browser) forward renderer: draws a world's main camera view
// (meshes lit by the sun with its shadow map and by point lights, outlines, sprites, lines,
// billboard particles, world text), grades it with the post volumes, and draws the UI canvases
// over it. It owns its passes and needs the context that was current when it was made for its
// whole life.
//
// A frame is the list of passes in engine/render/passes/ run in order (see RenderPass.h):
// gather (lights, shadow box, culling, instanced batches), shadow, opaque, outline,
// transparent, sprites and lines, particles, world text, grading, UI. Each pass owns its GL
// objects; what they share (the scene program, textures, streamed vertices) is the
// RenderContext, and the shaders are files under engine/render/shaders/.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/RenderContext.h"
#include "engine/render/RenderPass.h"
#include "engine/render/SceneTarget.h"
#include "engine/render/TextQuads.h"

namespace hs {

class World;

class GLRenderer {
public:
    using FrameStats = RenderStats;

    GLRenderer();
    ~GLRenderer();
    GLRenderer(const GLRenderer&) = delete;
    GLRenderer& operator=(const GLRenderer&) = delete;

    // Draws one frame into framebuffer `target` (0: the window) of width × height pixels.
    void Render(World& world, int width, int height, unsigned target = 0);
    bool Ready() const { return ready_; }
    // What the last Render drew.
    const FrameStats& LastFrame() const { return stats_; }
    int DrawCalls() const { return stats_.drawCalls; }

private:
    // Once per loaded scene: textures and room in every pass's lists (RenderPass::Prepare).
    void PrepareScene(World& world);

    bool ready_ = false;
    // Declared before the passes, which hold references to them, so that they outlive them.
    RenderContext context_;
    SceneTarget scene_;
    TextQuads text_;
    std::vector<std::unique_ptr<RenderPass>> passes_;
    uint64_t frame_ = 0;
    uint64_t preparedLoads_ = ~uint64_t{0};  // the world's scene load count the passes were prepared for
    const World* preparedWorld_ = nullptr;
    FrameStats stats_;
};

} // namespace hs
