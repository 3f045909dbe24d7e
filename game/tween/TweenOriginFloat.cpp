#include "game/tween/TweenOriginFloat.h"

namespace hs {

float TweenOriginFloat::OriginValue() {
    if (!originValueSetted) {
        originValueSetted = true;
        float v = 0;
        if (ReadProperty(v)) originValue = v;
    }
    return originValue;
}

void TweenOriginFloat::Write(float value) {
    float probe = 0;
    if (!ReadProperty(probe)) return;
    if (relative) WriteProperty(OriginValue() + value);
    else if (multiplier) WriteProperty(OriginValue() * value);
    else WriteProperty(value);
}

} // namespace hs
