#pragma once
// Makes the camera shake: each GenerateImpulse starts a decaying shake of `amplitude` world
// units for `duration` seconds that every camera brain of the world adds to its camera.
#include "engine/core/Component.h"
#include "engine/core/Vector.h"

namespace hs {

class ImpulseSource : public Component {
public:
    float amplitude = 0.3f;
    float duration = 0.5f;
    float frequency = 18.0f;  // shakes per second
    Vec3 direction{1, 1, 0};  // axes the shake moves along (world)

    void GenerateImpulse();
};

} // namespace hs
