/*
 * Turns queued key and pointer events into per-frame state when BeginFrame runs. held_ carries
 * over between frames and is what presses and releases are judged against, while the two edge
 * arrays are rebuilt each time. Key names and their reverse lookup share one table indexed by enum
 * value.
 */
#include "engine/core/Input.h"

#include <algorithm>
#include <iterator>

namespace hs {
namespace {

// Order must follow Key exactly; the assert below checks only the count, so two swapped names
// would still compile.
constexpr const char* kKeyNames[] = {
    "Unknown", "Space", "R", "Return", "Escape", "Tab", "Backspace", "Up", "Down", "Left", "Right",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "S", "T", "U", "V", "W", "X", "Y", "Z",
    "Num0", "Num1", "Num2", "Num3", "Num4", "Num5", "Num6", "Num7", "Num8", "Num9",
    "LeftShift", "RightShift", "LeftAlt", "RightAlt", "LeftCtrl", "RightCtrl", "F1", "F11", "F12"};
static_assert(std::size(kKeyNames) == static_cast<size_t>(Key::Count), "one name per key");

} // namespace

const char* KeyName(Key key) {
    auto i = static_cast<size_t>(key);
    return i < std::size(kKeyNames) ? kKeyNames[i] : "Unknown";
}

Key KeyFromName(std::string_view name) {
    // Starts at 1 because entry 0 is the fallback itself.
    for (size_t i = 1; i < std::size(kKeyNames); ++i)
        if (name == kKeyNames[i]) return static_cast<Key>(i);
    return Key::Unknown;
}

void Input::QueueKey(Key key, bool down) { keyQueue_.push_back({key, down}); }
void Input::QueuePointer(const PointerEvent& e) { pointerQueue_.push_back(e); }

void Input::BeginFrame() {
    std::fill(std::begin(wentDown_), std::end(wentDown_), false);
    std::fill(std::begin(wentUp_), std::end(wentUp_), false);
    for (const KeyEvent& e : keyQueue_) {
        size_t i = Index(e.key);
        // held_ changes with each event, so a down and an up in one batch set both edges, while a
        // repeated down on a held key sets none.
        if (e.down && !held_[i]) wentDown_[i] = true;
        if (!e.down && held_[i]) wentUp_[i] = true;
        held_[i] = e.down;
    }
    keyFrame_.swap(keyQueue_);
    keyQueue_.clear();
    pointerFrame_.swap(pointerQueue_);
    pointerQueue_.clear();
    for (const PointerEvent& e : pointerFrame_) {
        pointerPos_ = e.position;
        if (e.kind == PointerEvent::Kind::Down) pointerHeld_ = true;
        if (e.kind == PointerEvent::Kind::Up) pointerHeld_ = false;
    }
}

} // namespace hs
