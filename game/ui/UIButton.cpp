#include "game/ui/UIButton.h"

#include <string>

#include "engine/core/World.h"
#include "engine/data/Reflect.h"
#include "game/core/HapticManager.h"

namespace hs {

bool FieldCodec<Key>::Read(const Json& j, Key& out, ReadContext& ctx) {
    if (!j.is_string()) {
        ctx.Fail("expected a key name such as \"Space\" or \"None\"");
        return false;
    }
    const std::string& name = j.get_ref<const std::string&>();
    if (name == "None" || name == "Unknown") {
        out = Key::Unknown;
        return true;
    }
    Key k = KeyFromName(name);
    if (k == Key::Unknown) {
        ctx.Fail("unknown key '" + name + "'");
        return false;
    }
    out = k;
    return true;
}

Json FieldCodec<Key>::Write(const Key& v, WriteContext&) {
    return JsonText(v == Key::Unknown ? "None" : KeyName(v));
}

void UIButton::OnPointerEnter(const PointerEventData&) { PointerEnter.Invoke(); }

void UIButton::OnPointerExit(const PointerEventData&) { PointerExit.Invoke(); }

void UIButton::OnPointerDown(const PointerEventData&) {
    // Requested whatever the pattern: the haptics service decides what "none" does.
    HapticManager::Instance(GetWorld()).Trigger(hapticType);
    if (audioClick) audioClick->Play(GetWorld());
    PointerDown.Invoke();
}

void UIButton::OnPointerUp(const PointerEventData&) { PointerUp.Invoke(); }

void UIButton::OnPointerClick(const PointerEventData& data) {
    PointerClick.Invoke();
    if (data.clickCount == 2) PointerClickDouble.Invoke();
}

void UIButton::OnMove(const MoveEventData&) { PointerMove.Invoke(); }

void UIButton::OnUpdate() {
    if (altKey == Key::Unknown) return;
    const Input& input = GetWorld().GetInput();
    // A key carries no pointer; down before up, so a press and release in one frame reads as
    // one whole tap. Through the virtual calls, so a switch toggles on its key as on a touch.
    static const PointerEventData kNoPointer{};
    if (input.GetKeyDown(altKey)) OnPointerDown(kNoPointer);
    if (input.GetKeyUp(altKey)) OnPointerUp(kNoPointer);
}

HS_COMPONENT(UIButton) {
    type.Field("PointerEnter", &UIButton::PointerEnter);
    type.Field("PointerExit", &UIButton::PointerExit);
    type.Field("PointerDown", &UIButton::PointerDown);
    type.Field("PointerUp", &UIButton::PointerUp);
    type.Field("PointerClick", &UIButton::PointerClick);
    type.Field("PointerClickDouble", &UIButton::PointerClickDouble);
    type.Field("PointerMove", &UIButton::PointerMove);
    type.Field("audioClick", &UIButton::audioClick);
    type.Field("hapticType", &UIButton::hapticType);
    type.Field("altKey", &UIButton::altKey);
}

} // namespace hs
