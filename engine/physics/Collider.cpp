/*
 * Signs colliders in and out of the physics world and computes the world-space box around a
 * volume. WorldBounds takes the subclass's Spec, scales it to half extents and fits an
 * axis-aligned box around the rotated result. It reads the Transform directly, so it needs neither
 * registration nor a step.
 */
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/data/Reflect.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

namespace hs {

HS_COMPONENT_BASE(Collider) { type.Field("isTrigger", &Collider::isTrigger); }

RigidBody* Collider::AttachedRigidBody() const { return GetComponentInParent<RigidBody>(); }

void Collider::OnEnable() { GetWorld().System<PhysicsWorld>().AddCollider(*this); }

void Collider::OnDisable() {
    if (auto* p = GetWorld().FindSystem<PhysicsWorld>()) p->RemoveCollider(*this);
}

Bounds Collider::WorldBounds() const {
    ColliderSpec s = Spec();
    const Transform& t = GetTransform();
    Vec3 scale = t.LossyScale();
    Vec3 abs{std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)};
    Vec3 half;
    switch (s.shape) {
    case ColliderShape::Box: half = Vec3::Scale(s.dims, abs) * 0.5f; break;
    case ColliderShape::Sphere: {
        float r = std::fabs(s.dims.x) * std::max({abs.x, abs.y, abs.z});
        half = {r, r, r};
        break;
    }
    case ColliderShape::Capsule: {
        float along[3] = {abs.x, abs.y, abs.z};
        float across = 0;
        for (int i = 0; i < 3; ++i)
            if (i != s.axis) across = std::max(across, along[i]);
        float r = std::fabs(s.dims.x) * across;
        // Half the height, but never below the radius. With scale (1, 2, 3), axis y, radius 0.5
        // and height 2, r is 1.5 and h is 2.
        float h = std::max(r, std::fabs(s.dims.y) * along[s.axis] * 0.5f);
        half = {r, r, r};
        (s.axis == 0 ? half.x : s.axis == 2 ? half.z : half.y) = h;
        break;
    }
    }
    half = {std::fabs(half.x), std::fabs(half.y), std::fabs(half.z)};
    Quat q = t.Rotation();
    // The signed scale is used here, so a mirrored object mirrors its centre offset too.
    Vec3 center = t.Position() + q * Vec3::Scale(s.center, scale);
    // Extent of the rotated box along each world axis.
    Vec3 ax = q * Vec3{half.x, 0, 0}, ay = q * Vec3{0, half.y, 0}, az = q * Vec3{0, 0, half.z};
    Vec3 e{std::fabs(ax.x) + std::fabs(ay.x) + std::fabs(az.x), std::fabs(ax.y) + std::fabs(ay.y) + std::fabs(az.y),
           std::fabs(ax.z) + std::fabs(ay.z) + std::fabs(az.z)};
    // Turning a sphere changes nothing, while the sum above would enlarge its box.
    if (s.shape == ColliderShape::Sphere) e = half;
    return {center - e, center + e};
}

} // namespace hs
