/*
 * Runs the whole window loop under the X server fixture and checks minimise, restore, resize,
 * Alt+Enter, Escape and Ctrl+Q. Each test adds one scripted component whose OnUpdate counts frames
 * and, at fixed frame numbers, queues SDL events or records state. RunWindow blocks until the loop
 * ends, so listeners must be set up before it and the recorded fields are read after it. Actions
 * and readings sit in different frames because the loop handles a pushed event only after the
 * update that pushed it.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <thread>


#include "app/Session.h"
#include "app/WindowRun.h"
#include "engine/core/Component.h"
#include "engine/platform/Display.h"
#include "engine/services/Social.h"
#include "support/PrivateXServer.h"
#include "support/TestWorld.h"

using namespace hs;

namespace {

using WindowRun = test::XServerTest;

// Pushes a minimise at one frame and a restore at a later one, through SDL's own queue, and
// records the scaled dt of the frame after the restore.
class Script : public Component {
public:
    int frame = 0;
    // Starts below the test's lower bound of 0, so a run that never reaches frame 103 fails
    // instead of passing by default.
    float dtAfterRestore = -1;
    void OnUpdate() override {
        ++frame;
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        if (frame == 100) {
            e.window.event = SDL_WINDOWEVENT_MINIMIZED;
            SDL_PushEvent(&e);
        }
        if (frame == 101) std::this_thread::sleep_for(std::chrono::milliseconds(400));
        if (frame == 102) {
            e.window.event = SDL_WINDOWEVENT_RESTORED;
            SDL_PushEvent(&e);
        }
        // The restore queued in frame 102 is picked up after that update returns, so this is the
        // first update that can see it.
        if (frame == 103) dtAfterRestore = GetTime().deltaTime;
    }
};

TEST_F(WindowRun, UnderX_RunsFramesAndPassesMinimiseRestoreToTheListenerWithAClampedStep) {
    test::TestWorld w;
    auto& script = w.Create("Script").AddComponent<Script>();
    std::vector<bool> calls;
    w.world().System<Display>().AddVisibilityListener([&](bool v) { calls.push_back(v); });
    app::ConnectWindowToSocial(w.world());
    std::vector<bool> socialCalls;
    Social::Of(w.world()).Init(nullptr, [&](bool shown) { socialCalls.push_back(shown); });
    app::WindowRunOptions o;
    o.frames = 150;
    o.width = 120;
    o.height = 160;
    int rc = app::RunWindow(w.world(), o);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(script.frame, 150);
    // The exact list also rules out repeated calls and an extra call at the start or end of the
    // run.
    EXPECT_EQ(calls, (std::vector<bool>{false, true}));
    EXPECT_EQ(socialCalls, (std::vector<bool>{false, true})) << "the social SDK's visibility callback";
    EXPECT_GE(script.dtAfterRestore, 0.0f);
    EXPECT_LE(script.dtAfterRestore, 1.0f / 60.0f + 1e-6f);
}

// Resizes the window as the desktop would, then presses Alt+Enter twice.
class ResizeAndToggle : public Component {
public:
    int frame = 0;
    int widthAfterResize = 0, heightAfterResize = 0;
    int widthFullscreen = 0, heightFullscreen = 0, widthBack = 0, heightBack = 0;
    // Both flags start opposite to what the test expects, so a reading that is never taken shows
    // up as a failure.
    bool fullscreenAfterFirst = false, fullscreenAfterSecond = true;
    void OnUpdate() override {
        ++frame;
        // The component is not handed the loop's window, so it takes the one whose GL context is
        // current on this thread.
        SDL_Window* window = SDL_GL_GetCurrentWindow();
        // The new size has to travel through the X server and come back as an event, so it is read
        // 20 frames later.
        if (frame == 5) SDL_SetWindowSize(window, 200, 300);
        if (frame == 25) {
            widthAfterResize = GetWorld().System<Display>().PixelWidth();
            heightAfterResize = GetWorld().System<Display>().PixelHeight();
        }
        if (frame == 30 || frame == 50) {
            SDL_Event key{};
            key.type = SDL_KEYDOWN;
            key.key.keysym.sym = SDLK_RETURN;
            // Alt travels in the event itself, because pushing an event does not change SDL's own
            // keyboard state.
            key.key.keysym.mod = KMOD_LALT;
            SDL_PushEvent(&key);
        }
        const Display& display = GetWorld().System<Display>();
        if (frame == 45) {
            // SDL's desktop fullscreen flag contains this bit, so the test holds for either kind
            // of fullscreen.
            fullscreenAfterFirst = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN;
            widthFullscreen = display.PixelWidth();
            heightFullscreen = display.PixelHeight();
        }
        if (frame == 65) {
            fullscreenAfterSecond = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN;
            widthBack = display.PixelWidth();
            heightBack = display.PixelHeight();
        }
    }
};

TEST_F(WindowRun, UnderX_AResizeReachesTheDisplaySize_AndAltEnterTogglesFullscreenBothWays) {
    test::TestWorld w;
    auto& script = w.Create("Script").AddComponent<ResizeAndToggle>();
    app::WindowRunOptions o;
    // Must stay above 65, the frame of the last reading.
    o.frames = 70;
    o.width = 120;
    o.height = 160;
    ASSERT_EQ(app::RunWindow(w.world(), o), 0);
    EXPECT_EQ(script.widthAfterResize, 200);
    EXPECT_EQ(script.heightAfterResize, 300);
    EXPECT_TRUE(script.fullscreenAfterFirst);
    EXPECT_FALSE(script.fullscreenAfterSecond);
    // No window manager runs on the private server, so nobody carries the fullscreen request
    // out and the window keeps its size: the game must go on drawing at that size.
    EXPECT_EQ(script.widthFullscreen, 200);
    EXPECT_EQ(script.heightFullscreen, 300);
    EXPECT_EQ(script.widthBack, 200);
    EXPECT_EQ(script.heightBack, 300);
}

// Escape leaves fullscreen; Ctrl+Q ends the loop as closing the window does.
class EscapeThenQuit : public Component {
public:
    int frame = 0;
    bool fullscreenAfterEscape = true;
    void OnUpdate() override {
        ++frame;
        SDL_Window* window = SDL_GL_GetCurrentWindow();
        SDL_Event key{};
        key.type = SDL_KEYDOWN;
        // Enters fullscreen through SDL directly, so the Escape check does not depend on the
        // Alt+Enter toggle.
        if (frame == 5) SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        if (frame == 10) {
            key.key.keysym.sym = SDLK_ESCAPE;
            SDL_PushEvent(&key);
        }
        if (frame == 15) fullscreenAfterEscape = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN;
        if (frame == 20) {
            key.key.keysym.sym = SDLK_q;
            key.key.keysym.mod = KMOD_LCTRL;
            SDL_PushEvent(&key);
        }
    }
};

TEST_F(WindowRun, UnderX_EscapeLeavesFullscreen_AndCtrlQQuits) {
    test::TestWorld w;
    auto& script = w.Create("Script").AddComponent<EscapeThenQuit>();
    app::WindowRunOptions o;
    // Only a ceiling: the quit queued in frame 20 has to end the run long before it.
    o.frames = 200;
    o.width = 120;
    o.height = 160;
    // Quitting by key counts as a normal end, so the return code is still 0.
    ASSERT_EQ(app::RunWindow(w.world(), o), 0);
    EXPECT_FALSE(script.fullscreenAfterEscape);
    EXPECT_EQ(script.frame, 20) << "the loop ends on the frame after Ctrl+Q";
}

} // namespace
