#pragma once
// Turns its scene object: the local rotation as Euler angles in degrees, interpolated angle by
// angle (so 0 to 350 turns the long way). Only the selected axes are written; the others are
// read back as the engine reports them. With `relative` the values are offsets from the angles
// found at the first relative write. Completion runs the events only and leaves `state` alone.
#include "engine/core/Vector.h"
#include "game/tween/TweenValue.h"

namespace hs {

class TweenRotation : public TweenValue<Vec3> {
public:
    TweenRotation();

    bool x = true;
    bool y = true;
    bool z = true;
    bool relative = false;

protected:
    void Write(Vec3 value) override;

private:
    Vec3 OriginRot();

    Vec3 originRot;
    bool originRotSetted = false;
};

} // namespace hs
