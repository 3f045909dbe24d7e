#include "engine/audio/AudioSystem.h"

#include <AL/al.h>
#include <AL/alc.h>
#if !defined(__EMSCRIPTEN__)
#include <AL/alext.h>
#endif

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/DeviceStream.h"
#include "engine/audio/MixCapture.h"
#include "engine/audio/SoundSource.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace hs {

namespace {

// Set once at start-up: OpenAL Soft reads its settings and starts its backends once, at the
// first call into it, so the first world's sound output decides them for the process.
bool gLibraryStarted = false;

// A process outside a login session (no XDG_RUNTIME_DIR: a root shell, a container, CI) that
// opens the sound card would have the sound server's client make a runtime folder of its own in
// the temporary directory and leave it there; it is given one of the game's, removed at exit.
#if !defined(__EMSCRIPTEN__)
std::string gSoundRuntimeDir;
void RemoveSoundRuntimeDir() {
    std::error_code ec;
    std::filesystem::remove_all(gSoundRuntimeDir, ec);
}
void GiveSoundServerClientARuntimeDir() {
    for (const char* name : {"XDG_RUNTIME_DIR", "PULSE_RUNTIME_PATH"})
        if (const char* value = std::getenv(name); value && *value) return;
    std::error_code ec;
    std::string dir = (std::filesystem::temp_directory_path(ec) / "hideseek-sound-XXXXXX").string();
    if (ec || !mkdtemp(dir.data())) return;
    gSoundRuntimeDir = dir;
    setenv("PULSE_RUNTIME_PATH", dir.c_str(), 1);
    std::atexit(RemoveSoundRuntimeDir);
}
#endif

// The first call into OpenAL in this process goes through here. A process that only ever mixes
// on the loopback device starts no playback backend at all: the sound server's client would
// otherwise connect, or spawn a server, and leave its runtime folders behind.
void StartLibrary(AudioOutput output) {
    if (gLibraryStarted) return;
    gLibraryStarted = true;
    if (output == AudioOutput::Loopback) setenv("ALSOFT_DRIVERS", "null", 1);
#if !defined(__EMSCRIPTEN__)
    else GiveSoundServerClientARuntimeDir();
#endif
}

// While a device is opened, the sound libraries below (OpenAL's backends, the ALSA library,
// sound server clients) write their own complaints to stderr: a machine with no sound card
// gets a screenful of them before the game's one line. They are held back, and shown as
// verbose lines with --verbose.
class QuietLibraries {
public:
    QuietLibraries() {
        std::fflush(stderr);
        held_ = std::tmpfile();
        saved_ = held_ ? dup(STDERR_FILENO) : -1;
        if (saved_ >= 0) dup2(fileno(held_), STDERR_FILENO);
    }
    ~QuietLibraries() {
        if (saved_ >= 0) {
            std::fflush(stderr);
            dup2(saved_, STDERR_FILENO);
            close(saved_);
        }
        if (!held_) return;
        std::rewind(held_);
        char line[512];
        while (std::fgets(line, sizeof line, held_)) {
            std::string text = line;
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
            if (!text.empty()) Log::Verbose("audio: ", text);
        }
        std::fclose(held_);
    }
    QuietLibraries(const QuietLibraries&) = delete;
    QuietLibraries& operator=(const QuietLibraries&) = delete;

private:
    std::FILE* held_ = nullptr;
    int saved_ = -1;
};

// One warning per process for each way the output can fall short: they are about the machine,
// which every world of the process shares (part of the sound library's start).
void WarnOnce(bool& said, const char* line) {
    if (said) return;
    said = true;
    Log::Warning(line);
}
bool gSaidNoDevice = false, gSaidNoLoopback = false;

ALCdevice* Dev(void* p) { return static_cast<ALCdevice*>(p); }
ALCcontext* Ctx(void* p) { return static_cast<ALCcontext*>(p); }

#if !defined(__EMSCRIPTEN__)
struct LoopbackApi {
    LPALCLOOPBACKOPENDEVICESOFT open = nullptr;
    LPALCISRENDERFORMATSUPPORTEDSOFT supported = nullptr;
    LPALCRENDERSAMPLESSOFT render = nullptr;
    bool Ready() const { return open && supported && render; }
};

const LoopbackApi& Loopback() {
    static const LoopbackApi api = [] {
        LoopbackApi a;
        if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
            a.open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
            a.supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
                alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
            a.render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        }
        return a;
    }();
    return api;
}
#endif

} // namespace

