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
    // World X whatever the vehicle's own heading unless the level asks for its forward; scaled
    // time, so it stands still at scale 0.
    if (!isEscape) return;
    Transform& t = GetTransform();
    t.Translate((alongForward ? t.Forward() : Vec3{1, 0, 0}) * (speed * GetTime().deltaTime));
}

HS_COMPONENT(VehicleManager) {
    type.Field("speed", &VehicleManager::speed);
    type.Field("alongForward", &VehicleManager::alongForward);
}

} // namespace hs
