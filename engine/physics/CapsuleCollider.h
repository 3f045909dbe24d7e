#pragma once
// A capsule volume around `center`: `height` end to end (caps included, never less than the
// diameter) along local axis `direction` (0 = x, 1 = y, 2 = z).
#include "engine/physics/Collider.h"

namespace hs {

class CapsuleCollider : public Collider {
public:
    Vec3 center;
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;

    ColliderSpec Spec() const override;
};

} // namespace hs
