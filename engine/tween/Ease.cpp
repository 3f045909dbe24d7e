/*
 * Guards the raw curves and ties each easing to its name. EaseValue settles the ends and unknown
 * identifiers before it calls Curve, which accepts neither; the two name functions read one table
 * in opposite directions.
 */
#include "engine/tween/Ease.h"

#include "engine/tween/EaseCurves.h"

namespace hs {

namespace {

// Indexed by the enum's value, so the order must match Ease exactly; a new curve needs its name at
// the same position.
constexpr std::string_view kNames[kEaseCount] = {
    "Linear",
    "InSine", "OutSine", "InOutSine",
    "InQuad", "OutQuad", "InOutQuad",
    "InCubic", "OutCubic", "InOutCubic",
    "InQuart", "OutQuart", "InOutQuart",
    "InQuint", "OutQuint", "InOutQuint",
    "InExpo", "OutExpo", "InOutExpo",
    "InCirc", "OutCirc", "InOutCirc",
    "InBack", "OutBack", "InOutBack",
    "InElastic", "OutElastic", "InOutElastic",
    "InBounce", "OutBounce", "InOutBounce",
};

} // namespace

float EaseValue(Ease ease, float t) {
    if (!(t > 0)) return 0;  // also NaN
    if (t >= 1) return 1;
    // Curve has no default case, so an unknown identifier must be replaced before the call.
    return ease_detail::Curve(ease_detail::IsCatalogued(ease) ? ease : Ease::Linear, t);
}

std::string_view EaseName(Ease ease) {
    int i = static_cast<int>(ease);
    return i >= 0 && i < kEaseCount ? kNames[i] : kNames[0];
}

std::optional<Ease> EaseFromName(std::string_view name) {
    for (int i = 0; i < kEaseCount; ++i)
        if (kNames[i] == name) return static_cast<Ease>(i);
    return std::nullopt;
}

} // namespace hs
