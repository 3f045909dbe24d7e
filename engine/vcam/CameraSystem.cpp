#include "engine/vcam/CameraSystem.h"

#include <cmath>
#include <numbers>

#include "engine/core/World.h"
#include "engine/vcam/CameraBrain.h"

namespace hs {

void CameraSystem::FrameUpdate(const Time& time) {
    std::erase_if(impulses_, [&](const Impulse& i) { return time.time - i.start > i.duration; });
    // A brain's step enables or disables no brain, so the list stays as it is meanwhile.
    for (CameraBrain* b : brains_.Items())
        if (b && b->IsActiveAndEnabled()) b->Step(time.deltaTime, time.time);
}

float CameraSystem::Now() const { return GetWorld().GetTime().time; }

Vec3 CameraSystem::ShakeAt(float time) const {
    Vec3 r;
    for (const Impulse& i : impulses_) {
        float age = time - i.start;
        if (age < 0 || age > i.duration || i.duration <= 0) continue;
        float decay = 1 - age / i.duration;
        float w = 2 * std::numbers::pi_v<float> * i.frequency * age;
        // Two incommensurate waves per axis so the shake does not look like a pendulum.
        r += Vec3{i.direction.x * std::sin(w), i.direction.y * std::sin(w * 1.37f + 1.0f),
                  i.direction.z * std::sin(w * 0.73f + 2.0f)} * (i.amplitude * decay * decay);
    }
    return r;
}

} // namespace hs
