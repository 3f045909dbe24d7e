#pragma once
// Global game data, a data asset the data service hands out. It holds no fields yet; it is the
// place for game-wide settings set in data.
#include "engine/data/Asset.h"

namespace hs {

class GlobalData : public Asset {};

} // namespace hs
