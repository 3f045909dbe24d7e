/*
 * Gives the origin-relative float tween its target: both accessors go through the cached volume
 * reference and return false once it is gone, which tells the base that nothing was read or
 * written.
 */
#include "game/tween/TweenPPVWeight.h"

#include "engine/render/PostVolume.h"
#include "engine/tween/EaseCodec.h"

namespace hs {

TweenPPVWeight::TweenPPVWeight() {
    valueIn = 1;
    valueOut = 0;
    timeIn = timeOut = 1;
    startState = false;
}

void TweenPPVWeight::FindTargets() { postVolume = GetComponent<PostVolume>(); }

// Leaves `out` untouched when it returns false.
bool TweenPPVWeight::ReadProperty(float& out) {
    PostVolume* t = postVolume.Get();
    if (t) out = t->weight;
    return t != nullptr;
}

bool TweenPPVWeight::WriteProperty(float value) {
    PostVolume* t = postVolume.Get();
    if (t) t->weight = value;
    return t != nullptr;
}

HS_COMPONENT(TweenPPVWeight) { type.Base<TweenOriginFloat>(); }

} // namespace hs
