#pragma once
// The campaign, a data asset: the level scenes in the order a player meets them. Level numbers
// shown to the player count from 1 in this order.
#include <string>
#include <vector>

#include "engine/data/Asset.h"

namespace hs {

class Campaign : public Asset {
public:
    std::vector<std::string> levels;  // scene names under scenes/
};

} // namespace hs
