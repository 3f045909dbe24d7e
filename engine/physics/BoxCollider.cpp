#include "engine/physics/BoxCollider.h"

namespace hs {

ColliderSpec BoxCollider::Spec() const { return {ColliderShape::Box, center, size, 1}; }

} // namespace hs
