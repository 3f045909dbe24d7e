#pragma once
// What ends a run before its frames run out: SIGINT or SIGTERM (a terminal's Ctrl+C, a bot
// harness's timeout), or a problem the world cannot play on with. Each loop that steps a world
// asks after every frame and leaves the normal way, so every file the run writes is finished or
// its temporary removed, as at any other end; the run then exits with one line.
#include <iosfwd>

namespace hs {
class World;
}

namespace hs::app {

// From here on SIGINT and SIGTERM are noted rather than fatal; a second one ends the process at
// once (whoever sends it insists). Installed before the video layer starts, which then keeps it.
void CatchStopSignals();
// The signal that asked the run to stop, or 0.
int StopSignal();
// A stop signal came or `world` reported a fatal problem.
bool RunMustEnd(const World& world);
// For a run that ended so: prints the line ("hideseek: stopped by SIGTERM" or the world's
// problem) and returns the exit status (128 + the signal, or 2).
int EndedRunStatus(const World& world, std::ostream& err);
// The line and status of a stop signal alone, for runs of many worlds.
int StoppedStatus(std::ostream& err);

} // namespace hs::app
