#pragma once
// The per-world part of the virtual camera system: steps every camera brain after the frame's
// motion and keeps the running shakes of impulse sources.
#include <vector>

#include "engine/core/Vector.h"
#include "engine/core/WorldSystem.h"

namespace hs {

// A running shake, kept by the camera system.
struct Impulse {
    float start = 0;
    float amplitude = 0;
    float duration = 0;
    float frequency = 0;
    Vec3 direction;
};

class CameraSystem final : public WorldSystem {
public:
    explicit CameraSystem(World& world) : WorldSystem(world) {}
    FrameStage Stage() const override { return FrameStage::CameraBrain; }
    void FrameUpdate(const Time& time) override;

    void AddImpulse(const Impulse& i) { impulses_.push_back(i); }
    // The sum of the running shakes at `time`.
    Vec3 ShakeAt(float time) const;
    float Now() const;

private:
    std::vector<Impulse> impulses_;
};

} // namespace hs
