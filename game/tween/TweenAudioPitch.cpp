/*
 * Connects the origin-based float tween to a sound source's pitch through a read and a write that
 * both report whether a source exists.
 */
#include "game/tween/TweenAudioPitch.h"

#include "engine/audio/SoundSource.h"
#include "engine/tween/EaseCodec.h"

namespace hs {

TweenAudioPitch::TweenAudioPitch() {
    // With multiplier set and relative clear, an original pitch of 1.5 becomes 3 in and 1.5 out.
    valueIn = 2;
    valueOut = 1;
    timeIn = timeOut = 0;
    startState = false;
}

void TweenAudioPitch::FindTargets() { audioSource = GetComponent<SoundSource>(); }

bool TweenAudioPitch::ReadProperty(float& out) {
    SoundSource* t = audioSource.Get();
    if (t) out = t->pitch;
    return t != nullptr;
}

bool TweenAudioPitch::WriteProperty(float value) {
    SoundSource* t = audioSource.Get();
    if (t) t->pitch = value;
    return t != nullptr;
}

HS_COMPONENT(TweenAudioPitch) { type.Base<TweenOriginFloat>(); }

} // namespace hs
