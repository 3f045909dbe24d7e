#include "engine/audio/MixCapture.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace hs {

namespace {

std::FILE* File(void* p) { return static_cast<std::FILE*>(p); }

// The header is written by hand, little-endian, so the capture needs no sound library and
// reads the same wherever the game runs: RIFF/WAVE with an IEEE float format chunk, the frame
// count that non-PCM formats carry, then the samples.
constexpr size_t kHeaderSize = 58;

void Put16(uint8_t*& p, uint16_t v) {
    *p++ = static_cast<uint8_t>(v);
    *p++ = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t*& p, uint32_t v) {
    for (int i = 0; i < 4; ++i) *p++ = static_cast<uint8_t>(v >> (8 * i));
}
void PutTag(uint8_t*& p, const char* tag) {
    std::memcpy(p, tag, 4);
    p += 4;
}

void Header(uint8_t (&h)[kHeaderSize], int frequency, uint64_t frames) {
    const uint32_t dataBytes = static_cast<uint32_t>(frames * 8);
    uint8_t* p = h;
    PutTag(p, "RIFF");
    Put32(p, static_cast<uint32_t>(kHeaderSize - 8) + dataBytes);
    PutTag(p, "WAVE");
    PutTag(p, "fmt ");
    Put32(p, 18);
    Put16(p, 3);  // IEEE float
    Put16(p, 2);
    Put32(p, static_cast<uint32_t>(frequency));
    Put32(p, static_cast<uint32_t>(frequency) * 8);
    Put16(p, 8);
    Put16(p, 32);
    Put16(p, 0);
    PutTag(p, "fact");
    Put32(p, 4);
    Put32(p, static_cast<uint32_t>(frames));
    PutTag(p, "data");
    Put32(p, dataBytes);
}

std::string Reason() { return std::strerror(errno); }

} // namespace

MixCapture::~MixCapture() { Abandon(); }

bool MixCapture::Open(const std::string& path, int frequency, std::string& error) {
    Abandon();
    path_ = path;
    // Beside the target, so the final rename stays on one file system.
    temp_ = path + ".part-" + std::to_string(getpid());
    error_.clear();
    frames_ = 0;
    frequency_ = frequency;
    std::FILE* f = std::fopen(temp_.c_str(), "wb");
    uint8_t h[kHeaderSize];
    Header(h, frequency, 0);
    if (!f || std::fwrite(h, 1, sizeof h, f) != sizeof h) {
        error = "cannot write " + temp_ + ": " + Reason();
        if (f) std::fclose(f);
        std::error_code ec;
        std::filesystem::remove(temp_, ec);
        return false;
    }
    file_ = f;
    return true;
}

void MixCapture::Write(const float* samples, size_t frames) {
    if (!file_ || frames == 0 || !error_.empty()) return;
    size_t n = std::fwrite(samples, sizeof(float) * 2, frames, File(file_));
    if (n != frames) error_ = "writing failed: " + Reason();
    frames_ += n;
    // A RIFF file counts its bytes in 32 bits: about 3.1 hours of this mix.
    if (frames_ * 8 > 0xFFFFFFFFull - kHeaderSize && error_.empty()) error_ = "the mix is too long for a WAV file";
}

bool MixCapture::Finish(std::string& error) {
    if (!file_) {
        error = "nothing was captured";
        return false;
    }
    std::FILE* f = File(file_);
    file_ = nullptr;
    uint8_t h[kHeaderSize];
    Header(h, frequency_, frames_);
    if (error_.empty() && (std::fseek(f, 0, SEEK_SET) != 0 || std::fwrite(h, 1, sizeof h, f) != sizeof h))
        error_ = "writing failed: " + Reason();
    if (error_.empty() && (std::fflush(f) != 0 || fsync(fileno(f)) != 0)) error_ = "writing failed: " + Reason();
    if (std::fclose(f) != 0 && error_.empty()) error_ = "closing failed: " + Reason();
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
    std::fclose(File(file_));
    file_ = nullptr;
    std::error_code ec;
    std::filesystem::remove(temp_, ec);
}

} // namespace hs
