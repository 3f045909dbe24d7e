/*
 * Looks up a look by name and registers the asset's fields for the data layer.
 */
#include "game/core/Wardrobe.h"

#include "engine/data/Reflect.h"

namespace hs {

// The first match wins. The pointer goes into `looks`, so changing that vector can invalidate it.
const Wardrobe::Look* Wardrobe::Find(const std::string& name) const {
    for (const Look& look : looks)
        if (look.name == name) return &look;
    return nullptr;
}

using WardrobeLook = Wardrobe::Look;
HS_RECORD(WardrobeLook) {
    type.Field("name", &WardrobeLook::name);
    type.Field("model", &WardrobeLook::model);
    type.Field("price", &WardrobeLook::price);
    type.Field("picture", &WardrobeLook::picture);
}

HS_ASSET(Wardrobe) {
    type.Field("looks", &Wardrobe::looks);
}

} // namespace hs
