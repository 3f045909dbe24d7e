/*
 * Computes each curve as a pure function of normalised time. Curve picks the formula; the power
 * families share In, Out and InOut, and the bounces are all built from OutBounce by mirroring and
 * halving.
 */
#pragma once
// The easing curves themselves, inline so that the tween pass evaluates them without a call.
#include <cmath>

#include "engine/tween/Ease.h"

namespace hs::ease_detail {

constexpr float kPi = 3.14159265358979f;
// Sets how far the back curves overshoot: with this value OutBack peaks at about 1.1, near t =
// 0.58.
constexpr float kBack = 1.70158f;
constexpr float kBackInOut = kBack * 1.525f;
// One swing takes 3 units of 10t, or 0.3 of the duration; in the InOut form it takes 4.5 units of
// 20t, or 0.225.
constexpr float kElastic = 2 * kPi / 3;
constexpr float kElasticInOut = 2 * kPi / 4.5f;

inline float Pow(float t, int n) {
    float r = 1;
    for (int i = 0; i < n; ++i) r *= t;
    return r;
}

inline float In(int n, float t) { return Pow(t, n); }
inline float Out(int n, float t) { return 1 - Pow(1 - t, n); }
// The factors make the halves meet at 0.5. For n = 3, t = 0.25 gives 4 * 0.015625 = 0.0625, and t
// = 0.75 gives 1 - 0.125 / 2 = 0.9375, its mirror image.
inline float InOut(int n, float t) {
    return t < 0.5f ? Pow(2.0f, n - 1) * Pow(t, n) : 1 - Pow(-2 * t + 2, n) / 2;
}

// Four parabolas, each touching 1 where it meets the next. As n1 is d1 squared, the first reaches
// 1 at t = 1 / d1; the second is centred on 1.5 / d1 and gives 0.25 + 0.75 = 1 at both its edges.
// Changing one constant alone opens a jump.
inline float OutBounce(float t) {
    constexpr float n1 = 7.5625f, d1 = 2.75f;
    if (t < 1 / d1) return n1 * t * t;
    if (t < 2 / d1) { t -= 1.5f / d1; return n1 * t * t + 0.75f; }
    if (t < 2.5f / d1) { t -= 2.25f / d1; return n1 * t * t + 0.9375f; }
    t -= 2.625f / d1;
    return n1 * t * t + 0.984375f;
}

// `ease` must be one of the catalogue and t in [0, 1]; the curves that would miss their ends
// there (expo, elastic) pin them, as their textbook definitions do.
[[gnu::always_inline]] inline float Curve(Ease ease, float t) {
    switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine: return std::sin(t * kPi / 2);
    case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
    case Ease::InQuad: return In(2, t);
    case Ease::OutQuad: return Out(2, t);
    case Ease::InOutQuad: return InOut(2, t);
    case Ease::InCubic: return In(3, t);
    // Same result as Out(3, t), written out for the default ease.
    case Ease::OutCubic: { float u = 1 - t; return 1 - u * u * u; }
    case Ease::InOutCubic: return InOut(3, t);
    case Ease::InQuart: return In(4, t);
    case Ease::OutQuart: return Out(4, t);
    case Ease::InOutQuart: return InOut(4, t);
    case Ease::InQuint: return In(5, t);
    case Ease::OutQuint: return Out(5, t);
    case Ease::InOutQuint: return InOut(5, t);
    // Unpinned, t = 0 would give 2^-10, about 0.001, and the value would start with a small jump.
    case Ease::InExpo: return t <= 0 ? 0 : std::exp2(10 * t - 10);
    case Ease::OutExpo: return t >= 1 ? 1 : 1 - std::exp2(-10 * t);
    case Ease::InOutExpo:
        if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
        return t < 0.5f ? std::exp2(20 * t - 10) / 2 : (2 - std::exp2(-20 * t + 10)) / 2;
    // The circle curves need t within [0, 1]; outside it the root's argument can go negative and
    // give NaN.
    case Ease::InCirc: return 1 - std::sqrt(1 - t * t);
    case Ease::OutCirc: return std::sqrt(1 - (t - 1) * (t - 1));
    case Ease::InOutCirc:
        return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2
                        : (std::sqrt(1 - (-2 * t + 2) * (-2 * t + 2)) + 1) / 2;
    case Ease::InBack: return (kBack + 1) * t * t * t - kBack * t * t;
    case Ease::OutBack: {
        float u = t - 1;
        return 1 + (kBack + 1) * u * u * u + kBack * u * u;
    }
    case Ease::InOutBack:
        return t < 0.5f ? (4 * t * t * ((kBackInOut + 1) * 2 * t - kBackInOut)) / 2
                        : ((2 * t - 2) * (2 * t - 2) * ((kBackInOut + 1) * (2 * t - 2) + kBackInOut) + 2) / 2;
    case Ease::InElastic:
        if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
        return -std::exp2(10 * t - 10) * std::sin((10 * t - 10.75f) * kElastic);
    case Ease::OutElastic:
        if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
        return std::exp2(-10 * t) * std::sin((10 * t - 0.75f) * kElastic) + 1;
    case Ease::InOutElastic:
        if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
        return t < 0.5f ? -(std::exp2(20 * t - 10) * std::sin((20 * t - 11.125f) * kElasticInOut)) / 2
                        : (std::exp2(-20 * t + 10) * std::sin((20 * t - 11.125f) * kElasticInOut)) / 2 + 1;
    case Ease::InBounce: return 1 - OutBounce(1 - t);
    case Ease::OutBounce: return OutBounce(t);
    case Ease::InOutBounce:
        // Each half is a full bounce at half height: t = 0.25 gives (1 - OutBounce(0.5)) / 2 = (1
        // - 0.765625) / 2, about 0.117.
        return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
    }
    // Reaching this point is undefined behaviour, so callers check IsCatalogued first.
    __builtin_unreachable();
}

inline bool IsCatalogued(Ease ease) { return static_cast<unsigned>(ease) < static_cast<unsigned>(kEaseCount); }

} // namespace hs::ease_detail
