/*
 * Registers the shot with the camera system while it is enabled and computes its pose on request,
 * so moving targets are read afresh at each call.
 */
#include "engine/vcam/VirtualCamera.h"

#include "engine/core/World.h"
#include "engine/vcam/CameraSystem.h"

#include "engine/data/Reflect.h"

namespace hs {

namespace {
// Raised before use, so the first shot enabled gets 1 and each later one ranks higher in a tie.
uint64_t g_liveCounter = 0;
}

void VirtualCamera::OnEnable() {
    liveSince_ = ++g_liveCounter;
    GetWorld().System<CameraSystem>().Shots().Add(this);
}
void VirtualCamera::OnDisable() {
    if (auto* sys = GetWorld().FindSystem<CameraSystem>()) sys->Shots().Remove(this);
}

Vec3 VirtualCamera::ShotPosition() const {
    if (Transform* f = follow.Get()) return f->Position() + followOffset;
    return GetTransform().Position();
}

Quat VirtualCamera::ShotRotation() const {
    if (Transform* t = lookAt.Get()) {
        Vec3 d = t->Position() - ShotPosition();
        // Closer than 0.0001 units there is no usable direction, so the shot keeps its own
        // rotation.
        if (d.SqrLength() > 1e-8f) return Quat::LookRotation(d.Normalized());
    }
    return GetTransform().Rotation();
}

HS_COMPONENT(VirtualCamera) {
    type.Field("priority", &VirtualCamera::priority);
    type.Field("follow", &VirtualCamera::follow);
    type.Field("lookAt", &VirtualCamera::lookAt);
    type.Field("followOffset", &VirtualCamera::followOffset);
    type.Field("fieldOfView", &VirtualCamera::fieldOfView);
    type.Field("blendTime", &VirtualCamera::blendTime);
}

} // namespace hs
