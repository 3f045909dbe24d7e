#pragma once
// Marks its object's box as floor for navigation agents: its up-facing sides become walkable.
#include "engine/nav/NavVolume.h"

namespace hs {

class NavWalkable : public NavVolume {
public:
    bool Walkable() const override { return true; }
};

} // namespace hs
