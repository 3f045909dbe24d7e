#pragma once
// The size of the GL surface being drawn into, asked of GLX or EGL themselves. The video
// layer's own idea of a window's size follows what it asked for: with no window manager to
// grant a fullscreen request it reports the screen's size while the window stays as it was.
// Kept apart from Window so the X headers that GLX brings stay out of the rest of the engine.
namespace hs {

class GLSurface {
public:
    GLSurface() = delete;
    // The current context's draw surface in pixels, through GLX first when `glx` (an X11
    // window) and through EGL otherwise; false when no context is current or neither can say.
    static bool CurrentSize(bool glx, int& width, int& height);
};

} // namespace hs
