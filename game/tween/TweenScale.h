#pragma once
// Scales its scene object: the local scale, on the selected axes only; with `relative` the
// values are added to the scale found at the first relative write. The start state is applied
// on creation, so code that creates an object and at once plays its scale is never overridden.
// Completion runs the reactions but leaves `state` alone.
#include "engine/core/Vector.h"
#include "game/tween/TweenValue.h"

namespace hs {

class TweenScale : public TweenValue<Vec3> {
public:
    TweenScale();

    bool x = true;
    bool y = true;
    bool z = true;
    bool relative = false;

protected:
    void Write(Vec3 value) override;

private:
    Vec3 OriginScale();

    Vec3 originScale;
    bool originScaleSetted = false;
};

} // namespace hs
