/*
 * Passes haptic patterns on to the world's haptics record, which creation fetches ahead of the
 * first Trigger.
 */
#include "game/core/HapticManager.h"

#include "engine/core/World.h"
#include "engine/data/Reflect.h"
#include "game/core/ServiceInstance.h"
#include "engine/services/Haptics.h"

namespace hs {

Ref<HapticManager> HapticManager::instance;

HapticManager& HapticManager::Instance(World& world) {
    return ServiceInstance<HapticManager>(world, instance, "SYS Haptic Manager");
}

void HapticManager::OnCreate() { Haptics::Of(GetWorld()); }

void HapticManager::Trigger(HapticTypes type) {
    // A pattern requested while disabled is dropped, not queued, so enabling the component later
    // plays nothing belated.
    if (!Enabled()) return;
    Haptics::Of(GetWorld()).Play(type, false, false, nullptr, -1);
}

HS_COMPONENT(HapticManager) {}

} // namespace hs
