#include "engine/ui/Sprite.h"

#include <stb_image.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>

#include "engine/data/DataLimits.h"
#include "engine/data/Reflect.h"

namespace hs {
namespace {

// A PNG's size from its first chunk, without the decoder: a decoder may refuse a file of a
// huge size for another reason first, and the one line should name the size.
bool PngSide(const std::string& fullPath, int& w, int& h) {
    unsigned char head[24];
    std::ifstream in(fullPath, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return false;
    if (std::memcmp(head, "\x89PNG\r\n\x1a\n", 8) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0) return false;
    auto word = [&](int at) {
        return static_cast<uint32_t>(head[at]) << 24 | static_cast<uint32_t>(head[at + 1]) << 16 |
               static_cast<uint32_t>(head[at + 2]) << 8 | head[at + 3];
    };
    // Beyond int a side is as refused as any other past the limit.
    w = static_cast<int>(std::min<uint32_t>(word(16), INT32_MAX));
    h = static_cast<int>(std::min<uint32_t>(word(20), INT32_MAX));
    return true;
}

} // namespace

bool Sprite::LoadFile(const std::string& fullPath, std::string& error) {
    int w = 0, h = 0, channels = 0;
    // Only the header is read here; the renderer decodes the pixels when it uploads them.
    auto tooLarge = [&] { return w > limits::kImageSide || h > limits::kImageSide; };
    bool sized = PngSide(fullPath, w, h) && tooLarge();
    if (!sized && !stbi_info(fullPath.c_str(), &w, &h, &channels)) {
        const char* why = stbi_failure_reason();
        error = std::string("not a readable image (") + (why ? why : "unknown format") + ")";
        return false;
    }
    // The renderer decodes the whole image into memory: a small file can claim gigabytes.
    if (tooLarge()) {
        error = "an image of " + std::to_string(w) + "x" + std::to_string(h) + " pixels, more than the " +
                std::to_string(limits::kImageSide) + " a side may have";
        return false;
    }
    fullPath_ = fullPath;
    width_ = w;
    height_ = h;
    return true;
}

// Read from image files only (the loader hands non-JSON files to LoadFile).
HS_ASSET(Sprite) {}

} // namespace hs
