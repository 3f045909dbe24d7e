#pragma once
// A value between a minimum and a maximum, shown by a fill rect whose right anchor follows
// the value. Pressing or dragging it sets the value from the pointer while it (and every
// canvas group above it) is interactable. The value is always kept inside the range.
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/UIRect.h"

namespace hs {

class Slider : public Component, public PointerHandler {
public:
    float minValue = 0;
    float maxValue = 1;
    float value = 0;  // read through Value(): writes go through SetValue
    bool wholeNumbers = false;
    bool interactable = true;
    Ref<UIRect> fillRect;
    Ref<UIRect> handleRect;
    // Called with the new value whenever it changes.
    std::function<void(float)> onValueChanged;

    float Value() const { return Constrain(value); }
    // Clamped to the range (and rounded with wholeNumbers), then shown.
    void SetValue(float v);
    // 0 at minValue, 1 at maxValue.
    float NormalizedValue() const;
    void SetNormalizedValue(float t);
    bool IsInteractable() const;

    void OnEnable() override;
    void OnPointerDown(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;

private:
    float Constrain(float v) const;
    void UpdateVisuals();
    void SetFromPointer(Vec2 screen);
};

} // namespace hs
