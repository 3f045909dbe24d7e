#pragma once
// The level played without a window or a sound device: the level is loaded from the data
// folder, the bot plays it as the autoplay option says, and the play-by-play goes to `out`.
// Problems (no data folder, an unknown or broken level) are one line on `err` and exit
// status 2; a level that played, whatever its outcome, returns 0.
#include <ostream>

#include "app/Options.h"

namespace hs::app {

int RunHeadless(const Options& options, std::ostream& out, std::ostream& err);

} // namespace hs::app
