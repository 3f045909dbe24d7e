#pragma once
// The per-world part of the virtual camera system: steps every camera brain after the frame's
// motion and keeps the running shakes of impulse sources.
#include <vector>

#include "engine/core/Vector.h"
#include "engine/core/WorldSystem.h"
#include "engine/render/RenderLists.h"

namespace hs {

class CameraBrain;
class VirtualCamera;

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

    // Brains and shots join as they go live and leave as they stop, so a frame never scans
    // the scene for them.
    LiveList<CameraBrain>& Brains() { return brains_; }
    LiveList<VirtualCamera>& Shots() { return shots_; }

private:
    std::vector<Impulse> impulses_;
    LiveList<CameraBrain> brains_;
    LiveList<VirtualCamera> shots_;
};

} // namespace hs
