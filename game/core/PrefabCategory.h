#pragma once
// Catalogue of template objects, a data asset the data service hands out. It holds no fields
// yet.
#include "engine/data/Asset.h"

namespace hs {

class PrefabCategory : public Asset {};

} // namespace hs
