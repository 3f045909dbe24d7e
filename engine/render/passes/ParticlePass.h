#pragma once
// Particles as camera-facing soft discs (a texture of its own: a white disc whose alpha falls
// off smoothly to its rim), tinted by the scene's ambient and sun light.
#include "engine/render/RenderPass.h"

namespace hs {

class RenderContext;

class ParticlePass : public RenderPass {
public:
    explicit ParticlePass(RenderContext& context);
    ~ParticlePass() override;
    void Run(Frame& frame) override;

private:
    RenderContext& context_;
    unsigned disc_ = 0;
};

} // namespace hs
