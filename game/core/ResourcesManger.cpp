/*
 * Registers a component type with no fields for scene data to fill.
 */
#include "game/core/ResourcesManger.h"

#include "engine/data/Reflect.h"

namespace hs {

HS_COMPONENT(ResourcesManger) {}

} // namespace hs
