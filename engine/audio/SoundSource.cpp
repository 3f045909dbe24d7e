/*
 * Keeps a sound's playback state as plain numbers and moves it on by one frame per Advance call.
 * The control methods only change that state and set restart_, which tells the audio system that
 * the OpenAL source no longer matches and stays set until ClearRestart. Enabling registers the
 * component before it may start playing; disabling stops it and so loses its position.
 */
#include "engine/audio/SoundSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"

namespace hs {

void SoundSource::SetVolume(float v) { volume_ = std::clamp(v, 0.0f, 1.0f); }

void SoundSource::PlayDelayed(float seconds) {
    GetWorld().System<AudioSystem>();
    if (!clip) return;
    // A stopped source keeps a position chosen with SetTimeSamples unless it lies past the clip's
    // end. One already playing, which includes paused or waiting, starts over from 0.
    if (!playing_) {
        int64_t n = clip->Samples();
        if (position_ >= static_cast<double>(n)) position_ = 0;
    } else {
        position_ = 0;
    }
    playing_ = true;
    paused_ = false;
    delay_ = seconds > 0 ? seconds : 0;
    restart_ = true;
}

void SoundSource::Stop() {
    playing_ = false;
    paused_ = false;
    delay_ = 0;
    position_ = 0;
    restart_ = true;
}

void SoundSource::Pause() {
    if (playing_) { paused_ = true; restart_ = true; }
}

void SoundSource::UnPause() {
    if (paused_) { paused_ = false; restart_ = true; }
}

void SoundSource::SetTimeSamples(int64_t sample) {
    int64_t n = clip ? clip->Samples() : 0;
    // The last valid position is n - 1: asking for 5000 in a clip of 1000 samples gives 999.
    // Without a clip it is 0.
    position_ = static_cast<double>(std::clamp<int64_t>(sample, 0, n > 0 ? n - 1 : 0));
    restart_ = true;
}

float SoundSource::Time() const {
    return clip && clip->Frequency() > 0 ? static_cast<float>(position_ / clip->Frequency()) : 0.0f;
}

void SoundSource::SetTime(float seconds) {
    if (clip) SetTimeSamples(static_cast<int64_t>(static_cast<double>(seconds) * clip->Frequency()));
}

void SoundSource::OnEnable() {
    GetWorld().System<AudioSystem>().Register(*this);
    if (playOnEnable) Play();
}

void SoundSource::OnDisable() {
    Stop();
    if (auto* s = GetWorld().FindSystem<AudioSystem>()) s->Unregister(*this);
}

void SoundSource::OnDestroy() {
    if (auto* s = GetWorld().FindSystem<AudioSystem>()) s->Forget(*this);
}

double SoundSource::Advance(float dt) {
    // Pausing returns before the delay is touched, so a paused wait does not run down.
    if (!playing_ || paused_ || !clip || clip->Samples() <= 0) return -1;
    float played = dt;
    if (delay_ > 0) {
        // With a delay of 0.05 and frames of 0.02 the rest goes 0.03, 0.01, -0.01, so the third
        // frame plays 0.01 seconds: 480 samples at 48000 Hz and pitch 1.
        delay_ -= dt;
        if (delay_ > 0) return -1;
        // The delay ran out inside this frame: only what is left of the frame counts as
        // played, and the mix starts the sound from this frame on (a delay ending exactly at
        // the frame's end waits for the next one).
        played = -delay_;
        delay_ = 0;
        restart_ = true;
        if (played <= 0) return -1;
    }
    const double start = position_;
    const double n = static_cast<double>(clip->Samples());
    // A pitch of zero or below holds the sound where it is (OpenAL only plays forwards).
    if (pitch > 0) position_ += static_cast<double>(played) * pitch * clip->Frequency();
    if (position_ >= n) {
        if (loop) {
            // The remainder handles a step longer than the clip: position 3010 in 1000 samples
            // wraps to 10.
            position_ = std::fmod(position_, n);
        } else {
            playing_ = false;
            position_ = 0;
        }
    }
    // The offset before the step, returned even when the clip ended in this frame, so its last
    // stretch still has a start.
    return start;
}

float SoundSource::ClipLength() const { return clip ? clip->Length() : 0.0f; }

HS_COMPONENT(SoundSource) {
    type.Field("clip", &SoundSource::clip);
    // Bound to the member directly, not through SetVolume; OnCreate passes the value through the
    // clamp.
    type.Field("volume", &SoundSource::volume_);
    type.Field("pitch", &SoundSource::pitch);
    type.Field("loop", &SoundSource::loop);
    type.Field("spatialBlend", &SoundSource::spatialBlend);
    type.Field("minDistance", &SoundSource::minDistance);
    type.Field("maxDistance", &SoundSource::maxDistance);
    type.Field("outputAudioMixerGroup", &SoundSource::outputAudioMixerGroup);
    type.Field("playOnEnable", &SoundSource::playOnEnable);
    type.Method("Play", &SoundSource::Play);
    type.Method("Stop", &SoundSource::Stop);
    type.Function("ClipLength", &SoundSource::ClipLength);
}

} // namespace hs
