#include "game/util/Lerp.h"

#include <cmath>
#include <limits>

namespace hs {

namespace {

constexpr float kPi = 3.1415927f;

float Clamp01(float v) {
    if (v < 0.0f) return 0.0f;
    if (v > 1.0f) return 1.0f;
    return v;
}

// Advances the timer first, so the first call already moves past a.
float Advance(const Time& clock, float& timer, float time) {
    timer += clock.Delta();
    float t = timer / time;
    // 0 / 0 (a zero duration on a stopped clock) would write NaN into the caller's value; a
    // zero duration is over at once, whatever the clock.
    if (std::isnan(t)) return 1.0f;
    return Clamp01(t);
}

float Sine(float t) { return std::sin(t * kPi * 0.5f); }
float Smootherstep(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

} // namespace

float Lerp::LerpLinear(const Time& clock, float a, float b, float& timer, float& time) {
    return a + (b - a) * Advance(clock, timer, time);
}

Vec2 Lerp::LerpLinear(const Time& clock, Vec2 a, Vec2 b, float& timer, float& time) {
    return a + (b - a) * Advance(clock, timer, time);
}

float Lerp::LerpSin(const Time& clock, float a, float b, float& timer, float& time) {
    return a + (b - a) * Sine(Advance(clock, timer, time));
}

Vec2 Lerp::LerpSin(const Time& clock, Vec2 a, Vec2 b, float& timer, float& time) {
    return a + (b - a) * Sine(Advance(clock, timer, time));
}

Vec2 Lerp::LerpSmootherstep(const Time& clock, Vec2 a, Vec2 b, float& timer, float& time) {
    return a + (b - a) * Smootherstep(Advance(clock, timer, time));
}

float Lerp::LerpDis(const Time& clock, float a, float b, float speed) {
    return a + (b - a) * speed * clock.Delta();
}

int64_t Lerp::LerpDis(const Time& clock, int64_t a, int64_t b, float speed) {
    // Wrapping subtraction: the difference of two far-apart values must not be undefined.
    auto diff = static_cast<int64_t>(static_cast<uint64_t>(b) - static_cast<uint64_t>(a));
    float step = clock.Delta() * speed * static_cast<float>(diff);
    // A step no int64 can hold (or NaN) has no defined conversion.
    if (!(std::fabs(step) < 9.2233715e18f)) return b;
    return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(static_cast<int64_t>(step)));
}

Vec2 Lerp::LerpDis(const Time& clock, Vec2 a, Vec2 b, float speed) {
    return (b - a) * speed * clock.Delta() + a;
}

float Lerp::LerpDisAngle(const Time& clock, float a, float b, float speed) {
    float diff = b - a;
    float r = diff - std::floor(diff / 360.0f) * 360.0f;
    if (r < 0.0f) r = 0.0f;
    else if (r > 360.0f) r = 360.0f;
    float d = r > 180.0f ? r - 360.0f : r;
    return a + d * speed * clock.Delta();
}

} // namespace hs
