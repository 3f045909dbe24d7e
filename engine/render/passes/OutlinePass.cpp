#include "engine/render/passes/OutlinePass.h"

#include "engine/platform/GL.h"

#include "engine/render/RenderContext.h"
#include "engine/render/passes/GatherPass.h"

namespace hs {

// Drawn in the state the opaque pass left (the scene program, its lights, the depth test),
// with the faces the other way round.
void OutlinePass::Run(Frame& f) {
    if (!f.camera) return;
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
    gather_.Draw(GatherPass::Batches::Outline, f);
    glUniform1f(context_.U().outline, 0);
    glCullFace(GL_BACK);
}

} // namespace hs
