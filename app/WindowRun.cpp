#include "app/WindowRun.h"

#include <SDL.h>

#include <algorithm>
#include <memory>
#include <new>

#include "app/Screenshot.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#include <emscripten/html5.h>
#endif

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Display.h"
#include "engine/platform/EventTranslator.h"
#include "engine/platform/FrameClock.h"
#include "engine/platform/SceneScale.h"
#include "engine/platform/Window.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/RenderTarget.h"

namespace hs::app {

namespace {

// One frame at a time, so that the desktop can loop over it and a browser can call it from
// its per-frame callback. Owns the window and the renderer; the world is the caller's.
class WindowLoop {
public:
    WindowLoop(World& world, const WindowRunOptions& options, std::unique_ptr<Window> window,
               std::shared_ptr<void> keep)
        : world_(world), options_(options), window_(std::move(window)), keep_(std::move(keep)), events_(world) {
        renderer_ = std::make_unique<GLRenderer>();
        refresh_ = window_->RefreshRate();
        UpdateSizes();
        shotAt_ = options.screenshotFrame > 0 ? options.screenshotFrame : options.frames;
    }
    ~WindowLoop() { renderer_.reset(); }

    // False once the loop is over (closed, or the frames ran out).
    bool Frame() {
        if (options_.frames >= 0 && frame_ >= options_.frames) return false;
        ++frame_;
        SDL_Event e;
        while (SDL_PollEvent(&e)) events_.Handle(e);
        if (events_.QuitRequested()) return false;
        if (events_.TakeFullscreenToggle()) window_->ToggleFullscreen();
        if (events_.TakeLeaveFullscreen() && window_->IsFullscreen()) window_->SetFullscreen(false);
        // The sizes are read again every frame: after a fullscreen switch that no window
        // manager carried out, or any change the events did not tell of, the drawing follows
        // the real drawable.
        events_.TakeResized();
        int realW, realH;
        window_->PixelSize(realW, realH);
        if (realW != pw_ || realH != ph_) UpdateSizes();
        if (events_.TakeResumed()) clock_.Resume();
        const float dt = clock_.Tick();
        Advance(dt);
        if (options_.sceneScale) world_.System<Display>().SetSceneScale(sceneScale_.Frame(dt, refresh_));
        if (contextLost_) return true;
        if (!renderer_) {
            // The GL context came back empty: every buffer, texture and program is rebuilt.
            renderer_ = std::make_unique<GLRenderer>();
            Log::Info("renderer: the GL context was restored; the renderer is rebuilt");
        }
        const int pw = pw_, ph = ph_;
        renderer_->Render(world_, pw, ph, 0);
        if (frame_ == shotAt_ && !options_.screenshotPath.empty()) {
            shot_ = true;
            std::string error;
            bool written = false;
            try {
                written = WritePngFile(options_.screenshotPath, RenderTarget::ReadFramebuffer(0, pw, ph), pw, ph, error);
            } catch (const std::bad_alloc&) {
                error = "not enough memory for a " + std::to_string(pw) + "x" + std::to_string(ph) + " screenshot";
            }
            if (!written) {
                Log::Error("screenshot: ", options_.screenshotPath, ": ", error);
                status_ = 1;
            }
        }
        window_->Swap();
        return true;
    }

    bool Visible() { return world_.System<Display>().Visible(); }
    // Holds the frame to the display's refresh where swaps return early.
    void Pace() { clock_.Pace(refresh_); }
    // A screenshot was asked for a frame the loop never reached.
    bool MissedScreenshot() const { return !options_.screenshotPath.empty() && shotAt_ > 0 && !shot_; }
    long Frames() const { return frame_; }
    // 1 once a screenshot could not be written.
    int Status() const { return status_; }
    long ShotAt() const { return shotAt_; }

    // The browser may take the GL context away (a lost GPU, too many pages); nothing is drawn
    // until it is given back, and then the renderer starts afresh.
    void SetContextLost(bool lost) {
        if (lost == contextLost_) return;
        contextLost_ = lost;
        if (lost) {
            Log::Warning("renderer: the GL context was lost; drawing stops until it is restored");
            renderer_.reset();
        }
    }

private:
    static constexpr int kMaxStepsPerFrame = 4;

