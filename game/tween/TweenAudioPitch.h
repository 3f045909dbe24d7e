#pragma once
// Tweens the pitch of its scene object's sound source, found on creation.
#include "engine/core/Ref.h"
#include "game/tween/TweenOriginFloat.h"

namespace hs {

class SoundSource;

class TweenAudioPitch : public TweenOriginFloat {
public:
    TweenAudioPitch();

protected:
    void FindTargets() override;
    bool ReadProperty(float& out) override;
    bool WriteProperty(float value) override;

private:
    Ref<SoundSource> audioSource;
};

} // namespace hs
