#pragma once
// Plays a stream of stereo float blocks on the sound card: the loopback mix of a run whose mix
// is also written to a file, so the player hears exactly what the file gets. It owns its own
// OpenAL device, context and one streaming source. Blocks are queued as they come; the card
// starts once a little is queued, picks up again with the next block after running dry, and a
// queue grown too long (the game ahead of the card) drops blocks rather than lag further.
#include <cstddef>
#include <memory>
#include <vector>

namespace hs {

class DeviceStream {
public:
    // Null when no sound device opens.
    static std::unique_ptr<DeviceStream> Open(int frequency);
    ~DeviceStream();
    DeviceStream(const DeviceStream&) = delete;
    DeviceStream& operator=(const DeviceStream&) = delete;

    // Hands a block to the card; every call also takes back the blocks played since the last.
    void Queue(const float* samples, size_t frames);
    // Blocks handed to the card and not yet played, as of the last Queue.
    int Queued() const { return queued_; }

private:
    // Takes back the buffers the source has played, on the stream's context, for reuse.
    void ReclaimPlayed();
    DeviceStream() = default;
    void* device_ = nullptr;
    void* context_ = nullptr;
    unsigned int source_ = 0;
    int frequency_ = 0;
    int queued_ = 0;
    std::vector<unsigned int> free_;
    std::vector<short> pcm_;
};

} // namespace hs
