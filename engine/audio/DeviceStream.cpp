#include "engine/audio/DeviceStream.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>

namespace hs {

namespace {

// Enough for frame hitches, short enough not to be heard as lag.
constexpr int kStartAfter = 3;
constexpr int kMostQueued = 16;

// The stream's calls run on its own context; the world's stays current for everything else.
class OnContext {
public:
    explicit OnContext(void* context) : previous_(alcGetCurrentContext()) {
        alcMakeContextCurrent(static_cast<ALCcontext*>(context));
    }
    ~OnContext() { alcMakeContextCurrent(previous_); }

private:
    ALCcontext* previous_;
};

} // namespace

std::unique_ptr<DeviceStream> DeviceStream::Open(int frequency) {
    ALCdevice* d = alcOpenDevice(nullptr);
    if (!d) return nullptr;
    ALCcontext* c = alcCreateContext(d, nullptr);
    if (!c) {
        alcCloseDevice(d);
        return nullptr;
    }
    std::unique_ptr<DeviceStream> s(new DeviceStream);
    s->device_ = d;
    s->context_ = c;
    s->frequency_ = frequency;
    // Every buffer the queue can hold, and a quarter second's block: the frames only reuse them.
    s->free_.reserve(kMostQueued + 1);
    s->pcm_.reserve(static_cast<size_t>(frequency / 4) * 2);
    OnContext on(c);
    alGenSources(1, &s->source_);
    alSourcei(s->source_, AL_SOURCE_RELATIVE, AL_TRUE);
    return s;
}

DeviceStream::~DeviceStream() {
    {
        OnContext on(context_);
        // A stopped source counts every queued buffer as played, so all of them come back.
        alSourceStop(source_);
        ReclaimPlayed();
        alDeleteSources(1, &source_);
        if (!free_.empty()) alDeleteBuffers(static_cast<ALsizei>(free_.size()), free_.data());
    }
    alcDestroyContext(static_cast<ALCcontext*>(context_));
    alcCloseDevice(static_cast<ALCdevice*>(device_));
}

void DeviceStream::ReclaimPlayed() {
    ALint processed = 0;
    alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0) {
        ALuint b = 0;
        alSourceUnqueueBuffers(source_, 1, &b);
        free_.push_back(b);
        --queued_;
    }
}

void DeviceStream::Queue(const float* samples, size_t frames) {
    OnContext on(context_);
    ReclaimPlayed();
    if (frames == 0 || queued_ >= kMostQueued) return;
    pcm_.resize(frames * 2);
    for (size_t i = 0; i < frames * 2; ++i)
        pcm_[i] = static_cast<short>(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
    ALuint b = 0;
    if (!free_.empty()) {
        b = free_.back();
        free_.pop_back();
    } else {
        alGenBuffers(1, &b);
        if (!b) return;
    }
    alBufferData(b, AL_FORMAT_STEREO16, pcm_.data(), static_cast<ALsizei>(pcm_.size() * sizeof(short)), frequency_);
    alSourceQueueBuffers(source_, 1, &b);
    ++queued_;
    ALint state = 0;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING && queued_ >= kStartAfter) alSourcePlay(source_);
}

} // namespace hs
