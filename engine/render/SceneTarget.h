#pragma once
// The framebuffer the scene passes draw into: multisampled where the driver can, so the edges
// of the props and the characters are smooth, and resolved into the texture the grading pass
// reads. Its size follows the scene's pixels.
namespace hs {

class SceneTarget {
public:
    SceneTarget() = default;
    ~SceneTarget();
    SceneTarget(const SceneTarget&) = delete;
    SceneTarget& operator=(const SceneTarget&) = delete;

    // `stretched`: the scene is drawn smaller than the target it is graded into, so its
    // texture is filtered rather than copied as is.
    void Ensure(int width, int height, bool stretched);
    // The framebuffer to draw the scene into.
    unsigned DrawFramebuffer() const { return samples_ > 0 ? msFbo_ : fbo_; }
    // Copies the multisampled drawing into ColorTexture(); nothing to do without one.
    void Resolve() const;
    unsigned ColorTexture() const { return color_; }

private:
    unsigned fbo_ = 0, color_ = 0, depth_ = 0;
    unsigned msFbo_ = 0, msColor_ = 0;
    int samples_ = 0;  // 0: the scene is drawn straight into fbo_
    int width_ = 0, height_ = 0;
    bool stretched_ = false;
};

} // namespace hs
