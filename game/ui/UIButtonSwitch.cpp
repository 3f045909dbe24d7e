#include "game/ui/UIButtonSwitch.h"

#include "engine/data/Reflect.h"

namespace hs {

void UIButtonSwitch::SetState(bool value) {
    state = value;
    if (state) On.Invoke();
    // Read again: an On listener may have switched it off, and then Off is reported here too.
    if (!state) Off.Invoke();
}

void UIButtonSwitch::OnPointerDown(const PointerEventData& data) {
    UIButton::OnPointerDown(data);
    SetState(!state);
}

void UIButtonSwitch::ApplyStartValue() {
    if (StartValue) SetState(StartValue());
}

void UIButtonSwitch::OnEnable() { ApplyStartValue(); }

void UIButtonSwitch::OnStart() { ApplyStartValue(); }

HS_COMPONENT(UIButtonSwitch) {
    type.Base<UIButton>();
    type.Field("On", &UIButtonSwitch::On);
    type.Field("Off", &UIButtonSwitch::Off);
    type.Method("SetState", &UIButtonSwitch::SetState);
}

} // namespace hs
