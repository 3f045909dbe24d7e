/*
 * Forwards the component's enable hook to the event bound in the data.
 */
#include "game/ui/UIOnEnable.h"

#include "engine/data/Reflect.h"

namespace hs {

void UIOnEnable::OnEnable() { onEnable.Invoke(); }

HS_COMPONENT(UIOnEnable) {
    type.Field("onEnable", &UIOnEnable::onEnable);
}

} // namespace hs
