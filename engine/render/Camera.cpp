/*
 * Turns the owner's transform and the lens fields into view and projection matrices, and maps
 * points between world, viewport and pixels. The pixel versions only scale the viewport ones by
 * the Display's size, and both ray methods end in ViewportToWorldPoint. Size and aspect come from
 * the world's Display, or from its default constants when the world has none. Enabling and
 * disabling keep RenderLists current, which is where Main searches.
 */
#include "engine/render/Camera.h"

#include <cmath>
#include <numbers>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/platform/Display.h"
#include "engine/data/Reflect.h"
#include "engine/render/RenderLists.h"

namespace hs {

float Camera::Aspect() const {
    const Display* d = GetWorld().FindSystem<Display>();
    return d ? d->Aspect() : static_cast<float>(Display::kDefaultWidth) / Display::kDefaultHeight;
}

int Camera::PixelWidth() const {
    const Display* d = GetWorld().FindSystem<Display>();
    return d ? d->PixelWidth() : Display::kDefaultWidth;
}

int Camera::PixelHeight() const {
    const Display* d = GetWorld().FindSystem<Display>();
    return d ? d->PixelHeight() : Display::kDefaultHeight;
}

Mat4 Camera::ViewMatrix() const {
    const Transform& t = GetTransform();
    // Scale never belongs in a view: a camera under a scaled parent still sees undistorted.
    return Mat4::TRS(t.Position(), t.Rotation(), Vec3::One()).Inverse();
}

Mat4 Camera::ProjectionMatrix() const { return ProjectionMatrix(Aspect()); }

Mat4 Camera::ProjectionMatrix(float aspect) const {
    // Near and far of 0 become 0.0001 and 0.0011, which leaves the projection a depth range to
    // divide by.
    float n = nearClip > 1e-4f ? nearClip : 1e-4f;
    float f = farClip > n + 1e-3f ? farClip : n + 1e-3f;
    // At 180 degrees the tangent of the half angle has no finite value, and at 0 the view has no
    // extent.
    float fov = fieldOfView < 1.0f ? 1.0f : (fieldOfView > 179.0f ? 179.0f : fieldOfView);
    return Mat4::Perspective(fov, aspect > 0 ? aspect : 1.0f, n, f);
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
    Vec3 view = ViewMatrix().TransformPoint(world);
    Vec4 clip = ProjectionMatrix() * Vec4{view.x, view.y, view.z, 1};
    // A point level with the camera has a w of zero. Holding w at least 1e-6 from zero, with its
    // sign kept, gives a huge result instead of a division by zero.
    float w = std::fabs(clip.w) < 1e-6f ? (clip.w < 0 ? -1e-6f : 1e-6f) : clip.w;
    return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, view.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    Vec3 v = WorldToViewportPoint(world);
    return {v.x * PixelWidth(), v.y * PixelHeight(), v.z};
}

// Dividing by 360 instead of 180 gives half the field of view in radians. With 60 degrees and z =
// 10, halfH is 5.77, so viewport y = 1 lands 5.77 above the camera's axis and y = 0.5 on it.
Vec3 Camera::ViewportToWorldPoint(Vec3 viewport) const {
    // On the plane at distance z in front of the camera, through the frustum's cross-section.
    float halfH = std::tan(fieldOfView * std::numbers::pi_v<float> / 360.0f) * viewport.z;
    float halfW = halfH * Aspect();
    Vec3 local{(viewport.x * 2 - 1) * halfW, (viewport.y * 2 - 1) * halfH, viewport.z};
    const Transform& t = GetTransform();
    return t.Position() + t.Rotation() * local;
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    return ViewportToWorldPoint({screen.x / PixelWidth(), screen.y / PixelHeight(), screen.z});
}

Ray Camera::ViewportPointToRay(Vec2 viewport) const {
    Vec3 origin = GetTransform().Position();
    Vec3 far = ViewportToWorldPoint({viewport.x, viewport.y, 1.0f});
    return {origin, (far - origin).Normalized()};
}

Ray Camera::ScreenPointToRay(Vec2 screen) const {
    return ViewportPointToRay({screen.x / PixelWidth(), screen.y / PixelHeight()});
}

// A tagged camera wins wherever it stands in the list, so the loop can't stop at the first one.
// Null when no camera is live.
Camera* Camera::Main(const World& world) {
    Camera* first = nullptr;
    for (Camera* c : RenderLists::Live<Camera>(world)) {
        if (c->Owner().CompareTag("MainCamera")) return c;
        if (!first) first = c;
    }
    return first;
}

HS_ENUM(CameraClear) {
    type.Value("Color", CameraClear::Color);
    type.Value("Depth", CameraClear::Depth);
    type.Value("Nothing", CameraClear::Nothing);
}

HS_COMPONENT(Camera) {
    type.Field("fieldOfView", &Camera::fieldOfView);
    type.Field("nearClip", &Camera::nearClip);
    type.Field("farClip", &Camera::farClip);
    type.Field("backgroundColor", &Camera::backgroundColor);
    type.Field("clearFlags", &Camera::clearFlags);
    type.Field("depth", &Camera::depth);
}

void Camera::OnEnable() { RenderLists::Joined(*this); }
void Camera::OnDisable() { RenderLists::Left(*this); }

} // namespace hs
