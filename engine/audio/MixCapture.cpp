/*
 * Streams interleaved stereo floats through libsndfile into a temporary file, which is renamed to
 * the target once everything has succeeded. Calls go Open, then Write for each block, then Finish;
 * file_ is non-null only while a capture is open, and Write, Finish and Abandon test it first. The
 * first failure is held in error_, which stops later writes and decides the result of Finish.
 */
#include "engine/audio/MixCapture.h"

#include <sndfile.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace hs {

namespace {
SNDFILE* File(void* p) { return static_cast<SNDFILE*>(p); }
} // namespace

MixCapture::~MixCapture() { Abandon(); }

bool MixCapture::Open(const std::string& path, int frequency, std::string& error) {
    Abandon();
    path_ = path;
    // Beside the target, so the final rename stays on one file system.
    temp_ = path + ".part-" + std::to_string(getpid());
    error_.clear();
    frames_ = 0;
    SF_INFO info{};
    info.samplerate = frequency;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    file_ = sf_open(temp_.c_str(), SFM_WRITE, &info);
    if (!file_) {
        // A failed open leaves no handle to ask, so the null argument fetches libsndfile's last
        // open error.
        error = "cannot write " + temp_ + ": " + sf_strerror(nullptr);
        std::error_code ec;
        std::filesystem::remove(temp_, ec);
        return false;
    }
    return true;
}

void MixCapture::Write(const float* samples, size_t frames) {
    // After one failure the remaining blocks are dropped, so nothing is written behind a gap.
    if (!file_ || frames == 0 || !error_.empty()) return;
    sf_count_t n = sf_writef_float(File(file_), samples, static_cast<sf_count_t>(frames));
    if (n != static_cast<sf_count_t>(frames)) error_ = std::string("writing failed: ") + sf_strerror(File(file_));
    frames_ += static_cast<size_t>(n > 0 ? n : 0);
}

bool MixCapture::Finish(std::string& error) {
    if (!file_) {
        error = "nothing was captured";
        return false;
    }
    // The header's sizes are written on close.
    sf_write_sync(File(file_));
    if (sf_error(File(file_)) != SF_ERR_NO_ERROR && error_.empty()) error_ = std::string("writing failed: ") + sf_strerror(File(file_));
    int closed = sf_close(File(file_));
    // Cleared whatever the close returned, since the handle is gone either way; the destructor's
    // Abandon then returns at once and leaves the finished file alone.
    file_ = nullptr;
    if (closed != 0 && error_.empty()) error_ = std::string("closing failed: ") + sf_error_number(closed);
    std::error_code ec;
    if (error_.empty()) {
        std::filesystem::rename(temp_, path_, ec);
        if (ec) error_ = "cannot move " + temp_ + " into place: " + ec.message();
    }
    if (!error_.empty()) {
        std::filesystem::remove(temp_, ec);
        error = error_;
        return false;
    }
    return true;
}

void MixCapture::Abandon() {
    if (!file_) return;
    sf_close(File(file_));
    file_ = nullptr;
    std::error_code ec;
    std::filesystem::remove(temp_, ec);
}

} // namespace hs
