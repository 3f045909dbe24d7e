/*
 * Registers the catalogue asset type with reflection, with no fields.
 */
#include "game/core/PrefabCategory.h"

#include "engine/data/Reflect.h"

namespace hs {

HS_ASSET(PrefabCategory) {}

} // namespace hs
