/*
 * Exposes the box's fields to reflection and hands its unscaled volume to the shared collider
 * code.
 */
#include "engine/physics/BoxCollider.h"

#include "engine/data/Reflect.h"
namespace hs {

HS_COMPONENT(BoxCollider) {
    type.Base<Collider>();
    type.Field("center", &BoxCollider::center);
    type.Field("size", &BoxCollider::size);
}

ColliderSpec BoxCollider::Spec() const { return {ColliderShape::Box, center, size, 1}; }

} // namespace hs
