#pragma once
// A button that flips an on/off state on every pointer down (or press of its stand-in key) and
// reports each new state through its On and Off events. Code may hand it a function that
// supplies its state whenever it is enabled. Owned by its scene like any button.
#include <functional>

#include "game/ui/UIButton.h"

namespace hs {

class UIButtonSwitch : public UIButton {
public:
    using StartValueDelegate = std::function<bool()>;

    // Set by code, never by the data.
    StartValueDelegate StartValue;
    EditorEvent On;
    EditorEvent Off;

    bool State() const { return state; }
    // Reports the value even when it is the one the switch already has.
    void SetState(bool value);

    void OnPointerDown(const PointerEventData& data) override;
    void OnEnable() override;
    void OnStart() override;

private:
    void ApplyStartValue();
    bool state = false;
};

} // namespace hs
