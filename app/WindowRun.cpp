#include "app/WindowRun.h"

#include <SDL.h>

#include <memory>
#include <new>

#include "app/Screenshot.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Display.h"
#include "engine/platform/EventTranslator.h"
#include "engine/platform/FrameClock.h"
#include "engine/platform/Window.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/RenderTarget.h"

namespace hs::app {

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
    int status = 0;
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
            bool shot = false;
            try {
                shot = WritePngFile(options.screenshotPath, RenderTarget::ReadFramebuffer(0, pw, ph), pw, ph, error);
            } catch (const std::bad_alloc&) {
                error = "not enough memory for a " + std::to_string(pw) + "x" + std::to_string(ph) + " screenshot";
            }
            if (!shot) {
                Log::Error("screenshot: ", options.screenshotPath, ": ", error);
                status = 1;
            }
        }
        window->Swap();
        // Nothing to show while hidden: wait for the window to come back instead of spinning.
        if (!world.System<Display>().Visible()) SDL_WaitEventTimeout(nullptr, 50);
    }
    renderer.reset();
    return status;
}

} // namespace hs::app
