#pragma once
// Footsteps for a character that walks or runs: a step is played from the character's place
// each time it has covered a step's length, and none while it stands. The length grows with
// the speed (longer strides when running), so the cadence follows whatever moves the object:
// its controller, its navigation agent, the animation that drives both. A jump farther than
// `teleportDistance` in one frame (a character put back at a stage, say) is no step. The
// descriptor is shared with the resource cache; each step's voice belongs to the sound
// manager's pool and follows the character while it sounds.
#include "engine/core/Component.h"
#include "engine/core/Vector.h"
#include "engine/data/AssetRef.h"

namespace hs {

class AudioData;

class FootstepSound : public Component {
public:
    AssetRef<AudioData> audioData;    // none: silent
    float stepLength = 0.35f;         // metres a step covers at the slowest walk
    float stepLengthPerSpeed = 0.26f; // metres more for each m/s of speed
    float minSpeed = 0.4f;            // m/s below which the character stands
    float teleportDistance = 2.0f;    // metres in one frame that are a jump, not steps

    int StepCount() const { return steps_; }

    void OnCreate() override;
    void OnEnable() override;
    void OnUpdate() override;

private:
    Vec3 last_;
    float stride_ = 0;  // how far into the current step, in steps
    float speed_ = 0;  // smoothed over a few frames: a physics step's jitter is no change of gait
    int steps_ = 0;
};

} // namespace hs
