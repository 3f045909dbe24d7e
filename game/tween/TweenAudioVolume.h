#pragma once
// Tweens the volume of its scene object's sound source, found on creation; the source clamps it to [0, 1].
#include "engine/core/Ref.h"
#include "game/tween/TweenOriginFloat.h"

namespace hs {

class SoundSource;

class TweenAudioVolume : public TweenOriginFloat {
public:
    TweenAudioVolume();

protected:
    void FindTargets() override;
    bool ReadProperty(float& out) override;
    bool WriteProperty(float value) override;

private:
    Ref<SoundSource> audioSource;
};

} // namespace hs
