/*
 * Registers the asset type with reflection, with no fields to read.
 */
#include "game/core/GlobalData.h"

#include "engine/data/Reflect.h"

namespace hs {

HS_ASSET(GlobalData) {}

} // namespace hs
