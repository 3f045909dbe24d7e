#pragma once
// Takes a finished level scene of the original shape (three stages on a straight road north, as
// the first level is) apart into the shared base every level is made from: the level's own
// part becomes slots, the first stage's spot, shots, shot directions and cameras become
// prototypes with "{n}" for the stage number, its first card the card prototype. Used when the
// shared part was changed by editing that scene instead of the base.
#include <string>
#include <vector>

#include "LevelScene.h"

namespace hs::levels {

// Empty, with `problems` filled, when the scene lacks what the base is cut from.
Json BaseFromScene(const Json& scene, std::vector<std::string>& problems);

} // namespace hs::levels
