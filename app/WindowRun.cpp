#include "app/WindowRun.h"

#include <SDL.h>

#include <chrono>
#include <memory>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Display.h"
#include "engine/platform/EventTranslator.h"
#include "engine/platform/FrameClock.h"
#include "engine/platform/Window.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/RenderTarget.h"

namespace hs::app {

namespace {

// Holds each frame to the display's period. Where the swap waits for the vertical blank this
// almost never waits (the swap already did); where nothing waits for it (a virtual X server,
// a driver that ignores the swap interval) the loop would otherwise run as fast as it can, each
// frame's time following whatever else the machine does, and the world would see an uneven
// dt. A frame that ran late starts the count afresh: the pacer never hurries to catch up.
class FramePacer {
public:
    explicit FramePacer(int refreshHz) : period_(std::chrono::nanoseconds(1000000000LL / (refreshHz > 0 ? refreshHz : 60))) {}
    void Wait() {
        auto now = Clock::now();
        next_ = next_ == Clock::time_point{} ? now + period_ : next_ + period_;
        if (next_ < now - period_ / 2) next_ = now;
        if (next_ > now) std::this_thread::sleep_until(next_);
    }

private:
    using Clock = std::chrono::steady_clock;
    Clock::duration period_;
    Clock::time_point next_{};
};

int RefreshRate() {
    SDL_DisplayMode mode;
    return SDL_GetCurrentDisplayMode(0, &mode) == 0 ? mode.refresh_rate : 0;
}

} // namespace

bool WindowAvailable() { return Window::DisplayAvailable(); }

int RunWindow(World& world, const WindowRunOptions& options) {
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
    auto renderer = std::make_unique<GLRenderer>();
    EventTranslator events(world);
    auto updateSizes = [&] {
        int ww, wh, pw, ph;
        window->WindowSize(ww, wh);
        window->PixelSize(pw, ph);
        events.SetSizes(ww, wh, pw, ph);
    };
    updateSizes();
    FrameClock clock;
    FramePacer pacer(RefreshRate());
    long shotAt = options.screenshotFrame > 0 ? options.screenshotFrame : options.frames;
    for (long frame = 1; options.frames < 0 || frame <= options.frames; ++frame) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) events.Handle(e);
        if (events.QuitRequested()) break;
        if (events.TakeFullscreenToggle()) window->ToggleFullscreen();
        if (events.TakeResized()) updateSizes();
        if (events.TakeResumed()) clock.Resume();
        world.Step(clock.Tick());
        int pw, ph;
        window->PixelSize(pw, ph);
        renderer->Render(world, pw, ph, 0);
        if (frame == shotAt && !options.screenshotPath.empty()) {
            if (!RenderTarget::WritePng(options.screenshotPath, RenderTarget::ReadFramebuffer(0, pw, ph), pw, ph, error))
                Log::Error("screenshot: ", error);
        }
        window->Swap();
        pacer.Wait();
        // Nothing to show while hidden: wait for the window to come back instead of spinning.
        if (!world.System<Display>().Visible()) SDL_WaitEventTimeout(nullptr, 50);
    }
    renderer.reset();
    return 0;
}

} // namespace hs::app
