#pragma once
// Where a level's play stands, read from the level controller and the seeker: the runner on its
// way, a hide phase under way, the seeker searching or catching, or the outcome reached. The
// frame benchmark and the allocation tests sort frames by it.
#include "engine/core/World.h"

namespace hs::app {

enum class PlayPhase { Running, Hiding, Searching, Over };

// "running", "hiding", "searching", "result".
const char* PlayPhaseName(PlayPhase p);
PlayPhase PlayPhaseOf(World& world);

} // namespace hs::app
