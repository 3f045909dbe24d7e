#include "engine/render/passes/TransparentPass.h"

#include "engine/platform/GL.h"

#include "engine/render/passes/GatherPass.h"

namespace hs {

// Drawn with the scene program and the lights the opaque pass set.
void TransparentPass::Run(Frame& f) {
    if (!f.camera) return;
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    gather_.Draw(GatherPass::Batches::Transparent, f);
    glDisable(GL_CULL_FACE);
}

} // namespace hs
