#pragma once
// Per-frame interpolation steps. The timed steps advance a timer the caller holds and map it to
// a fraction of a duration; the rate steps move a value a proportion of what is left per
// second. Each reads the frame's scaled delta once per call from the clock passed in (the
// component's GetTime()), so there is no hidden global clock.
#include <cstdint>

#include "engine/core/Time.h"
#include "engine/core/Vector.h"

namespace hs {

class Lerp {
public:
    static float LerpLinear(const Time& clock, float a, float b, float& timer, float& time);
    static Vec2 LerpLinear(const Time& clock, Vec2 a, Vec2 b, float& timer, float& time);
    static float LerpSin(const Time& clock, float a, float b, float& timer, float& time);
    static Vec2 LerpSin(const Time& clock, Vec2 a, Vec2 b, float& timer, float& time);
    static Vec2 LerpSmootherstep(const Time& clock, Vec2 a, Vec2 b, float& timer, float& time);

    static float LerpDis(const Time& clock, float a, float b, float speed);
    static int64_t LerpDis(const Time& clock, int64_t a, int64_t b, float speed);
    static Vec2 LerpDis(const Time& clock, Vec2 a, Vec2 b, float speed);
    // Degrees, the shortest way round; the result is not wrapped into [0, 360).
    static float LerpDisAngle(const Time& clock, float a, float b, float speed);
};

} // namespace hs
