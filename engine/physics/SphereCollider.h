#pragma once
// A sphere volume of `radius` around `center` (local space); scaled by the largest axis scale.
#include "engine/physics/Collider.h"

namespace hs {

class SphereCollider : public Collider {
public:
    Vec3 center;
    float radius = 0.5f;

    ColliderSpec Spec() const override;
};

} // namespace hs