AudioSystem::AudioSystem(World& world) : WorldSystem(world) {
    // Room for what a scene plays at once and a generous frame's mix, made before the first
    // frame: the frames themselves only reuse it.
    sources_.reserve(kReservedSources);
    advancing_.reserve(kReservedSources);
    voices_.reserve(kReservedSources);
    buffers_.reserve(kReservedClips);
    mix_.reserve(static_cast<size_t>(kFrequency / 4) * 2);
    const AudioOutput output = world.Settings().soundOutput;
    StartLibrary(output);
    if (output == AudioOutput::Device) {
        bool opened = false;
        {
            QuietLibraries quiet;
            opened = OpenDevice();
        }
        if (opened) return;
        WarnOnce(gSaidNoDevice, "audio: no sound device could be opened; sound is mixed offscreen");
    }
    const char* problem = nullptr;
    {
        QuietLibraries quiet;
        problem = OpenLoopback();
    }
    if (problem) {
        WarnOnce(gSaidNoLoopback, problem);
        return;
    }
    // A window run mixes offscreen like any other, so a recording stays sample-exact, and
    // plays the same mix on the sound card when there is one.
    if (output == AudioOutput::LoopbackAndDevice) {
        {
            QuietLibraries quiet;
            stream_ = DeviceStream::Open(kFrequency);
        }
        if (!stream_) WarnOnce(gSaidNoDevice, "audio: no sound device could be opened; sound is mixed offscreen");
    }
}

bool AudioSystem::OpenDevice() {
    ALCdevice* d = alcOpenDevice(nullptr);
    if (!d) return false;
    ALCcontext* c = alcCreateContext(d, nullptr);
    if (!c) {
        alcCloseDevice(d);
        return false;
    }
    device_ = d;
    context_ = c;
    return true;
}

const char* AudioSystem::OpenLoopback() {
#if defined(__EMSCRIPTEN__)
    // The browser's OpenAL plays only through the page's audio output (once the first tap has
    // unlocked it) and renders no loopback: runs there always use the device.
    return "audio: OpenAL has no loopback rendering here; running without sound";
#else
    const LoopbackApi& api = Loopback();
    if (!api.Ready()) return "audio: OpenAL has no loopback rendering (ALC_SOFT_loopback); running without sound";
    ALCdevice* d = api.open(nullptr);
    if (!d) return "audio: the OpenAL loopback device could not be opened; running without sound";
    ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                      ALC_FREQUENCY, kFrequency, 0};
    ALCcontext* c = api.supported(d, kFrequency, ALC_STEREO_SOFT, ALC_FLOAT_SOFT) ? alcCreateContext(d, attrs) : nullptr;
    if (!c) {
        alcCloseDevice(d);
        return "audio: the OpenAL loopback device refused 48 kHz stereo float; running without sound";
    }
    device_ = d;
    context_ = c;
    loopback_ = true;
    return nullptr;
#endif
}

AudioSystem::~AudioSystem() {
    if (!context_) return;
    MakeCurrent();
    for (auto& [s, v] : voices_) GiveBack(v);
    for (Buffer& b : buffers_) {
        for (ALuint source : b.idle) alDeleteSources(1, &source);
        alDeleteBuffers(1, &b.buffer);
    }
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(Ctx(context_));
    alcCloseDevice(Dev(device_));
}

void AudioSystem::MakeCurrent() const {
    // Several worlds (tests) may each hold a context; the one being worked on is made current.
    if (alcGetCurrentContext() != Ctx(context_)) alcMakeContextCurrent(Ctx(context_));
}

