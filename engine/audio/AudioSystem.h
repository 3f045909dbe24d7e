#pragma once
// Mixes a world's sound sources through OpenAL Soft at the sound stage of each frame. With a
// real output device (windowed runs that ask for one) OpenAL plays in real time; otherwise —
// headless, in tests, or when no device opens — a loopback device renders exactly the
// frame's share of samples into a buffer, so the mix is deterministic and can be measured
// (and captured; a window run that captures streams that same mix to the card).
// A machine without the loopback extension gets one warning and silence, never a crash.
// The sound libraries' own complaints while a device opens are kept off the terminal (shown
// with --verbose), and a process that only mixes on the loopback device starts none of the
// system's playback backends, so headless runs never touch the sound server.
// Where the sound goes is the world's setting (WorldSettings::soundOutput; offscreen unless a
// window run asks for the card).
// The world owns the system; the system owns its OpenAL device, context, sources and buffers.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/WorldSettings.h"
#include "engine/core/WorldSystem.h"

namespace hs {

class AudioClip;
class AudioListener;
class DeviceStream;
class MixCapture;
class SoundSource;

class AudioSystem final : public WorldSystem {
public:
    static constexpr int kFrequency = 48000;
    // Reserved at construction; more only grows the lists.
    static constexpr size_t kReservedSources = 64;
    static constexpr size_t kReservedClips = 64;

    explicit AudioSystem(World& world);
    ~AudioSystem() override;
    FrameStage Stage() const override { return FrameStage::Sound; }
    void FrameUpdate(const Time& time) override;
    void ComponentDestroyed(Component& c) override;

    // A source is mixed from its registration (when enabled) to its unregistration (when
    // disabled); its voice is kept in between so that enabling it again makes nothing, and
    // released when it is forgotten (destroyed).
    void Register(SoundSource& s);
    void Unregister(SoundSource& s);
    void Forget(SoundSource& s);
    // Makes the clip's OpenAL buffer and a few sources holding it now (reading its samples if
    // need be), so that its playbacks make nothing. A clip that cannot be read was logged and
    // stays silent.
    void Prepare(const std::shared_ptr<AudioClip>& clip);
    // Sources made for a clip when it is prepared: as many voices as play one clip at once.
    static constexpr size_t kPreparedSourcesPerClip = 4;
    void Register(AudioListener& l);
    void Unregister(AudioListener& l);

    // Whether sound is produced at all, and whether it goes to the loopback buffer.
    bool HasOutput() const { return context_ != nullptr; }
    bool IsLoopback() const { return loopback_; }
    // The last frame's loopback mix, stereo interleaved floats at kFrequency.
    const std::vector<float>& LastMix() const { return mix_; }
    float LastMixRms() const;
    uint64_t RenderedFrames() const { return renderedFrames_; }
    // Sources being mixed (enabled ones on active objects).
    size_t SourceCount() const { return sources_.size(); }
    // Each frame's loopback mix also goes to `capture` (silence when nothing can be mixed),
    // until it is unset. The caller keeps it alive meanwhile.
    void SetCapture(MixCapture* capture) { capture_ = capture; }

private:
    // A voice borrows one of its clip's sources while it sounds. A source keeps the buffer it
    // was given when it was made: giving a source another buffer rebuilds its queue, which
    // allocates in OpenAL (1.24), where handing a voice another source costs nothing.
    struct Voice {
        unsigned int source = 0;
        const AudioClip* clip = nullptr;
        size_t buffer = 0;  // buffers_ index of clip, while source is set
        bool playing = false;
    };
    struct Buffer {
        std::shared_ptr<AudioClip> clip;
        unsigned int buffer = 0;
        std::vector<unsigned int> idle;  // sources holding this buffer, lent to no voice
        size_t made = 0;                 // sources made for it, idle or lent
    };
    // The system's default output device, as the window plays through it.
    bool OpenDevice();
    // Null once the loopback device is open; otherwise the one line saying why it is not.
    const char* OpenLoopback();
    void MakeCurrent() const;
    // buffers_ index of the clip's buffer, made if need be; -1 when it cannot be played.
    long BufferFor(const std::shared_ptr<AudioClip>& clip);
    // A source holding the buffer's samples: an idle one, or one made now.
    unsigned int TakeSource(Buffer& b);
    void MakeSource(Buffer& b);
    void Sync(SoundSource& s, Voice& v, double start);
    // Stops the voice and gives its source back to its clip.
    void GiveBack(Voice& v);

    void* device_ = nullptr;
    void* context_ = nullptr;
    bool loopback_ = false;
    std::vector<SoundSource*> sources_;
    std::vector<SoundSource*> advancing_;  // the frame's copy of sources_, its storage kept
    std::vector<AudioListener*> listeners_;
    std::unordered_map<const SoundSource*, Voice> voices_;
    std::vector<Buffer> buffers_;
    std::vector<float> mix_;
    MixCapture* capture_ = nullptr;
    std::unique_ptr<DeviceStream> stream_;
    double pendingFrames_ = 0;
    uint64_t renderedFrames_ = 0;
};

} // namespace hs
