/*
 * Renders the shadow casters from the light's view into a depth-only framebuffer and hands the
 * texture to later passes through the frame. The constructor builds the program, texture and
 * framebuffer once, and Run refills the texture whenever the frame has a shadow. It must run
 * before the opaque pass, which binds f.shadowMap and sends the same lightSpace matrix to its own
 * program.
 */
#include "engine/render/passes/ShadowPass.h"

#include "engine/platform/GL.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/render/ModelPass.h"
#include "engine/render/Shader.h"
#include "engine/render/passes/GatherPass.h"
#include "engine/render/shaders/Embedded.h"

namespace hs {

ShadowPass::ShadowPass(GatherPass& gather) : gather_(gather) {
    std::string log;
    program_ = LinkProgram({&shaders::kSkinGlsl, &shaders::kShadowVert}, {&shaders::kShadowFrag}, log);
    if (!program_) {
        Log::Error("renderer: the shadow's shaders did not build:\n", log);
        return;
    }
    lightSpace_ = glGetUniformLocation(program_, "uLightSpace");
    glUseProgram(program_);
    // A sampler's unit is stored in the program, so setting it once is enough, but the program
    // must be in use while it is set.
    glUniform1i(glGetUniformLocation(program_, "uPalette"), ModelPass::kPaletteUnit);
    glUseProgram(0);

    glGenTextures(1, &depth_);
    glBindTexture(GL_TEXTURE_2D, depth_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kSize, kSize, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    // Nearest filtering returns stored depths as they are, not blends of neighbouring ones.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth_, 0);
    GLenum none = GL_NONE;
    // There is no colour attachment, so drawing and reading colour are both switched off for this
    // framebuffer.
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

ShadowPass::~ShadowPass() {
    if (depth_) glDeleteTextures(1, &depth_);
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (program_) glDeleteProgram(program_);
}

void ShadowPass::Run(Frame& f) {
    // Set ahead of the early return, so the opaque pass has this texture to bind even in a frame
    // without a shadow; the hasShadow uniform tells its shader which case it is.
    f.shadowMap = depth_;
    if (!f.camera || !f.hasShadow) return;
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, kSize, kSize);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // With culling off, both sides of a triangle cast, so thin or open meshes throw shadows
    // whichever way they face.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes stored depths away from the light, more on steep slopes, so that lit surfaces do not
    // shadow themselves. It is disabled again at the end because it would shift depths in later
    // passes too.
    glPolygonOffset(1.5f, 3.0f);
    glUseProgram(program_);
    glUniformMatrix4fv(lightSpace_, 1, GL_FALSE, f.lightSpace.m);
    gather_.Draw(GatherPass::Batches::Shadow, f);
    f.stats.drawCalls += gather_.Models().Draw(true, 0);
    glDisable(GL_POLYGON_OFFSET_FILL);
}

} // namespace hs