void AudioSystem::Register(SoundSource& s) {
    if (std::find(sources_.begin(), sources_.end(), &s) == sources_.end()) {
        sources_.push_back(&s);
        // The frame's copy grows with the list here, never while a frame copies it.
        if (advancing_.capacity() < sources_.capacity()) advancing_.reserve(sources_.capacity());
    }
    // The voice is made once for the source's life: a pooled voice enabled again mid-game
    // finds it waiting.
    voices_[&s];
}

void AudioSystem::Unregister(SoundSource& s) {
    sources_.erase(std::remove(sources_.begin(), sources_.end(), &s), sources_.end());
    auto it = voices_.find(&s);
    if (it == voices_.end() || !it->second.playing) return;
    if (context_) MakeCurrent();
    GiveBack(it->second);
}

void AudioSystem::Forget(SoundSource& s) {
    sources_.erase(std::remove(sources_.begin(), sources_.end(), &s), sources_.end());
    if (auto it = voices_.find(&s); it != voices_.end()) {
        if (context_) MakeCurrent();
        GiveBack(it->second);
        voices_.erase(it);
    }
}

void AudioSystem::Register(AudioListener& l) {
    if (std::find(listeners_.begin(), listeners_.end(), &l) == listeners_.end()) listeners_.push_back(&l);
}

void AudioSystem::Unregister(AudioListener& l) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), &l), listeners_.end());
}

void AudioSystem::ComponentDestroyed(Component& c) {
    if (auto* s = dynamic_cast<SoundSource*>(&c)) Forget(*s);
    else if (auto* l = dynamic_cast<AudioListener*>(&c)) Unregister(*l);
}

void AudioSystem::GiveBack(Voice& v) {
    if (v.source) {
        if (context_) alSourceStop(v.source);
        buffers_[v.buffer].idle.push_back(v.source);
    }
    v = Voice{};
}

void AudioSystem::MakeSource(Buffer& b) {
    ALuint source = 0;
    alGenSources(1, &source);
    if (!source) return;
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcei(source, AL_BUFFER, static_cast<ALint>(b.buffer));
    // Room for every source of the clip to come back idle, made with the source.
    if (b.idle.capacity() < ++b.made) b.idle.reserve(2 * b.made);
    b.idle.push_back(source);
}

unsigned int AudioSystem::TakeSource(Buffer& b) {
    if (b.idle.empty()) MakeSource(b);
    if (b.idle.empty()) return 0;
    ALuint source = b.idle.back();
    b.idle.pop_back();
    return source;
}

void AudioSystem::Prepare(const std::shared_ptr<AudioClip>& clip) {
    if (!clip || !context_) return;
    MakeCurrent();
    long i = BufferFor(clip);
    if (i < 0) return;
    Buffer& b = buffers_[static_cast<size_t>(i)];
    while (b.made < kPreparedSourcesPerClip) {
        size_t before = b.made;
        MakeSource(b);
        if (b.made == before) break;  // no more sources to be had
    }
}

long AudioSystem::BufferFor(const std::shared_ptr<AudioClip>& clip) {
    // A scene has a few dozen clips at most: a short list, searched only when a voice changes
    // its clip, keeps a first playback from allocating a node.
    for (size_t i = 0; i < buffers_.size(); ++i)
        if (buffers_[i].clip == clip) return buffers_[i].buffer ? static_cast<long>(i) : -1;
    if (!clip->LoadAudioData() || clip->Data().empty()) return -1;
    // An error left by an earlier call (a source refused when too many exist) is not this one.
    alGetError();
    ALuint b = 0;
    alGenBuffers(1, &b);
    if (!b) return 0;
    const auto& data = clip->Data();
    alBufferData(b, clip->Channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, data.data(),
                 static_cast<ALsizei>(data.size() * sizeof(int16_t)), clip->Frequency());
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &b);
        Log::Error(clip->Path().empty() ? clip->Name() : clip->Path(), ": OpenAL refused the sound's samples");
        b = 0;
    }
    buffers_.push_back(Buffer{clip, b, {}, 0});
    return b ? static_cast<long>(buffers_.size() - 1) : -1;
}

