#pragma once
// One run of the game as the command line asks for it: the data folder, the services, the
// level, the seed and input taps (a bot, a recording, a replay) set up around one world, then
// the window, an offscreen run or a headless run. main hands everything but --check to it.
#include "app/Options.h"

namespace hs {
class World;
}

namespace hs::app {

// The window being minimised or hidden and shown again reaches the social SDK's visibility
// callback; every run that may open a window makes this link.
void ConnectWindowToSocial(World& world);

// The process exit status: 0 when the run ended normally, 1 when a window or offscreen
// context could not be made or the asked screenshot was not written, 2 for bad input
// (options, data folder, level, recorded input), 3 when the level did not end as --expect said.
int RunGame(const Options& options);

} // namespace hs::app
