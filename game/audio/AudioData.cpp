/*
 * Turns one shared sound description into the values of a single playback: each call draws afresh
 * from the caller's generator and stores nothing in the descriptor, so many voices can read it at
 * once. Play hands the descriptor to the world's AudioManager, whose voice then makes the draws.
 */
#include "game/audio/AudioData.h"

#include <algorithm>

#include "engine/core/Random.h"
#include "engine/data/Reflect.h"
#include "game/audio/AudioManager.h"

namespace hs {

// The empty check comes first because the draw needs at least one clip to index.
AssetRef<AudioClip> AudioData::Clip(Random& random) const {
    if (clips.empty()) return {};
    return clips[static_cast<size_t>(random.Range(0, static_cast<int>(clips.size())))];
}

// With volume 0.9 and variant 0.2 the draw lies between 0.7 and 1.1, and whatever exceeds 1 is cut
// to 1.
float AudioData::Volume(Random& random) const { return std::clamp(volume + random.Range(-volumeVariant, volumeVariant), 0.0f, 1.0f); }

// Not clamped: a variant larger than the pitch can give zero or less, which AudioUnit allows for
// when it times the end of a sound.
float AudioData::Pitch(Random& random) const { return pitch + random.Range(-pitchVariant, pitchVariant); }

float AudioData::Delay(Random& random) const { return random.Range(delay.x, delay.y); }

void AudioData::OnLoaded(std::vector<std::string>&) {
    for (const AssetRef<AudioClip>& clip : clips)
        if (clip) clip->LoadAudioData();
}

AudioUnit* AudioData::Play(World& world) const { return AudioManager::Instance(world).Play(Held(), Vec3(), 1.0f); }

AudioUnit* AudioData::Play(World& world, Vec3 position) const {
    return AudioManager::Instance(world).Play(Held(), position, 1.0f);
}

using MixerGroup = AudioData::MixerGroup;
// A new group also needs a case in AudioUnit::SetAudioData; without one the voice keeps the output
// group of its previous sound.
HS_ENUM(MixerGroup) {
    type.Value("SoundFX", MixerGroup::SoundFX);
    type.Value("Music", MixerGroup::Music);
    type.Value("UI", MixerGroup::UI);
    type.Value("Env", MixerGroup::Env);
    type.Value("OverlayMusic", MixerGroup::OverlayMusic);
}

HS_ASSET(AudioData) {
    type.Field("clips", &AudioData::clips);
    type.Field("volume", &AudioData::volume);
    type.Field("volumeVariant", &AudioData::volumeVariant);
    type.Field("pitch", &AudioData::pitch);
    type.Field("pitchVariant", &AudioData::pitchVariant);
    type.Field("mixerGroup", &AudioData::mixerGroup);
    type.Field("loop", &AudioData::loop);
    type.Field("randomStartPos", &AudioData::randomStartPos);
    type.Field("delay", &AudioData::delay);
    type.Field("fade", &AudioData::fade);
    type.Field("spatialBlend", &AudioData::spatialBlend);
}

} // namespace hs
