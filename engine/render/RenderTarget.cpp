/*
 * Builds an offscreen framebuffer from two renderbuffers, reads framebuffers back as top-row-first
 * RGBA bytes and writes such bytes to a PNG. The static read and write helpers don't need an
 * instance; ReadPixels simply passes its own framebuffer and size to ReadFramebuffer.
 */
#include "engine/render/RenderTarget.h"

#include "engine/platform/GL.h"
#include <stb/stb_image_write.h>

#include <cstring>

namespace hs {

// Sizes below 1 become 1, so RenderTarget(0, -5) is a 1×1 target and Width() and Height() report
// the clamped size.
RenderTarget::RenderTarget(int width, int height) : width_(width > 0 ? width : 1), height_(height > 0 ? height : 1) {
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glGenRenderbuffers(1, &color_);
    glBindRenderbuffer(GL_RENDERBUFFER, color_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width_, height_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
    // An incomplete framebuffer is dropped at once, and the zero in fbo_ is what Valid() tests.
    // The renderbuffers stay allocated until the destructor.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        glDeleteFramebuffers(1, &fbo_);
        fbo_ = 0;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

RenderTarget::~RenderTarget() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (color_) glDeleteRenderbuffers(1, &color_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
}

std::vector<uint8_t> RenderTarget::ReadPixels() const { return ReadFramebuffer(fbo_, width_, height_); }

std::vector<uint8_t> RenderTarget::ReadFramebuffer(unsigned fbo, int width, int height) {
    std::vector<uint8_t> px(static_cast<size_t>(width) * height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    // Rows are packed without padding, which the size of `px` and the row arithmetic below rely
    // on. The setting stays in the context afterwards.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL reads bottom row first; images are stored top row first.
    size_t row = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> tmp(row);
    // Swaps rows from the outside in: with height 5, rows 0 and 4 change places, then 1 and 3, and
    // the middle row 2 stays.
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* a = px.data() + y * row;
        uint8_t* b = px.data() + (height - 1 - y) * row;
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
    return px;
}

bool RenderTarget::WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height,
                            std::string& error) {
    // A buffer larger than the image is accepted; only the first width * height * 4 bytes are
    // used.
    if (rgba.size() < static_cast<size_t>(width) * height * 4 || width <= 0 || height <= 0) {
        error = path + ": no image to write";
        return false;
    }
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
        error = path + ": cannot write the PNG file";
        return false;
    }
    return true;
}

} // namespace hs
