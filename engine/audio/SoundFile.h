#pragma once
// Reading a sound file's header and its samples as 16-bit interleaved frames. The desktop
// reads through libsndfile (any format it knows); the web build, which has no libsndfile,
// reads 16-bit PCM WAV and Ogg Vorbis (stb_vorbis), which is what the shipped data holds.
// That second reader is built everywhere, so the desktop's tests hold it against the first.
#include <cstdint>
#include <string>
#include <vector>

namespace hs {

struct SoundInfo {
    int channels = 0;
    int frequency = 0;
    int64_t frames = 0;
};

// The header only; false with the reason in `error`.
bool ReadSoundInfo(const std::string& path, SoundInfo& info, std::string& error);
// Every sample; false when the file cannot be read. `info` receives what was read.
bool ReadSoundSamples(const std::string& path, SoundInfo& info, std::vector<int16_t>& samples);

// The same two for WAV and Ogg Vorbis only, without libsndfile.
bool ReadWavOrVorbisInfo(const std::string& path, SoundInfo& info, std::string& error);
bool ReadWavOrVorbisSamples(const std::string& path, SoundInfo& info, std::vector<int16_t>& samples);

} // namespace hs
