/*
 * Describes NavObstacle to reflection, with NavVolume's fields through its base.
 */
#include "engine/nav/NavObstacle.h"

#include "engine/data/Reflect.h"

namespace hs {

HS_COMPONENT(NavObstacle) { type.Base<NavVolume>(); }

} // namespace hs
