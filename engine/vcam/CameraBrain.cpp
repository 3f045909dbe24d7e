/*
 * Steps one camera: picks a shot from the system's list, blends position, rotation and field of
 * view towards it, and lays the shake on top. Each step first takes off the shake it added last
 * time, so the blend start read from the transform is the bare pose. The shake is added last and
 * remembered in appliedShake_ for the next step.
 */
#include "engine/vcam/CameraBrain.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/vcam/CameraSystem.h"
#include "engine/data/Reflect.h"

namespace hs {

void CameraBrain::OnCreate() { GetWorld().System<CameraSystem>(); }
void CameraBrain::OnEnable() { GetWorld().System<CameraSystem>().Brains().Add(this); }
void CameraBrain::OnDisable() {
    if (auto* sys = GetWorld().FindSystem<CameraSystem>()) sys->Brains().Remove(this);
}

void CameraBrain::Step(float dt, float time) {
    Transform& t = GetTransform();
    // Take back last frame's shake first so that shaking never drifts the camera.
    t.SetPosition(t.Position() - appliedShake_);
    appliedShake_ = {};

    VirtualCamera* best = nullptr;
    if (auto* system = GetWorld().FindSystem<CameraSystem>())
        for (VirtualCamera* v : system->Shots().Items()) {
            if (!v->IsActiveAndEnabled()) continue;
            if (!best || v->priority > best->priority || (v->priority == best->priority && v->LiveSince() > best->LiveSince()))
                best = v;
        }
    Camera* cam = GetComponent<Camera>();
    // A change of shot in mid-blend starts again from the pose the camera has now, not from the
    // old shot, so the picture does not jump.
    if (best != live_.Get()) {
        blendFromPos_ = t.Position();
        blendFromRot_ = t.Rotation();
        blendFromFov_ = cam ? cam->fieldOfView : 60.0f;
        blendFromSet_ = live_.IsSet() || best != nullptr;
        blendElapsed_ = 0;
        live_ = best;
    }
    if (best) {
        blendElapsed_ += dt;
        float blend = BlendTimeInto(*best);
        // A blend time of 0 gives 1 at once, a cut. After the blend the factor stays 1 and the
        // camera keeps tracking a moving shot.
        float k = blend > 0 ? std::min(1.0f, blendElapsed_ / blend) : 1.0f;
        // A quarter of the way in time, 0.25, becomes 0.0625 * 2.5 = 0.156 of the way in space.
        k = k * k * (3 - 2 * k);  // ease in and out
        t.SetPosition(Vec3::Lerp(blendFromPos_, best->ShotPosition(), k));
        t.SetRotation(Quat::Slerp(blendFromRot_, best->ShotRotation(), k));
        if (cam) cam->fieldOfView = blendFromFov_ + (FitFieldOfView(best->fieldOfView, cam->Aspect()) - blendFromFov_) * k;
    }
    if (auto* sys = GetWorld().FindSystem<CameraSystem>()) {
        appliedShake_ = sys->ShakeAt(time);
        t.SetPosition(t.Position() + appliedShake_);
    }
}

float CameraBrain::BlendTimeInto(const VirtualCamera& shot) const { return shot.blendTime >= 0 ? shot.blendTime : blendTime; }

// Converts the vertical view to a horizontal one through the aspect, limits that and converts
// back. At aspect 0.5 a view of 60 spans about 32.2 degrees across; a minimum of 40 raises it to
// about 72.1. The maximum is applied last, so it wins if the two limits contradict each other.
float CameraBrain::FitFieldOfView(float fov, float aspect) const {
    if (!(minHorizontalFieldOfView > 0) && !(maxHorizontalFieldOfView > 0)) return fov;
    if (!(aspect > 0) || !std::isfinite(aspect)) return fov;
    constexpr float kRad = 3.14159265358979f / 180.0f;
    auto horizontal = [&](float v) { return 2 * std::atan(std::tan(v * 0.5f * kRad) * aspect) / kRad; };
    auto vertical = [&](float h) { return 2 * std::atan(std::tan(h * 0.5f * kRad) / aspect) / kRad; };
    if (minHorizontalFieldOfView > 0 && horizontal(fov) < minHorizontalFieldOfView) fov = vertical(minHorizontalFieldOfView);
    if (maxHorizontalFieldOfView > 0 && horizontal(fov) > maxHorizontalFieldOfView) fov = vertical(maxHorizontalFieldOfView);
    return std::clamp(fov, 1.0f, 179.0f);
}

HS_COMPONENT(CameraBrain) {
    type.Field("blendTime", &CameraBrain::blendTime);
    type.Field("minHorizontalFieldOfView", &CameraBrain::minHorizontalFieldOfView);
    type.Field("maxHorizontalFieldOfView", &CameraBrain::maxHorizontalFieldOfView);
}

} // namespace hs
