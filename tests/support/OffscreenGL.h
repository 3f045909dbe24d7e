#pragma once
// One offscreen GL context and renderer for a whole test program (making a context is slow):
// a hidden window on SDL's offscreen driver of the given size with a renderer on it. Either
// stays null, with `error` set, when no context can be made; Close frees them in the order
// the GL objects need.
#include <string>

namespace hs {
class GLRenderer;
class Window;
}

namespace hs::test {

void OpenOffscreen(int width, int height, Window*& window, GLRenderer*& renderer, std::string& error);
void CloseOffscreen(Window*& window, GLRenderer*& renderer);

} // namespace hs::test
