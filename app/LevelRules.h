#pragma once
// The rules a level scene must keep to be played to its end, beyond what the loader checks:
// every stage has its stop trigger, its card contents and a hiding spot with one disguise
// object per card; every right card is a card of the row; the runner's route, the seeker's
// patrol, the catch points and the caught places are long enough for the stage count; and the
// answer can be read from the scene (props of the right card's kind stand by each spot, none
// of a wrong card's kind). A scene without both a level controller and a runner is not a level
// and has no rules.
#include <string>
#include <vector>

#include "engine/data/FieldCodec.h"

namespace hs {
class World;
}

namespace hs::app {

// Clue props count within this distance (metres) of a stage's hiding spot.
inline constexpr float kClueRadius = 8.0f;

// Checks the level built in `world` from `objects` (the scene file's root objects, for the
// JSON pointers of the problems); appends "file: /pointer: message" lines.
void CheckLevelRules(World& world, const std::string& file, const Json& objects, std::vector<std::string>& problems);

// Builds the scene file at `path` in a world of its own, with templates and assets from
// `dataDir`, and checks it as above; a campaign asset must name scenes of `dataDir`, each once.
// Any other file, or one the loader refuses, adds nothing here: the loader's check reports it.
void CheckLevelFile(const std::string& path, const std::string& dataDir, std::vector<std::string>& problems);

} // namespace hs::app
