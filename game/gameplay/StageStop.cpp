/*
 * Registers the stage number with reflection so that level data can set it.
 */
#include "game/gameplay/StageStop.h"

#include "engine/data/Reflect.h"

namespace hs {

HS_COMPONENT(StageStop) {
    type.Field("stage", &StageStop::stage);
}

} // namespace hs
