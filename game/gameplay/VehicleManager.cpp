#include "game/gameplay/VehicleManager.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/data/Reflect.h"
#include "game/core/EventCenter.h"

namespace hs {

void VehicleManager::OnCreate() {
    EventCenter::AddListener(EventDefine::Escape, CallBack<>::Connect<&VehicleManager::PlayerEscape>(this));
}

void VehicleManager::OnDestroy() {
    EventCenter::RemoveListener(EventDefine::Escape, CallBack<>::Connect<&VehicleManager::PlayerEscape>(this));
}

void VehicleManager::PlayerEscape() { isEscape = true; }

void VehicleManager::OnUpdate() {
    // World X whatever the vehicle's own heading; scaled time, so it stands still at scale 0.
    if (isEscape) GetTransform().Translate(Vec3{1, 0, 0} * (speed * GetTime().deltaTime));
}

HS_COMPONENT(VehicleManager) {
    type.Field("speed", &VehicleManager::speed);
}

} // namespace hs
