/*
 * Replays a ripple by resetting each bound tween and then playing it in; either may be unset.
 */
#include "game/ui/UIClickCircle.h"

#include "engine/data/Reflect.h"
#include "game/tween/TweenAlpha.h"
#include "game/tween/TweenScale.h"

namespace hs {

void UIClickCircle::Show() {
    if (tweenAlpha) {
        // Without this reset, In would start from the value written last.
        tweenAlpha->ForceSetState(false);
        tweenAlpha->In();
    }
    if (tweenScale) {
        tweenScale->ForceSetState(false);
        tweenScale->In();
    }
}

HS_COMPONENT(UIClickCircle) {
    type.Field("tweenAlpha", &UIClickCircle::tweenAlpha);
    type.Field("tweenScale", &UIClickCircle::tweenScale);
    type.Method("Show", &UIClickCircle::Show);
}

} // namespace hs
