#pragma once
// Marks its object's box as a place navigation agents walk around.
#include "engine/nav/NavVolume.h"

namespace hs {

class NavObstacle : public NavVolume {
public:
    bool Walkable() const override { return false; }
};

} // namespace hs
