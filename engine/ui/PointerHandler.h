#pragma once
// Implemented by components that react to the UI event system's pointer and navigation
// events (derive from Component and from this). Every method has an empty default; an event
// whose method is not overridden goes on to the nearest parent that handles it.
#include "engine/ui/PointerEventData.h"

namespace hs {

class UIEventSystem;

class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual void OnPointerEnter(const PointerEventData&) { unhandled_ = true; }
    virtual void OnPointerExit(const PointerEventData&) { unhandled_ = true; }
    virtual void OnPointerDown(const PointerEventData&) { unhandled_ = true; }
    virtual void OnPointerUp(const PointerEventData&) { unhandled_ = true; }
    virtual void OnPointerClick(const PointerEventData&) { unhandled_ = true; }
    // The pointer moved while pressed on this element.
    virtual void OnDrag(const PointerEventData&) { unhandled_ = true; }
    // A navigation move while this element is selected.
    virtual void OnMove(const MoveEventData&) { unhandled_ = true; }

private:
    friend class UIEventSystem;
    // Set by the defaults, so the event system learns that a handler left an event alone.
    bool unhandled_ = false;
};

} // namespace hs
