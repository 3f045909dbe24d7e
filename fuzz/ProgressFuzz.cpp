// Feeds arbitrary bytes to the progress file's reader, as the file a player's disk holds, and
// starts a campaign from what it read: the level to play is always one of the campaign's, and
// what was read, saved and read again is the same progress.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/core/Progress.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    hs::Progress p;
    std::string error;
    if (!hs::ProgressFile::Parse(text, p, error)) {
        if (error.empty() || error.find('\n') != std::string::npos) __builtin_trap();
        return 0;
    }
    // Campaigns of every length up to a few levels, the level names among them.
    for (size_t count = 1; count <= 4; ++count) {
        std::vector<std::string> levels;
        for (size_t i = 0; i < count; ++i) levels.push_back(i < p.won.size() ? p.won[i] : "Level" + std::to_string(i + 1));
        size_t at = hs::StartingLevel(p, levels);
        if (at >= levels.size()) __builtin_trap();
    }
    hs::Progress again;
    if (!hs::ProgressFile::Parse(hs::ProgressFile::Serialise(p), again, error) || !(again == p)) __builtin_trap();
    return 0;
}
