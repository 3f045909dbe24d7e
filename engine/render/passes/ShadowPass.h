#pragma once
// The sun's shadow map: the gather pass's shadow casters, meshes and models, drawn depth only
// (shaders/shadow.vert and shadow.frag) into a depth texture of its own from the shadow box
// the gather pass placed; the lit passes read it through the frame.
#include "engine/render/RenderPass.h"

namespace hs {

class GatherPass;

class ShadowPass : public RenderPass {
public:
    static constexpr int kSize = 2048;

    explicit ShadowPass(GatherPass& gather);
    ~ShadowPass() override;
    bool Ready() const { return program_ != 0; }

    void Run(Frame& frame) override;

private:
    GatherPass& gather_;
    unsigned program_ = 0, fbo_ = 0, depth_ = 0;
    int lightSpace_ = -1;
};

} // namespace hs
