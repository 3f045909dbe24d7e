#pragma once
// Turns a parsed short level into the scene file the game loads. The level-independent part of
// every level (the level controller, the cameras, the light, the pages and the hide-phase UI,
// the effects, the sounds) comes from one shared base file; the level's own part (ground,
// roads and scenery of its setting, the route and its triggers, the seeker's patrol, the
// hiding spots with their disguise objects and clues, the vehicle, the celebration) is built
// here from the short file and put into the base's slots.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "LevelFile.h"

namespace hs::levels {

using Json = nlohmann::ordered_json;

// Empty, with `problems` filled, when the level cannot be built: an unknown setting, a card or
// prop that names no template of `dataDir`, a card without a picture, a base without its slots;
// or when it would not play or load: a route that folds onto itself, no room for the seeker at
// a stage, a ground past the loader's bounds, the clue rule broken (docs/levels.md, "Bounds").
Json BuildScene(const LevelSpec& level, const Json& base, const std::string& dataDir, std::vector<std::string>& problems);

// The scene as it is written to its file.
std::string SceneText(const Json& scene);

} // namespace hs::levels
