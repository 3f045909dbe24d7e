#include "engine/core/Input.h"

#include <algorithm>

namespace hs {

void Input::QueueKey(Key key, bool down) { keyQueue_.push_back({key, down}); }
void Input::QueuePointer(const PointerEvent& e) { pointerQueue_.push_back(e); }

void Input::BeginFrame() {
    std::fill(std::begin(wentDown_), std::end(wentDown_), false);
    std::fill(std::begin(wentUp_), std::end(wentUp_), false);
    for (const KeyEvent& e : keyQueue_) {
        size_t i = Index(e.key);
        if (e.down && !held_[i]) wentDown_[i] = true;
        if (!e.down && held_[i]) wentUp_[i] = true;
        held_[i] = e.down;
    }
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
