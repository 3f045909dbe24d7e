#pragma once
// Pushes every rigid body near a point away with an explosion force of random strength, and
// shakes the camera when its object carries an impulse source. It owns nothing; the bodies
// and the impulse source belong to the scene.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Vector.h"

namespace hs {

class FXExplosion : public Component {
public:
    uint32_t layerMask = 0xffffffffu;
    bool explodeOnStart = false;
    Vec3 offset;                 // the centre, in this object's local space
    float radius = 5.0f;         // of the search and of the force's fall-off
    Vec2 forceRange{500, 1000};  // x the weakest, y the strongest
    float upward = 1.0f;

    // One blast: a body is pushed once for each of its colliders inside the sphere.
    void Explode();

    void OnStart() override;
};

} // namespace hs
