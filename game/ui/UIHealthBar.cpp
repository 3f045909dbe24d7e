/*
 * Passes a value to the object's slider, which is looked up at the first SetValue and again while
 * the reference is empty.
 */
#include "game/ui/UIHealthBar.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/data/Reflect.h"
#include "engine/ui/Slider.h"

namespace hs {

void UIHealthBar::SetValue(float v) {
    value = std::clamp(v, 0.0f, 1.0f);
    if (!slider) slider = GetComponent<Slider>();
    if (Slider* s = slider.Get()) s->SetValue(v);
}

HS_COMPONENT(UIHealthBar) { type.Method("SetValue", &UIHealthBar::SetValue); }

} // namespace hs
