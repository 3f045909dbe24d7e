/*
 * Registers AnimationRig with the reflection layer, with no fields to list.
 */
#include "engine/render/AnimationRig.h"

#include "engine/data/Reflect.h"

namespace hs {

HS_COMPONENT(AnimationRig) {}
} // namespace hs
