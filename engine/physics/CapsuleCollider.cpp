#include "engine/physics/CapsuleCollider.h"

namespace hs {

ColliderSpec CapsuleCollider::Spec() const {
    int axis = direction < 0 || direction > 2 ? 1 : direction;
    return {ColliderShape::Capsule, center, {radius, height, 0}, axis};
}

} // namespace hs
