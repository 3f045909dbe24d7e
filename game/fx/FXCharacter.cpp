/*
 * Registers the animator reference so that scene data can set it.
 */
#include "game/fx/FXCharacter.h"

#include "engine/anim/Animator.h"
#include "engine/data/Reflect.h"

namespace hs {

HS_COMPONENT(FXCharacter) {
    type.Field("animator", &FXCharacter::animator);
}

} // namespace hs
