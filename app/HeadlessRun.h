#pragma once
// The level played without a window or a sound device: the level is loaded from the data
// folder, the bot plays it as the autoplay option says, and the play-by-play goes to `out`.
// Problems (no data folder, an unknown or broken level) are one line on `err` and exit
// status 2; a level that played, whatever its outcome, returns 0.
#include <functional>
#include <ostream>

#include "app/Options.h"

namespace hs {
class World;
}

namespace hs::app {

// Where the caller joins in: a recorder or replayer installed once the level is loaded, a
// screenshot taken after a given frame.
struct HeadlessHooks {
    std::function<void(World&)> ready;                    // after the load, before frame 1
    std::function<void(World&, long frame)> afterFrame;  // after each frame, counted from 1
};

int RunHeadless(const Options& options, std::ostream& out, std::ostream& err, const HeadlessHooks& hooks = {});

} // namespace hs::app
