/*
 * Converts 2D vectors between components and angle with length, and maps numbers to and from
 * fractions of a range held in a vector.
 */
#include "game/util/VectorUtils.h"

#include <cmath>

#include "engine/core/Random.h"

namespace hs {

float VectorUtils::GetRad(Vec2 v) { return std::atan2(v.y, v.x); }

float VectorUtils::GetDeg(Vec2 v) { return GetRad(v) * kRad2Deg; }

void VectorUtils::SetMag(Vec2& v, float mag) {
    // The direction comes back from the angle, so a zero vector points along +x.
    float theta = GetRad(v);
    v = {std::cos(theta) * mag, std::sin(theta) * mag};
}

// A vector already short enough keeps its length: (3, 4) with mag 2 goes from length 5 to 2,
// giving (1.2, 1.6).
void VectorUtils::ClampMag(Vec2& v, float mag) {
    float length = v.Length();
    if (length < 0.0f) length = 0.0f;
    else if (length > mag) length = mag;
    SetMag(v, length);
}

void VectorUtils::SetRad(Vec2& v, float rad) {
    float m = v.Length();
    v = {m * std::cos(rad), m * std::sin(rad)};
}

void VectorUtils::SetDeg(Vec2& v, float deg) { SetRad(v, deg * kDeg2Rad); }

void VectorUtils::SetRadMag(Vec2& v, float rad, float mag) { v = {std::cos(rad) * mag, std::sin(rad) * mag}; }

float VectorUtils::Random(hs::Random& random, const Vec2& v) { return random.Range(v.x, v.y); }

// Not clamped: in the range (10, 20), 15 gives 0.5 and 25 gives 1.5. The two ends must differ.
float VectorUtils::PercentOf(const Vec2& v, float value) { return (value - v.x) / (v.y - v.x); }

float VectorUtils::PercentBy(const Vec2& v, float percent) { return v.x + (v.y - v.x) * percent; }

} // namespace hs
