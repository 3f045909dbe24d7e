#include <gtest/gtest.h>

#include "engine/platform/Window.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

using namespace hs;

namespace {

// Under the sanitizers the leak checker must see the GL driver's blocks as held once the
// window is gone, or every program that drew a frame fails at exit.
TEST(WindowTeardown, OffscreenWindowMadeAndDestroyed_LeavesNoUnreachableBlocks) {
    WindowOptions o;
    o.offscreen = true;
    o.hidden = true;
    o.width = 64;
    o.height = 64;
    std::string error;
    std::unique_ptr<Window> window = Window::Create(o, error);
    if (!window) GTEST_SKIP() << "no offscreen GL context: " << error;
    EXPECT_FALSE(window->RendererName().empty());
    window.reset();
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
}

} // namespace
