#include "engine/audio/AudioClip.h"

#include <sndfile.h>

#include "engine/core/Log.h"
#include "engine/data/Reflect.h"

namespace hs {

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, std::vector<int16_t> interleaved, int channels,
                                                  int frequency) {
    auto c = std::make_shared<AudioClip>();
    c->name_ = std::move(name);
    c->channels_ = channels < 1 ? 1 : channels;
    c->frequency_ = frequency < 1 ? 1 : frequency;
    c->frames_ = static_cast<int64_t>(interleaved.size()) / c->channels_;
    c->data_ = std::move(interleaved);
    c->data_.resize(static_cast<size_t>(c->frames_ * c->channels_));
    c->loaded_ = true;
    return c;
}

bool AudioClip::LoadFile(const std::string& fullPath, std::string& error) {
    SF_INFO info{};
    SNDFILE* f = sf_open(fullPath.c_str(), SFM_READ, &info);
    if (!f) {
        error = std::string("not a readable sound file (") + sf_strerror(nullptr) + ")";
        return false;
    }
    sf_close(f);
    // OpenAL takes mono and stereo buffers; more channels would need a downmix we do not ship.
    if (info.channels < 1 || info.channels > 2 || info.samplerate <= 0 || info.frames <= 0) {
        error = "unsupported sound: " + std::to_string(info.channels) + " channels, " +
                std::to_string(info.samplerate) + " Hz, " + std::to_string(info.frames) + " frames (mono or stereo with samples needed)";
        return false;
    }
    fullPath_ = fullPath;
    auto slash = fullPath.find_last_of('/');
    name_ = slash == std::string::npos ? fullPath : fullPath.substr(slash + 1);
    if (auto dot = name_.find_last_of('.'); dot != std::string::npos) name_.resize(dot);
    frames_ = info.frames;
    channels_ = info.channels;
    frequency_ = info.samplerate;
    return true;
}

bool AudioClip::LoadAudioData() {
    if (loaded_) return true;
    if (failed_ || fullPath_.empty()) return false;
    SF_INFO info{};
    SNDFILE* f = sf_open(fullPath_.c_str(), SFM_READ, &info);
    if (!f || info.channels != channels_) {
        if (f) sf_close(f);
        failed_ = true;
        Log::Error(Path().empty() ? fullPath_ : Path(), ": cannot read the sound's samples");
        return false;
    }
    std::vector<int16_t> data(static_cast<size_t>(info.frames * info.channels));
    sf_count_t got = sf_readf_short(f, data.data(), info.frames);
    sf_close(f);
    if (got <= 0) {
        failed_ = true;
        Log::Error(Path().empty() ? fullPath_ : Path(), ": cannot read the sound's samples");
        return false;
    }
    frames_ = got;
    data.resize(static_cast<size_t>(got * channels_));
    data_ = std::move(data);
    loaded_ = true;
    return true;
}

HS_ASSET(AudioClip) {}

} // namespace hs
