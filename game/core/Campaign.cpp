/*
 * Registers the campaign's level list under the field name "levels".
 */
#include "game/core/Campaign.h"

#include "engine/data/Reflect.h"

namespace hs {

HS_ASSET(Campaign) {
    type.Field("levels", &Campaign::levels);
}

} // namespace hs
