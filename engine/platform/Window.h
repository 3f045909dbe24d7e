#pragma once
// The game's SDL window with an OpenGL 3.3 core context (loaded through libepoxy), or the same
// context on SDL's offscreen driver when there is no display; in a browser, the page's canvas
// with a WebGL 2 context. The window is resizable and
// high-DPI aware: the renderer draws the drawable's pixels, which can be more than the
// window's screen units. Headless runs make no Window at all.
#include <memory>
#include <string>

struct SDL_Window;

namespace hs {

struct WindowOptions {
    std::string title = "Hide & Seek";
    int width = 540;
    int height = 960;
    bool fullscreen = false;
    // SDL's offscreen video driver: a GL context with no display, for screenshots and tests.
    bool offscreen = false;
    bool hidden = false;
};

class Window {
public:
    // Null, with one line in `error`, when no window or GL context can be made (no display,
    // no GL 3.3).
    static std::unique_ptr<Window> Create(const WindowOptions& options, std::string& error);
    // True when SDL can open a window on a real display here.
    static bool DisplayAvailable();
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // The drawable's real size: what the GL surface is, not what was last asked of the window
    // manager (which, with no manager running, never grants a fullscreen request).
    void PixelSize(int& w, int& h) const;
    // The window's size in screen units, scaled to the real drawable.
    void WindowSize(int& w, int& h) const;
    // The display's refresh rate in Hz; 60 where the display does not say.
    int RefreshRate() const;
    bool IsOffscreen() const { return offscreen_; }
    bool IsFullscreen() const;
    void SetFullscreen(bool on);
    void ToggleFullscreen() { SetFullscreen(!IsFullscreen()); }
    void Swap();
    SDL_Window* Handle() const { return window_; }
    // The GL renderer's description ("llvmpipe ...").
    std::string RendererName() const;

private:
    Window() = default;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool offscreen_ = false;
    [[maybe_unused]] bool ownsVideo_ = false;
    [[maybe_unused]] bool glx_ = false;
};

} // namespace hs
