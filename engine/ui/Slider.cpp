/*
 * Turns presses and drags into a constrained value and moves the anchors of the fill and handle to
 * match. Pointer events pass through SetFromPointer and SetNormalizedValue to SetValue, which
 * stores, shows and then notifies. Reads constrain again, since the public fields can change
 * without a setter.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/data/Reflect.h"
#include "engine/ui/CanvasGroup.h"

namespace hs {

float Slider::Constrain(float v) const {
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    if (std::isnan(v)) v = lo;
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::clamp(std::round(v), std::ceil(lo), std::floor(hi));
    return v;
}

void Slider::SetValue(float v) {
    float c = Constrain(v);
    bool changed = c != value;
    value = c;
    UpdateVisuals();
    // Called last, so the callback finds the value and the visuals already updated.
    if (changed && onValueChanged) onValueChanged(c);
}

float Slider::NormalizedValue() const {
    float span = maxValue - minValue;
    if (span == 0) return 0;
    // The signed span also serves a reversed range: from 10 to 0, a value of 8 gives -2 / -10 =
    // 0.2.
    return std::clamp((Value() - minValue) / span, 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float t) { SetValue(minValue + (maxValue - minValue) * t); }

void Slider::OnEnable() {
    value = Constrain(value);
    UpdateVisuals();
}

bool Slider::IsInteractable() const { return interactable && CanvasGroup::EffectiveInteractable(Owner()); }

void Slider::UpdateVisuals() {
    float t = NormalizedValue();
    if (UIRect* fill = fillRect.Get()) fill->SetAnchors({0, fill->anchorMin.y}, {t, fill->anchorMax.y});
    if (UIRect* handle = handleRect.Get()) handle->SetAnchors({t, handle->anchorMin.y}, {t, handle->anchorMax.y});
}

void Slider::SetFromPointer(Vec2 screen) {
    // The fill's parent is the track the value runs along; without one the slider's own rect.
    UIRect* track = nullptr;
    if (UIRect* fill = fillRect.Get())
        if (Transform* p = fill->GetTransform().Parent()) track = p->Owner().GetComponent<UIRect>();
    if (!track) track = GetComponent<UIRect>();
    if (!track) return;
    Rect r = track->LocalRect();
    if (r.width <= 0) return;
    Vec2 local = track->ScreenPointToLocalPoint(screen);
    // Local x counts from the pivot, so r.x is taken off first: on a track 200 wide with a centred
    // pivot, 50 gives (50 + 100) / 200 = 0.75.
    SetNormalizedValue(std::clamp((local.x - r.x) / r.width, 0.0f, 1.0f));
}

void Slider::OnPointerDown(const PointerEventData& e) {
    if (IsInteractable()) SetFromPointer(e.position);
}

void Slider::OnDrag(const PointerEventData& e) {
    if (IsInteractable()) SetFromPointer(e.position);
}

HS_COMPONENT(Slider) {
    type.Field("minValue", &Slider::minValue);
    type.Field("maxValue", &Slider::maxValue);
    type.Field("value", &Slider::value);
    type.Field("wholeNumbers", &Slider::wholeNumbers);
    type.Field("interactable", &Slider::interactable);
    type.Field("fillRect", &Slider::fillRect);
    type.Field("handleRect", &Slider::handleRect);
    type.Method("SetValue", &Slider::SetValue);
}

} // namespace hs
