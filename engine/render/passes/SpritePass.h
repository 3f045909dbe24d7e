#pragma once
// Sprites and lines in the scene: camera-independent quads and camera-facing ribbons, unlit,
// streamed through the render context (neighbours in drawing order that share a texture share
// a draw).
#include "engine/render/RenderPass.h"

namespace hs {

class RenderContext;

class SpritePass : public RenderPass {
public:
    explicit SpritePass(RenderContext& context) : context_(context) {}
    void Run(Frame& frame) override;

private:
    RenderContext& context_;
};

} // namespace hs
