/*
 * Reads a whole file into memory and tells the format from its first bytes, not from its name. Ogg
 * data goes to stb_vorbis, and everything else must pass ParseWav, which walks the RIFF chunks and
 * reports where the samples lie. The info and samples functions share these steps, but the samples
 * one returns only false on failure and drops the error text.
 */
#include "engine/audio/SoundFile.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace hs {

namespace {

// Builds a little-endian value from its highest byte down, whatever the machine's own byte order:
// 0x80 0xBB gives 0xBB80, which is 48000. At most 4 bytes fit the result.
uint32_t Le(const unsigned char* p, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

bool IsOgg(const std::vector<unsigned char>& d) { return d.size() >= 4 && std::memcmp(d.data(), "OggS", 4) == 0; }

// A RIFF WAVE of 16-bit PCM: where its samples start and how many bytes they take.
bool ParseWav(const std::vector<unsigned char>& d, SoundInfo& info, size_t& dataAt, size_t& dataBytes, std::string& error) {
    // The size test comes first, so the comparisons never read beyond a short or empty file.
    if (d.size() < 12 || std::memcmp(d.data(), "RIFF", 4) != 0 || std::memcmp(d.data() + 8, "WAVE", 4) != 0) {
        error = "not a readable sound file (neither WAV nor Ogg Vorbis)";
        return false;
    }
    bool fmt = false;
    // Each chunk is a 4-byte name, a 4-byte size and a body. Unknown chunks are stepped over, as
    // is a data chunk that comes before the format, since its samples could not be interpreted
    // yet.
    for (size_t at = 12; at + 8 <= d.size();) {
        size_t size = Le(d.data() + at + 4, 4);
        const unsigned char* body = d.data() + at + 8;
        if (std::memcmp(d.data() + at, "fmt ", 4) == 0 && size >= 16 && at + 8 + 16 <= d.size()) {
            if (Le(body, 2) != 1 || Le(body + 14, 2) != 16) {
                error = "unsupported WAV: only 16-bit PCM is read here";
                return false;
            }
            info.channels = static_cast<int>(Le(body + 2, 2));
            info.frequency = static_cast<int>(Le(body + 4, 4));
            fmt = true;
        } else if (std::memcmp(d.data() + at, "data", 4) == 0 && fmt) {
            dataAt = at + 8;
            // A size larger than the file, as in a truncated recording, is cut to the bytes
            // present.
            dataBytes = std::min(size, d.size() - dataAt);
            // Whole frames only: 1003 bytes of stereo make 250 frames of 4 bytes, and the last 3
            // are left out. Zero channels give 0 frames instead of a division by zero.
            info.frames = info.channels > 0 ? static_cast<int64_t>(dataBytes / (2 * static_cast<size_t>(info.channels))) : 0;
            return true;
        }
        // Chunk bodies are padded to an even length, so a size of 5 moves on by 8 + 5 + 1 = 14
        // bytes.
        at += 8 + size + (size & 1);
    }
    error = "not a readable sound file (a WAV without format or data)";
    return false;
}

bool Slurp(const std::string& path, std::vector<unsigned char>& d, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "not a readable sound file (cannot open it)";
        return false;
    }
    d.assign(std::istreambuf_iterator<char>(in), {});
    return true;
}

} // namespace

bool ReadWavOrVorbisInfo(const std::string& path, SoundInfo& info, std::string& error) {
    std::vector<unsigned char> d;
    if (!Slurp(path, d, error)) return false;
    if (IsOgg(d)) {
        int err = 0;
        // The decoder reads from d without copying it, so d must stay alive and unchanged until
        // the close.
        stb_vorbis* v = stb_vorbis_open_memory(d.data(), static_cast<int>(d.size()), &err, nullptr);
        if (!v) {
            error = "not a readable sound file (broken Ogg Vorbis)";
            return false;
        }
        stb_vorbis_info vi = stb_vorbis_get_info(v);
        info = {vi.channels, static_cast<int>(vi.sample_rate), stb_vorbis_stream_length_in_samples(v)};
        stb_vorbis_close(v);
        return true;
    }
    size_t at = 0, bytes = 0;
    return ParseWav(d, info, at, bytes, error);
}

bool ReadWavOrVorbisSamples(const std::string& path, SoundInfo& info, std::vector<int16_t>& samples) {
    std::vector<unsigned char> d;
    std::string error;
    if (!Slurp(path, d, error)) return false;
    if (IsOgg(d)) {
        int channels = 0, rate = 0;
        short* out = nullptr;
        int frames = stb_vorbis_decode_memory(d.data(), static_cast<int>(d.size()), &channels, &rate, &out);
        // The count is per channel, and negative when decoding fails.
        if (frames <= 0 || !out) return false;
        samples.assign(out, out + static_cast<size_t>(frames) * static_cast<size_t>(channels));
        // stb_vorbis allocates the output with malloc, so it is released with free after the copy.
        std::free(out);
        info = {channels, rate, frames};
        return true;
    }
    size_t at = 0, bytes = 0;
    if (!ParseWav(d, info, at, bytes, error) || info.frames <= 0) return false;
    samples.resize(static_cast<size_t>(info.frames * info.channels));
    // The cast restores the sign: 0xFFFF becomes -1.
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(Le(d.data() + at + 2 * i, 2));
    return true;
}

} // namespace hs
