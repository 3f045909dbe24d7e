#pragma once
// Outlines: the outlined meshes' shells, their back faces pushed out along the normals by the
// outline's width in pixels, so they show around the silhouette only.
#include "engine/render/RenderPass.h"

namespace hs {

class GatherPass;
class RenderContext;

class OutlinePass : public RenderPass {
public:
    OutlinePass(RenderContext& context, GatherPass& gather) : context_(context), gather_(gather) {}
    void Run(Frame& frame) override;

private:
    RenderContext& context_;
    GatherPass& gather_;
};

} // namespace hs
