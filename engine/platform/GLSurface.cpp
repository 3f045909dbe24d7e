/*
 * Asks GLX or EGL for the size of the surface bound for drawing on the calling thread. The outputs
 * are written only once both dimensions are known to be positive, so the caller's values survive a
 * false return.
 */
#include "engine/platform/GLSurface.h"

#include <epoxy/egl.h>
#include <epoxy/glx.h>

namespace hs {

namespace {

bool GlxSize(int& width, int& height) {
    Display* display = glXGetCurrentDisplay();
    GLXDrawable drawable = glXGetCurrentDrawable();
    if (!display || !drawable) return false;
    unsigned int w = 0, h = 0;
    // No status is taken from these two queries: w and h start at zero, and a zero left behind
    // counts as failure.
    glXQueryDrawable(display, drawable, GLX_WIDTH, &w);
    glXQueryDrawable(display, drawable, GLX_HEIGHT, &h);
    if (w == 0 || h == 0) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

} // namespace

bool GLSurface::CurrentSize(bool glx, int& width, int& height) {
    // An X window may still be drawn through EGL; that is asked next.
    if (glx && GlxSize(width, height)) return true;
    EGLDisplay display = eglGetCurrentDisplay();
    EGLSurface surface = eglGetCurrentSurface(EGL_DRAW);
    if (display == EGL_NO_DISPLAY || surface == EGL_NO_SURFACE) return false;
    EGLint w = 0, h = 0;
    if (!eglQuerySurface(display, surface, EGL_WIDTH, &w) || !eglQuerySurface(display, surface, EGL_HEIGHT, &h) ||
        w <= 0 || h <= 0)
        return false;
    width = w;
    height = h;
    return true;
}

} // namespace hs
