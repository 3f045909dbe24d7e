/*
 * Opens the file through libsndfile on each call, copies out what is asked for and closes it
 * again, so no handle outlives a call. info is set only on success.
 */
#include "engine/audio/SoundFile.h"

#include <sndfile.h>

namespace hs {

bool ReadSoundInfo(const std::string& path, SoundInfo& info, std::string& error) {
    SF_INFO sf{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &sf);
    if (!f) {
        error = std::string("not a readable sound file (") + sf_strerror(nullptr) + ")";
        return false;
    }
    sf_close(f);
    info = {sf.channels, sf.samplerate, sf.frames};
    return true;
}

bool ReadSoundSamples(const std::string& path, SoundInfo& info, std::vector<int16_t>& samples) {
    SF_INFO sf{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &sf);
    if (!f) return false;
    samples.assign(static_cast<size_t>(sf.frames * sf.channels), 0);
    sf_count_t got = sf_readf_short(f, samples.data(), sf.frames);
    sf_close(f);
    if (got <= 0) return false;
    // Trims to what was decoded: if the header promises 1000 stereo frames and 900 can be read,
    // 2000 values become 1800.
    samples.resize(static_cast<size_t>(got * sf.channels));
    info = {sf.channels, sf.samplerate, got};
    return true;
}

} // namespace hs
