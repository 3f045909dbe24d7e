#pragma once
// An offscreen framebuffer of colour and depth the renderer can draw into, and read back as
// pixels. Needs a current GL context for its whole life.
#include <cstdint>
#include <string>
#include <vector>

namespace hs {

class RenderTarget {
public:
    RenderTarget(int width, int height);
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    bool Valid() const { return fbo_ != 0; }
    unsigned Framebuffer() const { return fbo_; }
    int Width() const { return width_; }
    int Height() const { return height_; }

    // RGBA rows, top row first.
    std::vector<uint8_t> ReadPixels() const;
    // Reads the framebuffer `fbo` (0: the window's) of the given size, top row first.
    static std::vector<uint8_t> ReadFramebuffer(unsigned fbo, int width, int height);
    // False, with one line in `error`, when the file cannot be written.
    static bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height,
                         std::string& error);

private:
    unsigned fbo_ = 0, color_ = 0, depth_ = 0;
    int width_, height_;
};

} // namespace hs
