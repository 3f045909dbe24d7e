#include "game/audio/FootstepSound.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/data/Reflect.h"
#include "game/audio/AudioData.h"
#include "game/audio/AudioManager.h"
#include "game/audio/AudioUnit.h"

namespace hs {

namespace {
// Across the ground only: a step is the same whether the way climbs or not.
float Flat(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }
} // namespace

void FootstepSound::OnCreate() {
    // The manager and the clips' buffers are made with the level, not at the first step.
    if (!audioData) return;
    AudioManager::Instance(GetWorld());
    for (const AssetRef<AudioClip>& clip : audioData->clips) GetWorld().System<AudioSystem>().Prepare(clip.Shared());
}

void FootstepSound::OnEnable() {
    last_ = GetTransform().Position();
    speed_ = 0;
    stride_ = 0;
}

void FootstepSound::OnUpdate() {
    const float dt = GetTime().deltaTime;
    const Vec3 now = GetTransform().Position();
    const float moved = Flat(now, last_);
    last_ = now;
    if (dt <= 0) return;
    if (moved > teleportDistance) {
        speed_ = 0;
        stride_ = 0;
        return;
    }
    speed_ += std::min(1.0f, dt * 12) * (moved / dt - speed_);
    if (speed_ < minSpeed) {
        // The first step after standing comes soon after setting off, not a whole stride later.
        stride_ = 0.6f;
        return;
    }
    // Counted in strides of the current speed's length, so a change of pace (slowing down to
    // a stop, say) never brings a step forward on its own.
    stride_ += moved / (stepLength + stepLengthPerSpeed * speed_);
    if (stride_ < 1) return;
    stride_ = std::fmod(stride_ - 1, 1.0f);
    ++steps_;
    if (!audioData) return;
    if (AudioUnit* unit = audioData->Play(GetWorld(), now)) unit->SetTarget(&GetTransform());
}

HS_COMPONENT(FootstepSound) {
    type.Field("audioData", &FootstepSound::audioData);
    type.Field("stepLength", &FootstepSound::stepLength);
    type.Field("stepLengthPerSpeed", &FootstepSound::stepLengthPerSpeed);
    type.Field("minSpeed", &FootstepSound::minSpeed);
    type.Field("teleportDistance", &FootstepSound::teleportDistance);
}

} // namespace hs
