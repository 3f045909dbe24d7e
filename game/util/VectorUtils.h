#pragma once
// 2D vector helpers: angle and length read and set, and a 2D vector used as a numeric range
// (x the low end, y the high end) as the toolkit stores ranges.
#include "engine/core/Vector.h"

namespace hs {

class Random;

class VectorUtils {
public:
    VectorUtils() = delete;

    static float GetRad(Vec2 v);
    static float GetDeg(Vec2 v);
    static void ClampMag(Vec2& v, float mag);
    // Uniform in [v.x, v.y], drawn from `random` (a world's generator).
    static float Random(hs::Random& random, const Vec2& v);
    static float PercentOf(const Vec2& v, float value);
    static float PercentBy(const Vec2& v, float percent);
    static void SetMag(Vec2& v, float mag);
    static void SetRad(Vec2& v, float rad);
    static void SetDeg(Vec2& v, float deg);
    static void SetRadMag(Vec2& v, float rad, float mag);

    static constexpr float kRad2Deg = 57.29578f;
    static constexpr float kDeg2Rad = 0.017453292f;
};

} // namespace hs
