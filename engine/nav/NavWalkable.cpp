/*
 * Describes NavWalkable to reflection, with NavVolume's fields through its base.
 */
#include "engine/nav/NavWalkable.h"

#include "engine/data/Reflect.h"

namespace hs {

HS_COMPONENT(NavWalkable) { type.Base<NavVolume>(); }

} // namespace hs
