#pragma once
// Turns SDL events into the world's input and window state. Taps come out exactly once each:
// SDL synthesises mouse events from touches (which == SDL_TOUCH_MOUSEID) and touches from the
// mouse (touchId == SDL_MOUSE_TOUCHID); both synthesised kinds are dropped, so a finger and a
// mouse each give one down/up pair. Positions are drawable pixels with the origin at the
// bottom left. Showing and hiding (minimise/restore, hide/show) reach the Display, which
// calls its visibility listeners once per change.
#include <SDL.h>

#include <cstdint>
#include <map>

#include "engine/core/Input.h"

namespace hs {

class Display;
class World;

class EventTranslator {
public:
    explicit EventTranslator(World& world);

    // The window's size in screen units and its drawable in pixels.
    void SetSizes(int windowWidth, int windowHeight, int pixelWidth, int pixelHeight);
    void Handle(const SDL_Event& e);

    // The window was closed or Ctrl+Q pressed.
    bool QuitRequested() const { return quit_; }
    // Alt+Enter since the last call.
    bool TakeFullscreenToggle() { bool r = toggleFullscreen_; toggleFullscreen_ = false; return r; }
    // Escape since the last call: it leaves fullscreen (the key reaches the game as well).
    bool TakeLeaveFullscreen() { bool r = leaveFullscreen_; leaveFullscreen_ = false; return r; }
    // The window became visible again since the last call.
    bool TakeResumed() { bool r = resumed_; resumed_ = false; return r; }
    // The window's size changed since the last call.
    bool TakeResized() { bool r = resized_; resized_ = false; return r; }

    static Key MapKey(SDL_Keycode k);

private:
    Vec2 FromWindow(float x, float y) const;
    Vec2 FromNormalised(float x, float y) const;
    void SetVisible(bool visible);
    int FingerPointer(SDL_FingerID finger, bool create);

    World& world_;
    Display& display_;
    std::map<SDL_FingerID, int> fingers_;
    int windowWidth_, windowHeight_, pixelWidth_, pixelHeight_;
    bool quit_ = false;
    bool toggleFullscreen_ = false;
    bool leaveFullscreen_ = false;
    bool resumed_ = false;
    bool resized_ = false;
    bool mouseDown_ = false;
};

} // namespace hs
