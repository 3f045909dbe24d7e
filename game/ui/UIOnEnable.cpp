#include "game/ui/UIOnEnable.h"

#include "engine/core/World.h"
#include "engine/data/Reflect.h"

namespace hs {

void UIOnEnable::OnEnable() {
    GetWorld().AfterActivation(*this, [](Component& c) {
        // Hidden again by the same activation: no entrance.
        if (c.IsActiveAndEnabled()) static_cast<UIOnEnable&>(c).onEnable.Invoke();
    });
}

HS_COMPONENT(UIOnEnable) {
    type.Field("onEnable", &UIOnEnable::onEnable);
}

} // namespace hs