    void Advance(float dt) {
        if (options_.fixedStep <= 0) {
            if (!options_.keepRealTime) {
                world_.Step(std::min(dt, FrameClock::kMaxDelta));
                return;
            }
            for (int i = 0; float step = FrameClock::Step(dt, i); ++i) world_.Step(step);
            return;
        }
        owed_ = std::min(owed_ + dt, options_.fixedStep * kMaxStepsPerFrame);
        for (; owed_ >= options_.fixedStep; owed_ -= options_.fixedStep) world_.Step(options_.fixedStep);
    }

    void UpdateSizes() {
        int ww, wh;
        window_->WindowSize(ww, wh);
        window_->PixelSize(pw_, ph_);
        events_.SetSizes(ww, wh, pw_, ph_);
    }

    World& world_;
    WindowRunOptions options_;
    std::unique_ptr<Window> window_;
    std::shared_ptr<void> keep_;
    std::unique_ptr<GLRenderer> renderer_;
    EventTranslator events_;
    FrameClock clock_;
    SceneScale sceneScale_;
    long frame_ = 0;
    long shotAt_ = -1;
    bool shot_ = false;
    int status_ = 0;
    int pw_ = 0, ph_ = 0;
    int refresh_ = 60;
    float owed_ = 0;
    bool contextLost_ = false;
};

#if defined(__EMSCRIPTEN__)
void BrowserFrame(void* p) {
    auto* loop = static_cast<WindowLoop*>(p);
    if (!loop->Frame()) {
        emscripten_cancel_main_loop();
        delete loop;
    }
}
EM_BOOL ContextLost(int, const void*, void* p) {
    static_cast<WindowLoop*>(p)->SetContextLost(true);
    return EM_TRUE;  // keeps the page asking for the context back
}
EM_BOOL ContextRestored(int, const void*, void* p) {
    static_cast<WindowLoop*>(p)->SetContextLost(false);
    return EM_TRUE;
}
#endif

} // namespace

bool WindowAvailable() { return Window::DisplayAvailable(); }

bool LoopOutlivesRun() {
#if defined(__EMSCRIPTEN__)
    return true;
#else
    return false;
#endif
}

int RunWindow(World& world, const WindowRunOptions& options, std::shared_ptr<void> keep) {
    WindowOptions wo;
    wo.width = options.width;
    wo.height = options.height;
    wo.fullscreen = options.fullscreen;
    wo.hidden = options.hidden;
    std::string error;
    std::unique_ptr<Window> window = Window::Create(wo, error);
    if (!window) {
        Log::Error("window: ", error);
        return 1;
    }
#if defined(__EMSCRIPTEN__)
    // The page drives the loop, one call per animation frame (none while the tab is hidden);
    // RunWindow returns at once and the loop owns what the world's frame reaches.
    auto* loop = new WindowLoop(world, options, std::move(window), std::move(keep));
    emscripten_set_webglcontextlost_callback("#canvas", loop, EM_FALSE, ContextLost);
    emscripten_set_webglcontextrestored_callback("#canvas", loop, EM_FALSE, ContextRestored);
    emscripten_set_main_loop_arg(BrowserFrame, loop, 0, EM_FALSE);
#else
    WindowLoop loop(world, options, std::move(window), std::move(keep));
    while (loop.Frame()) {
        // Nothing to show while hidden: wait for the window to come back instead of spinning.
        if (!loop.Visible()) SDL_WaitEventTimeout(nullptr, 50);
        else loop.Pace();
    }
    if (loop.MissedScreenshot()) {
        Log::Error("--screenshot ", options.screenshotPath, ": the window closed after ", loop.Frames(),
                   " frames, before frame ", loop.ShotAt(), "; no screenshot written");
        return 1;
    }
    return loop.Status();
#endif
    return 0;
}

} // namespace hs::app
