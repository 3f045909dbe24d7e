/*
 * Brings a sound into memory in two stages. LoadFile learns only the shape (channels, rate,
 * frames) from the header or the pending note, and LoadAudioData reads the samples on first need.
 * LoadFile has to come first, since it stores the path to read and the format the samples are
 * checked against. FromSamples bypasses both and yields a clip that is already loaded.
 */
#include "engine/audio/AudioClip.h"

#include <sys/stat.h>

#include <fstream>

#include "engine/audio/SoundFile.h"
#include "engine/core/Log.h"
#include "engine/data/Reflect.h"

namespace hs {

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, std::vector<int16_t> interleaved, int channels,
                                                  int frequency) {
    auto c = std::make_shared<AudioClip>();
    c->name_ = std::move(name);
    c->channels_ = channels < 1 ? 1 : channels;
    c->frequency_ = frequency < 1 ? 1 : frequency;
    // Integer division drops a trailing partial frame: 7 values in stereo make 3 frames, and the
    // resize below cuts the data to 6.
    c->frames_ = static_cast<int64_t>(interleaved.size()) / c->channels_;
    c->data_ = std::move(interleaved);
    c->data_.resize(static_cast<size_t>(c->frames_ * c->channels_));
    c->loaded_ = true;
    return c;
}

namespace {

bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// The note left for a sound still on its way: "channels frequency frames".
bool ReadPendingNote(const std::string& notePath, SoundInfo& info, std::string& error) {
    std::ifstream in(notePath);
    long long frames = 0;
    if (!(in >> info.channels >> info.frequency >> frames)) {
        error = notePath + ": not a note of a sound on its way (\"channels frequency frames\" expected)";
        return false;
    }
    info.frames = frames;
    return true;
}

} // namespace

bool AudioClip::LoadFile(const std::string& fullPath, std::string& error) {
    SoundInfo info;
    pending_ = false;
    // The note counts only while the sound itself is absent, so one left behind after the download
    // is ignored.
    if (const std::string note = PendingNotePath(fullPath); !Exists(fullPath) && Exists(note)) {
        if (!ReadPendingNote(note, info, error)) return false;
        pending_ = true;
    } else if (!ReadSoundInfo(fullPath, info, error)) {
        return false;
    }
    // OpenAL takes mono and stereo buffers; more channels would need a downmix we do not ship.
    if (info.channels < 1 || info.channels > 2 || info.frequency <= 0 || info.frames <= 0) {
        error = "unsupported sound: " + std::to_string(info.channels) + " channels, " +
                std::to_string(info.frequency) + " Hz, " + std::to_string(info.frames) + " frames (mono or stereo with samples needed)";
        return false;
    }
    fullPath_ = fullPath;
    auto slash = fullPath.find_last_of('/');
    name_ = slash == std::string::npos ? fullPath : fullPath.substr(slash + 1);
    // Only the last extension goes: "sfx/wind.loop.ogg" becomes "wind.loop".
    if (auto dot = name_.find_last_of('.'); dot != std::string::npos) name_.resize(dot);
    frames_ = info.frames;
    channels_ = info.channels;
    frequency_ = info.frequency;
    return true;
}

bool AudioClip::LoadAudioData() {
    if (loaded_) return true;
    if (failed_ || fullPath_.empty()) return false;
    // Asked every frame a voice waits for it: one stat, nothing allocated.
    if (pending_ && !Exists(fullPath_)) return false;
    pending_ = false;
    SoundInfo info;
    std::vector<int16_t> data;
    // Channels and rate must match what LoadFile announced, while the frame count may differ and
    // is taken over below. A failure is final: failed_ makes later calls return false without
    // reading or logging again.
    if (!ReadSoundSamples(fullPath_, info, data) || info.channels != channels_ || info.frequency != frequency_) {
        failed_ = true;
        Log::Error(Path().empty() ? fullPath_ : Path(), ": cannot read the sound's samples");
        return false;
    }
    frames_ = info.frames;
    data_ = std::move(data);
    loaded_ = true;
    return true;
}

HS_ASSET(AudioClip) {}

} // namespace hs
