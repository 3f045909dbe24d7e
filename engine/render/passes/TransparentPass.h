#pragma once
// The transparent meshes, back to front in the gather pass's order, blended over the opaque
// scene without writing depth.
#include "engine/render/RenderPass.h"

namespace hs {

class GatherPass;

class TransparentPass : public RenderPass {
public:
    explicit TransparentPass(GatherPass& gather) : gather_(gather) {}
    void Run(Frame& frame) override;

private:
    GatherPass& gather_;
};

} // namespace hs
