#include "engine/platform/Window.h"

#include "engine/platform/GL.h"
#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/platform/GLSurface.h"

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>
#include <sanitizer/lsan_interface.h>
#endif

namespace hs {

namespace {

// The desktop bus library that video start-up brings in keeps blocks for the life of the
// process that only its own shutdown call frees, which is not ours to make. The leak checker
// of sanitizer builds is told to ignore what is allocated while video starts.
struct ForeignAllocations {
#if defined(__SANITIZE_ADDRESS__)
    ForeignAllocations() { __lsan_disable(); }
    ~ForeignAllocations() { __lsan_enable(); }
#endif
};

// The GL driver is unloaded when its display ends, and the blocks it still holds are then
// reachable from nowhere the leak checker can see. Sanitizer builds keep the driver mapped to
// the end so that the check sees what the driver really holds.
[[maybe_unused]] void KeepGLDriverMapped() {
#if defined(__SANITIZE_ADDRESS__)
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const char* name = info->dlpi_name;
            if (name && (std::strstr(name, "_dri.so") || std::strstr(name, "libgallium")))
                dlopen(name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
#endif
}

bool InitVideo(bool offscreen, std::string& error) {
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        const char* current = SDL_GetCurrentVideoDriver();
        bool isOffscreen = current && std::strcmp(current, "offscreen") == 0;
        if (isOffscreen == offscreen) return true;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    if (offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    else SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    [[maybe_unused]] ForeignAllocations foreign;
    int rc = SDL_InitSubSystem(SDL_INIT_VIDEO);
    if (rc != 0) {
        error = std::string("cannot start video: ") + SDL_GetError();
        return false;
    }
    return true;
}

} // namespace

bool Window::DisplayAvailable() {
#if defined(__EMSCRIPTEN__)
    // The page's canvas is the display.
    return true;
#endif
    const char* env = std::getenv("SDL_VIDEODRIVER");
    if (env && (std::strcmp(env, "offscreen") == 0 || std::strcmp(env, "dummy") == 0)) return false;
    // Without either variable no desktop session is there; probing anyway makes the Wayland
    // client library print complaints about the session's runtime directory.
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!x11 || !*x11) && (!wayland || !*wayland)) return false;
    std::string error;
    if (!InitVideo(false, error)) return false;
    // With no X or Wayland display SDL may settle on its offscreen driver by itself.
    const char* d = SDL_GetCurrentVideoDriver();
    bool real = d && std::strcmp(d, "offscreen") != 0 && std::strcmp(d, "dummy") != 0;
    return real;
}

std::unique_ptr<Window> Window::Create(const WindowOptions& o, std::string& error) {
    if (!InitVideo(o.offscreen, error)) return nullptr;
    const char* driver = SDL_GetCurrentVideoDriver();
    bool offscreen = o.offscreen || (driver && std::strcmp(driver, "offscreen") == 0);
    if (!o.offscreen && offscreen) {
        error = "no display to open a window on";
        return nullptr;
    }
#if defined(__EMSCRIPTEN__)
    // WebGL 2, which is OpenGL ES 3.0.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (o.hidden) flags |= SDL_WINDOW_HIDDEN;
    int w = o.width > 0 ? o.width : 540, h = o.height > 0 ? o.height : 960;
    SDL_Window* win = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!win) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GLContext ctx = SDL_GL_CreateContext(win);
    if (!ctx) {
        error = std::string("cannot make an OpenGL 3.3 core context: ") + SDL_GetError();
        SDL_DestroyWindow(win);
        return nullptr;
    }
#if !defined(__EMSCRIPTEN__)
    if (epoxy_gl_version() < 33) {
        error = "OpenGL 3.3 is not available (found " + std::to_string(epoxy_gl_version()) + ")";
        SDL_GL_DeleteContext(ctx);
        SDL_DestroyWindow(win);
        return nullptr;
    }
    KeepGLDriverMapped();
    // In a browser the page's animation frames pace the loop instead.
    if (!offscreen) SDL_GL_SetSwapInterval(1);
#endif
    std::unique_ptr<Window> r(new Window());
    r->window_ = win;
    r->context_ = ctx;
    r->offscreen_ = offscreen;
    r->glx_ = driver && std::strcmp(driver, "x11") == 0;
    Log::Verbose("window: ", driver ? driver : "?", " ", r->RendererName());
    return r;
}

Window::~Window() {
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
}

void Window::PixelSize(int& w, int& h) const {
    SDL_GL_GetDrawableSize(window_, &w, &h);
    int realW, realH;
    if (GLSurface::CurrentSize(glx_, realW, realH)) {
        w = realW;
        h = realH;
    }
}

void Window::WindowSize(int& w, int& h) const {
    SDL_GetWindowSize(window_, &w, &h);
    int askedW, askedH, realW, realH;
    SDL_GL_GetDrawableSize(window_, &askedW, &askedH);
    PixelSize(realW, realH);
    // Screen units per pixel stay as the video layer has them (high DPI); the extent is real.
    if (askedW > 0 && askedH > 0 && (askedW != realW || askedH != realH)) {
        w = static_cast<int>(static_cast<long>(w) * realW / askedW);
        h = static_cast<int>(static_cast<long>(h) * realH / askedH);
    }
}

int Window::RefreshRate() const {
    SDL_DisplayMode mode{};
    int display = SDL_GetWindowDisplayIndex(window_);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) return mode.refresh_rate;
    return 60;
}

bool Window::IsFullscreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0; }

void Window::SetFullscreen(bool on) {
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        Log::Warning("window: cannot switch fullscreen: ", SDL_GetError());
}

void Window::Swap() { SDL_GL_SwapWindow(window_); }

std::string Window::RendererName() const {
    const GLubyte* s = glGetString(GL_RENDERER);
    return s ? reinterpret_cast<const char*>(s) : "";
}

} // namespace hs
