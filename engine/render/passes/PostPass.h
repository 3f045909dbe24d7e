#pragma once
// Grading: resolves the scene target and draws it over the whole frame's target in one
// triangle (shaders/post.vert and post.frag), with the post volumes' saturation and vignette
// mixed by their weights. A scene drawn at fewer pixels is stretched over the target here.
#include "engine/render/RenderPass.h"

namespace hs {

class SceneTarget;

class PostPass : public RenderPass {
public:
    explicit PostPass(SceneTarget& scene);
    ~PostPass() override;
    bool Ready() const { return program_ != 0; }

    void Run(Frame& frame) override;

private:
    SceneTarget& scene_;
    unsigned program_ = 0, emptyVao_ = 0;
    int uScene_ = -1, uVignette_ = -1, uSaturation_ = -1;
};

} // namespace hs
