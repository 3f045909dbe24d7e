// Feeds arbitrary tiles to the navigation cache's reader as a forger would write them: the
// input becomes the tile data of a cache file whose header (magic, key, size, polygon count and
// checksum) is made right around it, so every input passes the checksum and reaches the checks
// of the tile itself. A tile those checks let through is queried as the game queries it. The
// first byte picks the polygon count the header claims (from the tile, or another), and 0xff
// takes the rest whole as the file, header and all, under the key it names.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/nav/NavMesh.h"

namespace {

constexpr uint64_t kKey = 0x6869646573656b21ull;

uint64_t Fnv(const uint8_t* p, size_t n) {
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t mode = data[0];
    ++data;
    --size;
    std::string file;
    uint64_t key = kKey;
    if (mode == 0xff) {
        // The file as it lies in the cache folder, under the key it says it has.
        file.assign(reinterpret_cast<const char*>(data), size);
        if (size >= 16) std::memcpy(&key, data + 8, sizeof key);
    } else {
        // The cache's own header: magic, key, checksum, size, polygons.
        uint32_t polys = 0;
        if (size >= 28) std::memcpy(&polys, data + 24, sizeof polys);  // the tile header's polygon count
        if (mode & 1) polys += mode >> 1;
        uint64_t sum = Fnv(data, size);
        uint32_t bytes = static_cast<uint32_t>(size);
        file.append("HSNAVMS1", 8);
        file.append(reinterpret_cast<const char*>(&kKey), 8);
        file.append(reinterpret_cast<const char*>(&sum), 8);
        file.append(reinterpret_cast<const char*>(&bytes), 4);
        file.append(reinterpret_cast<const char*>(&polys), 4);
        file.append(reinterpret_cast<const char*>(data), size);
    }
    hs::NavMesh mesh;
    hs::NavBuildSettings settings;
    std::string error;
    if (mesh.LoadBytes(file, key, settings, error)) {
        std::vector<hs::Vec3> corners;
        hs::Vec3 near;
        bool partial = false;
        mesh.FindPath({-5, 0, -5}, {5, 0, 5}, corners, &partial);
        mesh.FindPath({0, 0, 20}, {0, 0, -20}, corners, &partial);
        mesh.NearestPoint({1, 0, 1}, 4, near);
    } else if (error.empty() || error.find('\n') != std::string::npos) {
        __builtin_trap();  // a refusal always says why, in one line
    }
    return 0;
}
