#include "game/audio/AudioUnit.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/SoundSource.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/sequence/Sequence.h"
#include "game/audio/AudioData.h"
#include "game/audio/AudioManager.h"

namespace hs {

SoundSource& AudioUnit::AudioSource() {
    if (SoundSource* s = audioSource.Get()) return *s;
    SoundSource* s = GetComponent<SoundSource>();
    if (!s) s = &Owner().AddComponent<SoundSource>();
    audioSource = Ref<SoundSource>(s);
    return *s;
}

void AudioUnit::ApplyVolume() { AudioSource().SetVolume(fadeVolumeMultiplier * dataVolume * volume); }

float AudioUnit::Volume() { return AudioSource().Volume(); }

void AudioUnit::SetVolume(float v) {
    volume = v;
    ApplyVolume();
}

void AudioUnit::SetPitch(float v) {
    pitch = v;
    AudioSource().pitch = dataPitch * v;
}

bool AudioUnit::IsPlaying() { return AudioSource().IsPlaying(); }

void AudioUnit::SetAudioData(std::shared_ptr<const AudioData> shared) {
    audioData = std::move(shared);
    const AudioData* data = audioData.get();
    if (!data) return;
    SoundSource& source = AudioSource();
    Random& random = GetWorld().GetRandom();
    dataVolume = data->Volume(random);
    dataPitch = data->pitch + random.Range(-data->pitchVariant, data->pitchVariant);
    source.clip = data->Clip(random);
    source.pitch = pitch * dataPitch;
    source.loop = data->loop;
    source.spatialBlend = data->spatialBlend;
    int64_t samples = source.clip ? source.clip->Samples() : 0;
    source.SetTimeSamples(data->randomStartPos ? static_cast<int64_t>(std::floor(random.Value() * static_cast<float>(samples))) : 0);
    if (data->fade.x > 0) fadeVolumeMultiplier = 0;
    AudioManager& manager = AudioManager::Instance(GetWorld());
    switch (data->mixerGroup) {
        case AudioData::MixerGroup::SoundFX: source.outputAudioMixerGroup = manager.soundFxMixerGroup; break;
        case AudioData::MixerGroup::Music: source.outputAudioMixerGroup = manager.bgmMixerGroup; break;
        case AudioData::MixerGroup::UI: source.outputAudioMixerGroup = manager.uiMixerGroup; break;
        case AudioData::MixerGroup::Env: source.outputAudioMixerGroup = manager.envMixerGroup; break;
        case AudioData::MixerGroup::OverlayMusic: source.outputAudioMixerGroup = manager.overlayBgmMixerGroup; break;
        default: break;
    }
}

void AudioUnit::SetIsPlaying(bool playing) {
    SoundSource& source = AudioSource();
    if (playing) {
        if (!audioData) return;
        playingTimer = 0;
        // A sound that fades in starts quiet, at its ramp's first value, and not at full volume
        // until the voice's first frame step takes the ramp over: that one loud frame is heard
        // as a click before the fade.
        fadeVolumeMultiplier = audioData->fade.x > 0 ? 0 : 1;
        // A fade-out left over from the voice's last sound would cut this one short.
        isFadingOut = false;
        fadingOutTimer = 0;
        ApplyVolume();
        curDelay = audioData->Delay(GetWorld().GetRandom());
        source.SetEnabled(true);
        source.PlayDelayed(curDelay);
        // A finish scheduled by an earlier start would cut this playback short.
        CancelInvoke(*this);
        if (!source.loop) {
            // Heard for length / pitch seconds. A pitch of zero or below holds the sound, so its
            // voice is released after the clip's own length rather than never.
            float length = source.clip ? source.clip->Length() : 0.0f;
            float heard = source.pitch > 0 ? length / source.pitch : length;
            Invoke(*this, "OnAudioFinishPlaying", curDelay + heard);
        }
        AudioManager& manager = AudioManager::Instance(GetWorld());
        GetTransform().SetParent(manager.playingArea.Get(), true);
    } else {
        if (audioData && audioData->fade.y > 0) {
            fadingOutTimer = 0;
            isFadingOut = true;
        } else {
            // Without recycling, finishing outside a frame destroys this voice at once: only
            // the handle may be touched afterwards.
            Ref<SoundSource> keep(&source);
            OnAudioFinishPlaying();
            if (SoundSource* s = keep.Get()) s->Stop();
        }
    }
}

void AudioUnit::OnAudioFinishPlaying() {
    CancelInvoke(*this);
    target.Reset();
    id = -1;
    // The caller's factor belongs to the sound that ends here; the voice's next sound would
    // otherwise play at a pitch its descriptor never asked for.
    pitch = 1;
    // A descriptor held without ownership is only sure to live while its sound plays; the
    // frame step of an idle voice must not read it after that.
    if (audioData.use_count() == 0) audioData.reset();
    AudioManager& manager = AudioManager::Instance(GetWorld());
    if (!manager.enableRecycle) {
        GetWorld().Destroy(Owner());
        return;
    }
    AudioSource().SetEnabled(false);
    // A stop on a voice that already finished must not queue it twice, or two later plays
    // would share it.
    Ref<AudioUnit> self(this);
    if (std::find(manager.idleAudioUnits.begin(), manager.idleAudioUnits.end(), self) == manager.idleAudioUnits.end())
        manager.idleAudioUnits.push_back(self);
    GetTransform().SetParent(manager.idleArea.Get(), true);
}

void AudioUnit::OnUpdate() {
    if (!audioData) return;
    SoundSource& source = AudioSource();
    const float dt = GetTime().deltaTime;
    const float fadeIn = audioData->fade.x, fadeOut = audioData->fade.y;
    if (source.IsPlaying()) {
        const bool firstStep = playingTimer == 0;
        playingTimer += dt;
        if (Transform* t = target.Get()) SetPosition(t->Position());
        if (fadeIn > 0 && playingTimer < fadeIn) {
            fadeVolumeMultiplier = playingTimer / fadeIn;
            ApplyVolume();
        } else if (fadeIn > 0 && firstStep) {
            // A fade-in no longer than the first frame is over by its end; left at the quiet
            // start, the whole sound would be silent.
            fadeVolumeMultiplier = 1;
            ApplyVolume();
        }
    }
    const float length = source.clip ? source.clip->Length() : 0.0f;
    if (fadeOut > 0 && !audioData->loop && length - source.Time() <= fadeOut) isFadingOut = true;
    if (source.IsPlaying() && isFadingOut) {
        fadingOutTimer += dt;
        fadeVolumeMultiplier = (fadeOut - fadingOutTimer) / fadeOut;
        ApplyVolume();
        if (fadingOutTimer >= fadeOut) {
            fadingOutTimer = 0;
            isFadingOut = false;
            Ref<SoundSource> keep(&source);
            OnAudioFinishPlaying();
            if (SoundSource* s = keep.Get()) s->Stop();
        }
    }
}

HS_COMPONENT(AudioUnit) {
    type.Field("id", &AudioUnit::id);
    type.Method("Play", &AudioUnit::Play);
    type.Method("Stop", &AudioUnit::Stop);
    type.Method("OnAudioFinishPlaying", &AudioUnit::OnAudioFinishPlaying);
}

} // namespace hs
