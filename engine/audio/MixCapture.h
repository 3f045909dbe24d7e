#pragma once
// Writes the sound a world mixes to a WAV file (stereo 32-bit float at the mix's rate), frame
// after frame, so a run can be heard and measured afterwards. The samples of each frame follow
// those of the frame before without a gap; a frame's samples therefore start at its game time
// (the unscaled time at which it begins: the sum of the earlier frames' deltas). Samples go to
// a temporary file beside the target, which takes the target's name only when Finish succeeds:
// a failed or abandoned capture never leaves a partial file looking whole.
#include <cstddef>
#include <string>

namespace hs {

class MixCapture {
public:
    MixCapture() = default;
    MixCapture(const MixCapture&) = delete;
    MixCapture& operator=(const MixCapture&) = delete;
    ~MixCapture();  // an unfinished capture is abandoned: its temporary file is removed

    // False with one line in `error` when the temporary file cannot be made.
    bool Open(const std::string& path, int frequency, std::string& error);
    bool IsOpen() const { return file_ != nullptr; }
    // `frames` stereo frames, interleaved. A failed write is kept and reported by Finish.
    void Write(const float* samples, size_t frames);
    // Closes and renames into place. False with one line in `error` when any write, the close
    // or the rename failed; the temporary file is then gone and the target left as it was.
    bool Finish(std::string& error);
    size_t FramesWritten() const { return frames_; }

private:
    void Abandon();

    void* file_ = nullptr;  // SNDFILE*
    std::string path_, temp_, error_;
    size_t frames_ = 0;
};

} // namespace hs
