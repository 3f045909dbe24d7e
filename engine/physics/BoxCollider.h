#pragma once
// A box volume: `size` edge lengths around `center`, both in the object's local space.
#include "engine/physics/Collider.h"

namespace hs {

class BoxCollider : public Collider {
public:
    Vec3 center;
    Vec3 size = Vec3::One();

    ColliderSpec Spec() const override;
};

} // namespace hs
