#pragma once
// The size of what the world is drawn into, per world: the drawable in pixels (what the
// renderer and pointer coordinates use) and the window in screen units (which differ on a
// high-DPI screen). The window, the offscreen target or a test sets it; cameras and the UI
// read it. Headless worlds keep the default portrait phone size.
#include <functional>
#include <vector>

#include "engine/core/WorldSystem.h"

namespace hs {

class Display final : public WorldSystem {
public:
    static constexpr int kDefaultWidth = 540;
    static constexpr int kDefaultHeight = 960;

    explicit Display(World& world) : WorldSystem(world) {}
    FrameStage Stage() const override { return FrameStage::Render; }

    int PixelWidth() const { return pixelWidth_; }
    int PixelHeight() const { return pixelHeight_; }
    int WindowWidth() const { return windowWidth_; }
    int WindowHeight() const { return windowHeight_; }
    // Drawable pixels per window unit (2 on a typical high-DPI screen).
    float PixelScale() const { return windowWidth_ > 0 ? static_cast<float>(pixelWidth_) / windowWidth_ : 1.0f; }
    float Aspect() const { return pixelHeight_ > 0 ? static_cast<float>(pixelWidth_) / pixelHeight_ : 1.0f; }
    bool Visible() const { return visible_; }
    // The share of the drawable's resolution the 3D scene is drawn at, in (0, 1]; the UI is
    // always drawn at the full resolution, so text and buttons stay sharp while a slow device
    // draws the world at fewer pixels.
    float SceneScale() const { return sceneScale_; }
    void SetSceneScale(float s) { sceneScale_ = s > 1.0f || !(s > 0.0f) ? 1.0f : s; }

    void SetSize(int pixelWidth, int pixelHeight, int windowWidth, int windowHeight) {
        pixelWidth_ = pixelWidth > 0 ? pixelWidth : 1;
        pixelHeight_ = pixelHeight > 0 ? pixelHeight : 1;
        windowWidth_ = windowWidth > 0 ? windowWidth : pixelWidth_;
        windowHeight_ = windowHeight > 0 ? windowHeight : pixelHeight_;
    }
    void SetSize(int width, int height) { SetSize(width, height, width, height); }
    // Calls every visibility listener once when the value changes (a window minimised and
    // hidden at once is one change).
    void SetVisible(bool v) {
        if (v == visible_) return;
        visible_ = v;
        for (auto& f : visibilityListeners_) f(v);
    }
    void AddVisibilityListener(std::function<void(bool)> f) { visibilityListeners_.push_back(std::move(f)); }

private:
    int pixelWidth_ = kDefaultWidth, pixelHeight_ = kDefaultHeight;
    int windowWidth_ = kDefaultWidth, windowHeight_ = kDefaultHeight;
    bool visible_ = true;
    float sceneScale_ = 1.0f;
    std::vector<std::function<void(bool)>> visibilityListeners_;
};

} // namespace hs
