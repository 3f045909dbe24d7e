/*
 * Describes a sphere to the physics code, passing the radius as x of a vector whose y and z stay
 * zero.
 */
#include "engine/physics/SphereCollider.h"

#include "engine/data/Reflect.h"
namespace hs {

HS_COMPONENT(SphereCollider) {
    type.Base<Collider>();
    type.Field("center", &SphereCollider::center);
    type.Field("radius", &SphereCollider::radius);
}

ColliderSpec SphereCollider::Spec() const { return {ColliderShape::Sphere, center, {radius, 0, 0}, 1}; }

} // namespace hs
