/*
 * Keeps the audio system's list of listeners in step with which ones are enabled.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"
#include "engine/data/Reflect.h"

namespace hs {

void AudioListener::OnEnable() { GetWorld().System<AudioSystem>().Register(*this); }

void AudioListener::OnDisable() {
    // Without an audio system there is nothing to leave.
    if (auto* s = GetWorld().FindSystem<AudioSystem>()) s->Unregister(*this);
}

HS_COMPONENT(AudioListener) {}

} // namespace hs
