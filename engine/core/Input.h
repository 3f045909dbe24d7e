#pragma once
// Key and pointer state for one frame. Platform code queues raw events at any time; the world
// applies them at the start of the frame, so "went down this frame" is stable for every hook.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Vector.h"

namespace hs {

enum class Key : uint16_t {
    Unknown = 0, Space, R, Return, Escape, Tab, Backspace, Up, Down, Left, Right,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, S, T, U, V, W, X, Y, Z,
    Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
    LeftShift, RightShift, LeftAlt, RightAlt, LeftCtrl, RightCtrl, F1, F11, F12,
    Count
};

// A pointer press or release in window pixels, origin at the bottom left.
struct PointerEvent {
    enum class Kind : uint8_t { Down, Up, Move };
    Kind kind = Kind::Move;
    Vec2 position;
    int pointerId = 0;
};

// Stable names for keys ("Space", "R", "Num1"), used by recorded input files.
const char* KeyName(Key key);
// Key::Unknown for a name no key has.
Key KeyFromName(std::string_view name);

struct KeyEvent {
    Key key = Key::Unknown;
    bool down = false;
};

class Input {
public:
    void QueueKey(Key key, bool down);
    void QueuePointer(const PointerEvent& e);
    // Moves queued events into this frame's state.
    void BeginFrame();

    bool GetKey(Key k) const { return held_[Index(k)]; }
    bool GetKeyDown(Key k) const { return wentDown_[Index(k)]; }
    bool GetKeyUp(Key k) const { return wentUp_[Index(k)]; }

    // The raw events applied at the start of this frame, in arrival order.
    const std::vector<KeyEvent>& KeyEvents() const { return keyFrame_; }
    const std::vector<PointerEvent>& PointerEvents() const { return pointerFrame_; }
    // Drops events queued for the next frame (a replay replaces live input).
    void ClearQueued() {
        keyQueue_.clear();
        pointerQueue_.clear();
    }
    Vec2 PointerPosition() const { return pointerPos_; }
    bool PointerHeld() const { return pointerHeld_; }
    // A platform a player first meets by touch (a phone's browser) says so once at start-up, so
    // that the first prompts ask for a tap before any input came.
    void SetTouchFirst(bool touchFirst) { touchFirst_ = touchFirst; }
    bool TouchFirst() const { return touchFirst_; }
    // Pointer ids above 0 are fingers on a touch screen; 0 is the mouse.
    static bool IsTouch(const PointerEvent& e) { return e.pointerId > 0; }

private:
    static size_t Index(Key k) { return static_cast<size_t>(k) < kCount ? static_cast<size_t>(k) : 0; }
    static constexpr size_t kCount = static_cast<size_t>(Key::Count);
    std::vector<KeyEvent> keyQueue_, keyFrame_;
    std::vector<PointerEvent> pointerQueue_, pointerFrame_;
    bool held_[kCount] = {};
    bool wentDown_[kCount] = {};
    bool wentUp_[kCount] = {};
    Vec2 pointerPos_;
    bool pointerHeld_ = false;
    bool touchFirst_ = false;
};

} // namespace hs