void AudioSystem::Sync(SoundSource& s, Voice& v, double start) {
    if (start < 0) {
        GiveBack(v);
        return;
    }
    const std::shared_ptr<AudioClip>& clip = s.clip.Shared();
    bool restart = s.StartedThisFrame() || !v.playing;
    if (v.clip != clip.get() || !v.source) {
        GiveBack(v);
        if (!clip) return;
        long i = BufferFor(clip);
        if (i < 0) return;
        v.source = TakeSource(buffers_[static_cast<size_t>(i)]);
        if (!v.source) return;
        v.buffer = static_cast<size_t>(i);
        v.clip = clip.get();
        restart = true;
    }
    float gain = s.Volume();
    if (s.outputAudioMixerGroup) gain *= s.outputAudioMixerGroup->EffectiveGain();
    if (!(s.pitch > 0)) gain = 0;
    alSourcef(v.source, AL_GAIN, std::clamp(gain, 0.0f, 1.0f));
    alSourcef(v.source, AL_PITCH, std::clamp(s.pitch, 0.01f, 16.0f));
    alSourcei(v.source, AL_LOOPING, s.loop ? AL_TRUE : AL_FALSE);
    alSourcef(v.source, AL_REFERENCE_DISTANCE, std::max(s.minDistance, 0.001f));
    alSourcef(v.source, AL_MAX_DISTANCE, std::max(s.maxDistance, s.minDistance));

    // The listener stays at OpenAL's origin; each source is placed relative to it, pulled
    // towards the listener by (1 - spatialBlend) so that a blend of 0 sounds centred.
    Vec3 rel;
    const float blend = std::clamp(s.spatialBlend, 0.0f, 1.0f);
    if (blend > 0) {
        Vec3 p = s.GetTransform().Position();
        Vec3 lp;
        Quat lr;
        if (!listeners_.empty()) {
            lp = listeners_.front()->GetTransform().Position();
            lr = listeners_.front()->GetTransform().Rotation();
        }
        rel = lr.Inverse() * (p - lp) * blend;
    }
    // Ours is left-handed with +Z ahead; OpenAL's is right-handed with -Z ahead.
    alSource3f(v.source, AL_POSITION, rel.x, rel.y, -rel.z);

    if (restart) {
        alSourceRewind(v.source);
        alSourcei(v.source, AL_SAMPLE_OFFSET, static_cast<ALint>(start));
        alSourcePlay(v.source);
    }
    v.playing = true;
}

void AudioSystem::FrameUpdate(const Time& time) {
    const float dt = time.unscaledDeltaTime;
    if (context_) MakeCurrent();
    // Copied: a source's advance never calls back, but stay safe against registration changes.
    advancing_.assign(sources_.begin(), sources_.end());
    for (SoundSource* s : advancing_) {
        double start = s->Advance(dt);
        if (context_)
            if (auto it = voices_.find(s); it != voices_.end()) Sync(*s, it->second, start);
        s->ClearRestart();
    }
    const bool mixes = context_ && loopback_;
    if (!mixes && !capture_) return;
    // The sum of the frames' deltas, floored to samples: frame N's samples start at the game
    // time frame N begins at, whatever the deltas were.
    pendingFrames_ += static_cast<double>(dt) * kFrequency;
    const auto frames = static_cast<ALCsizei>(std::floor(pendingFrames_));
    pendingFrames_ -= frames;
    mix_.assign(static_cast<size_t>(frames) * 2, 0.0f);
#if !defined(__EMSCRIPTEN__)
    if (mixes && frames > 0) Loopback().render(Dev(device_), mix_.data(), frames);
#endif
    renderedFrames_ += static_cast<uint64_t>(frames);
    if (capture_) capture_->Write(mix_.data(), static_cast<size_t>(frames));
    if (stream_) stream_->Queue(mix_.data(), static_cast<size_t>(frames));
}

float AudioSystem::LastMixRms() const {
    if (mix_.empty()) return 0;
    double sum = 0;
    for (float f : mix_) sum += static_cast<double>(f) * f;
    return static_cast<float>(std::sqrt(sum / static_cast<double>(mix_.size())));
}

} // namespace hs
