#pragma once
// One bus of an AudioMixer: a name, a fader in dB and the bus it feeds. Its mixer owns it; a
// field holds it as std::shared_ptr<AudioMixerGroup> sharing the mixer's ownership, so a group
// never outlives the mixer it belongs to.
#include <string>

namespace hs {

class AudioMixer;

class AudioMixerGroup {
public:
    AudioMixerGroup(AudioMixer& mixer, std::string name, int index) : mixer_(&mixer), name_(std::move(name)), index_(index) {}

    const std::string& Name() const { return name_; }
    AudioMixer& Mixer() const { return *mixer_; }
    int Index() const { return index_; }
    AudioMixerGroup* Parent() const { return parent_; }

    float VolumeDb() const { return volumeDb_; }
    void SetVolumeDb(float db) { volumeDb_ = db; }
    // The linear gain of this bus and every bus above it.
    float EffectiveGain() const;

    // 10^(dB/20); anything at or below -80 dB is silence.
    static float DbToGain(float db);

private:
    friend class AudioMixer;
    AudioMixer* mixer_;
    std::string name_;
    int index_;
    AudioMixerGroup* parent_ = nullptr;
    float volumeDb_ = 0;
};

} // namespace hs
