/*
 * Exposes the capsule's fields to reflection and packs them into a spec, unscaled.
 */
#include "engine/physics/CapsuleCollider.h"

#include "engine/data/Reflect.h"
namespace hs {

HS_COMPONENT(CapsuleCollider) {
    type.Base<Collider>();
    type.Field("center", &CapsuleCollider::center);
    type.Field("radius", &CapsuleCollider::radius);
    type.Field("height", &CapsuleCollider::height);
    type.Field("direction", &CapsuleCollider::direction);
}

ColliderSpec CapsuleCollider::Spec() const {
    // An axis outside 0..2 falls back to y, since WorldBounds indexes an array with it.
    int axis = direction < 0 || direction > 2 ? 1 : direction;
    return {ColliderShape::Capsule, center, {radius, height, 0}, axis};
}

} // namespace hs
