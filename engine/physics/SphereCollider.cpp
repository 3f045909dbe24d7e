#include "engine/physics/SphereCollider.h"

namespace hs {

ColliderSpec SphereCollider::Spec() const { return {ColliderShape::Sphere, center, {radius, 0, 0}, 1}; }

} // namespace hs
