/*
 * Makes and frees a hidden window and its renderer as a pair that the caller holds through two raw
 * pointers.
 */
#include "support/OffscreenGL.h"

#include "engine/platform/Window.h"
#include "engine/render/GLRenderer.h"

namespace hs::test {

void OpenOffscreen(int width, int height, Window*& window, GLRenderer*& renderer, std::string& error) {
    WindowOptions o;
    o.offscreen = true;
    o.hidden = true;
    o.width = width;
    o.height = height;
    window = Window::Create(o, error).release();
    renderer = window ? new GLRenderer() : nullptr;
}

void CloseOffscreen(Window*& window, GLRenderer*& renderer) {
    // Deleting null does nothing, so this also works after a failed open.
    delete renderer;
    delete window;
    renderer = nullptr;
    window = nullptr;
}

} // namespace hs::test
