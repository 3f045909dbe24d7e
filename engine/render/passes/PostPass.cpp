/*
 * Finishes the scene by resolving its target, blending the live post volumes into one vignette and
 * one saturation value, and drawing the result into the frame's output target. Run needs the
 * program built by the constructor, and Ready tells whether that succeeded. Depth test, blending
 * and culling are left off for whatever draws next.
 */
#include "engine/render/passes/PostPass.h"

#include "engine/platform/GL.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/PostVolume.h"
#include "engine/render/RenderLists.h"
#include "engine/render/SceneTarget.h"
#include "engine/render/Shader.h"
#include "engine/render/shaders/Embedded.h"

namespace hs {

PostPass::PostPass(SceneTarget& scene) : scene_(scene) {
    std::string log;
    program_ = LinkProgram({&shaders::kPostVert}, {&shaders::kPostFrag}, log);
    // On failure program_ stays 0, so Ready returns false and no vertex array is created.
    if (!program_) {
        Log::Error("renderer: the grading's shaders did not build:\n", log);
        return;
    }
    uScene_ = glGetUniformLocation(program_, "uScene");
    uVignette_ = glGetUniformLocation(program_, "uVignette");
    uSaturation_ = glGetUniformLocation(program_, "uSaturation");
    glGenVertexArrays(1, &emptyVao_);
}

PostPass::~PostPass() {
    if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
    if (program_) glDeleteProgram(program_);
}

void PostPass::Run(Frame& f) {
    // The transparent pass leaves depth writes off, and depth clears obey this mask, so the shadow
    // pass's next clear relies on it being on again.
    glDepthMask(GL_TRUE);
    scene_.Resolve();
    float weight = 0, vignette = 0, saturation = 0;
    for (PostVolume* p : RenderLists::Live<PostVolume>(f.world)) {
        float w = std::clamp(p->weight, 0.0f, 1.0f);
        vignette += p->vignette * w;
        // Saturation is summed as a distance from the neutral 1, so a frame without volumes stays
        // unchanged. One volume of 0.4 at weight 0.5 adds -0.3 and ends at 0.7.
        saturation += (p->saturation - 1.0f) * w;
        weight += w;
    }
    // Only a total above 1 is normalised; smaller totals stay partial blends with neutral.
    // Saturations 0.4 and 0.8 at full weight sum to -0.8, halve to -0.4 and give 0.6.
    if (weight > 1) {
        vignette /= weight;
        saturation /= weight;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, f.target);
    glViewport(0, 0, f.outWidth, f.outHeight);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(program_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, scene_.ColorTexture());
    glUniform1i(uScene_, 0);
    glUniform1f(uVignette_, std::clamp(vignette, 0.0f, 1.0f));
    glUniform1f(uSaturation_, std::max(0.0f, 1.0f + saturation));
    glBindVertexArray(emptyVao_);
    // No vertex attributes are supplied, so the vertex shader has to produce the three corners
    // itself. The core profile still demands a bound vertex array, which is why the empty one
    // exists.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++f.stats.drawCalls;
}

} // namespace hs
