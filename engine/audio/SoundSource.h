#pragma once
// Plays an AudioClip from its scene object's position. The component keeps the playback state
// itself (playing, delay left, position in samples), advanced by the audio system at the
// sound stage of each frame, so IsPlaying and Time read the same in a window and headless;
// the audio system mirrors that state onto an OpenAL source and mixes it. Disabling the
// component stops it. The clip is shared with the resource cache.
#include <cstdint>
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Component.h"
#include "engine/data/AssetRef.h"
#include "engine/data/Reflect.h"

namespace hs {

class SoundSource : public Component {
public:
    AssetRef<AudioClip> clip;
    float pitch = 1;
    bool loop = false;
    float spatialBlend = 0;  // 0 plain 2D, 1 fully positioned
    float minDistance = 1;   // full volume up to here
    float maxDistance = 500; // no further attenuation beyond
    std::shared_ptr<AudioMixerGroup> outputAudioMixerGroup;
    bool playOnEnable = false;

    float Volume() const { return volume_; }
    void SetVolume(float v);

    void Play() { PlayDelayed(0); }
    // Counts as playing while it waits.
    void PlayDelayed(float seconds);
    void Stop();
    void Pause();
    void UnPause();
    bool IsPlaying() const { return playing_; }
    bool IsPaused() const { return paused_; }
    // Waiting out a PlayDelayed.
    bool IsWaiting() const { return playing_ && delay_ > 0; }

    // The playback position. Set while stopped it is where the next Play starts.
    int64_t TimeSamples() const { return static_cast<int64_t>(position_); }
    void SetTimeSamples(int64_t sample);
    float Time() const;
    void SetTime(float seconds);
    // Seconds of the clip at its own rate; 0 without one. Bindable as an outside time function.
    float ClipLength() const;

    void OnCreate() override { SetVolume(volume_); }
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // The audio system's side: one frame of `dt` seconds of sound. Returns the sample offset the
    // OpenAL source should be at when the frame's mix begins, or -1 when it is silent.
    double Advance(float dt);
    bool StartedThisFrame() const { return restart_; }
    void ClearRestart() { restart_ = false; }

private:
    HS_REFLECT_FRIEND(SoundSource);
    float volume_ = 1;
    double position_ = 0;
    float delay_ = 0;
    bool playing_ = false;
    bool paused_ = false;
    bool restart_ = false;
};

} // namespace hs
