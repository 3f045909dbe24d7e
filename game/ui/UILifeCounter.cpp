/*
 * Writes a number to a label and restarts the icon's scale tween when that number falls.
 */
#include "game/ui/UILifeCounter.h"

#include <string>

#include "engine/data/Reflect.h"
#include "engine/ui/TextLabel.h"
#include "game/tween/TweenScale.h"

namespace hs {

void UILifeCounter::SetCount(int n) {
    // Must run before count is overwritten: 3 to 2 pulses, 2 to 3 only rewrites the label.
    if (n < count)
        if (TweenScale* t = icon.Get()) {
            t->ForceSetState(false);
            t->In();
        }
    count = n;
    if (TextLabel* label = text.Get()) label->SetText(std::to_string(n));
}

HS_COMPONENT(UILifeCounter) {
    type.Field("text", &UILifeCounter::text);
    type.Field("icon", &UILifeCounter::icon);
    type.Method("SetCount", &UILifeCounter::SetCount);
}

} // namespace hs
