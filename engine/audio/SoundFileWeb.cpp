/*
 * Forwards both readers to the WAV and Ogg Vorbis code, so callers use the same two names.
 */
#include "engine/audio/SoundFile.h"

namespace hs {

bool ReadSoundInfo(const std::string& path, SoundInfo& info, std::string& error) {
    return ReadWavOrVorbisInfo(path, info, error);
}

bool ReadSoundSamples(const std::string& path, SoundInfo& info, std::vector<int16_t>& samples) {
    return ReadWavOrVorbisSamples(path, info, samples);
}

} // namespace hs
