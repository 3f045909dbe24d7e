#pragma once
// Shows a value between 0 and 1 on the slider of its scene object. The value kept is clamped;
// the slider is handed the value as written and limits it to its own range. The slider is the
// scene object's; this component only writes it.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace hs {

class Slider;

class UIHealthBar : public Component {
public:
    float Value() const { return value; }
    void SetValue(float v);

private:
    Ref<Slider> slider;
    float value = 0;
};

} // namespace hs
