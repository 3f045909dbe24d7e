#include "game/core/EventDefine.h"

#include "engine/data/Reflect.h"

namespace hs {

// One registration for every component that names a game event in scene data.
HS_ENUM(EventDefine) {
    for (int v = 0; v < kEventDefineCount; ++v) type.Value(EventDefineName(static_cast<EventDefine>(v)), static_cast<EventDefine>(v));
}

} // namespace hs
