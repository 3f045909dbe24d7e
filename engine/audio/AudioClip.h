#pragma once
// A sound file under the data folder (WAV, OGG, FLAC… whatever libsndfile reads; WAV and OGG in
// the web build, see SoundFile.h). Loading the asset reads only the header, so a missing or
// broken file is refused at load time while the samples stay on disk until the first playback
// or an explicit LoadAudioData (a preload).
// A sound may also be on its way: a page downloads its long loops after its first frame, and
// leaves beside each a note, `<file>.pending`, holding "channels frequency frames". Such a clip
// loads from the note and its samples are read once the file is there; until then it plays
// nothing and complains of nothing, and a voice asked to play it starts where it would be.
// The resource cache owns clips; sound sources and descriptors share them.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/data/Asset.h"

namespace hs {

class AudioClip : public Asset {
public:
    // A clip made in code from interleaved 16-bit samples (generated tones, tests).
    static std::shared_ptr<AudioClip> FromSamples(std::string name, std::vector<int16_t> interleaved, int channels,
                                                  int frequency);

    bool LoadFile(const std::string& fullPath, std::string& error) override;

    // Sample frames per channel.
    int64_t Samples() const { return frames_; }
    int Channels() const { return channels_; }
    int Frequency() const { return frequency_; }
    // Seconds at pitch 1.
    float Length() const { return frequency_ > 0 ? static_cast<float>(static_cast<double>(frames_) / frequency_) : 0.0f; }
    const std::string& Name() const { return name_; }

    // Reads the samples into memory once; false (logged once) when the file went bad since.
    bool LoadAudioData();
    bool IsAudioDataLoaded() const { return loaded_; }
    // Loaded from its note, its file not yet read.
    bool IsOnItsWay() const { return pending_; }
    // Interleaved; empty until loaded.
    const std::vector<int16_t>& Data() const { return data_; }

private:
    std::string fullPath_;
    std::string name_;
    std::vector<int16_t> data_;
    int64_t frames_ = 0;
    int channels_ = 0;
    int frequency_ = 0;
    bool loaded_ = false;
    bool failed_ = false;
    bool pending_ = false;
};

} // namespace hs
