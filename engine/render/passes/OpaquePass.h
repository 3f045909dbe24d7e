#pragma once
// The scene's opaque meshes and models, lit by the sun (through the shadow map) and the point
// lights, drawn with the scene program into the scene target, depth written.
#include "engine/render/RenderPass.h"

namespace hs {

class GatherPass;
class RenderContext;

class OpaquePass : public RenderPass {
public:
    OpaquePass(RenderContext& context, GatherPass& gather) : context_(context), gather_(gather) {}
    void Run(Frame& frame) override;

private:
    void SetLights(const Frame& frame);

    RenderContext& context_;
    GatherPass& gather_;
};

} // namespace hs
