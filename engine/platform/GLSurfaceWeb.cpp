#include "engine/platform/GLSurface.h"

namespace hs {

// The page's canvas has no window manager between it and the game: the size the window
// reports is the drawable's, so there is nothing further to ask.
bool GLSurface::CurrentSize(bool, int&, int&) { return false; }

} // namespace hs
