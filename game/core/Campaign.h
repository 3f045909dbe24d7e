#pragma once
// The campaign, a data asset: the level scenes in the order a player meets them. Level numbers
// shown to the player count from 1 in this order.
#include <string>
#include <vector>

#include "engine/data/Asset.h"

namespace hs {

class World;

class Campaign : public Asset {
public:
    // Where the game's campaign is kept in the data folder.
    static constexpr const char* kAsset = "assets/data/Campaign.json";

    std::vector<std::string> levels;  // scene names under scenes/

    // The number the player knows `scene` by (a scene name, or a path ending in the scene's
    // file): its place in the data folder's campaign, counted from 1; 1 when it is not in it,
    // or there is no campaign to read.
    static int NumberOf(World& world, const std::string& scene);
};

} // namespace hs
