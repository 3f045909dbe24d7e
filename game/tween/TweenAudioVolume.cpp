/*
 * Connects the origin-based float tween to a sound source's volume, using its getter and setter.
 */
#include "game/tween/TweenAudioVolume.h"

#include "engine/audio/SoundSource.h"
#include "engine/tween/EaseCodec.h"

namespace hs {

TweenAudioVolume::TweenAudioVolume() {
    // With multiplier set and relative clear, a volume of 0.4 becomes 0.8 in and 0.4 out.
    valueIn = 2;
    valueOut = 1;
    timeIn = timeOut = 0;
    startState = false;
}

void TweenAudioVolume::FindTargets() { audioSource = GetComponent<SoundSource>(); }

// Returning false without a source makes the base's Write stop before it records an origin.
bool TweenAudioVolume::ReadProperty(float& out) {
    SoundSource* t = audioSource.Get();
    if (t) out = t->Volume();
    return t != nullptr;
}

bool TweenAudioVolume::WriteProperty(float value) {
    SoundSource* t = audioSource.Get();
    if (t) t->SetVolume(value);
    return t != nullptr;
}

HS_COMPONENT(TweenAudioVolume) { type.Base<TweenOriginFloat>(); }

} // namespace hs
