/*
 * Keeps the framebuffer the scene is drawn into, multisampled where the driver allows it, and a
 * plain colour texture that receives the result. Ensure makes or resizes the storage and must come
 * before drawing; Resolve follows the drawing and copies the samples into the texture. samples_
 * decides the path for both: at 0 the scene goes straight into the texture.
 */
#include "engine/render/SceneTarget.h"

#include "engine/platform/GL.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace hs {

namespace {

// An upper limit: Ensure lowers it to what the driver offers.
constexpr int kSceneSamples = 4;

} // namespace

SceneTarget::~SceneTarget() {
    if (color_) glDeleteTextures(1, &color_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
    if (msColor_) glDeleteRenderbuffers(1, &msColor_);
    // Either name may be 0, which GL ignores when deleting.
    unsigned fbos[] = {fbo_, msFbo_};
    glDeleteFramebuffers(2, fbos);
}

// Cheap to call each frame, as nothing happens while size and filtering stay the same. Otherwise
// the contents are lost and a framebuffer of this target is left bound.
void SceneTarget::Ensure(int width, int height, bool stretched) {
    if (fbo_ && width_ == width && height_ == height && stretched_ == stretched) return;
    stretched_ = stretched;
    // The names are made once and kept; a later resize only gives them new storage.
    if (!fbo_) {
        glGenFramebuffers(1, &fbo_);
        glGenTextures(1, &color_);
        glGenRenderbuffers(1, &depth_);
        int most = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &most);
        samples_ = std::min(kSceneSamples, most);
        if (samples_ > 1) {
            glGenFramebuffers(1, &msFbo_);
            glGenRenderbuffers(1, &msColor_);
        } else {
            samples_ = 0;
        }
    }
    width_ = width;
    height_ = height;
    glBindTexture(GL_TEXTURE_2D, color_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    const GLint filter = stretched ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (samples_ > 0) {
        glBindRenderbuffer(GL_RENDERBUFFER, msColor_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_DEPTH24_STENCIL8, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, msFbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
        // The plain framebuffer gets colour only, since it just receives the resolve; depth_
        // belongs to the multisampled one.
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, msFbo_);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) return;
        Log::Warning("renderer: no multisampled target of ", width, "x", height, "; drawing without smoothing");
        glDeleteFramebuffers(1, &msFbo_);
        glDeleteRenderbuffers(1, &msColor_);
        // fbo_ still exists, so later calls skip the setup above and stay without multisampling.
        msFbo_ = msColor_ = 0;
        samples_ = 0;
    }
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    // Replaces any multisampled storage of depth_, because its sample count must match the colour
    // texture's.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
}

void SceneTarget::Resolve() const {
    if (samples_ == 0) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, msFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
    // Both rectangles have the same size, as GL requires when resolving samples. Depth is not
    // copied.
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

} // namespace hs
