#include "engine/ui/Sprite.h"

#include <stb_image.h>
#include "engine/data/DataLimits.h"
#include "engine/data/Reflect.h"

namespace hs {

bool Sprite::LoadFile(const std::string& fullPath, std::string& error) {
    int w = 0, h = 0, channels = 0;
    // Only the header is read here; the renderer decodes the pixels when it uploads them.
    if (!stbi_info(fullPath.c_str(), &w, &h, &channels)) {
        const char* why = stbi_failure_reason();
        error = std::string("not a readable image (") + (why ? why : "unknown format") + ")";
        return false;
    }
    // The renderer decodes the whole image into memory: a small file can claim gigabytes.
    if (w > limits::kImageSide || h > limits::kImageSide) {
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
