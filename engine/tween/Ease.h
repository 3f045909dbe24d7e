#pragma once
// The easing catalogue: an identifier per curve, the curve's value at a normalised time, and the
// identifier's name as written in scene data ("OutCubic", "InOutSine", "Linear"). Curves map
// 0 to 0 and 1 to 1; back and elastic overshoot in between.
#include <optional>
#include <string_view>

namespace hs {

enum class Ease : unsigned char {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
};

inline constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;
// What a tween eases with unless told otherwise.
inline constexpr Ease kDefaultEase = Ease::OutCubic;

// `t` is clamped to [0, 1]; an identifier outside the catalogue eases linearly.
float EaseValue(Ease ease, float t);
// The scene-data name; "Linear" for an identifier outside the catalogue.
std::string_view EaseName(Ease ease);
// Exact names only, so a typo in scene data is reported rather than guessed at.
std::optional<Ease> EaseFromName(std::string_view name);

// Reading an Ease field from scene data needs "engine/tween/EaseCodec.h". Declared here so that
// registering such a field without it fails to compile instead of reading the field as a
// registered enum.
template <class T> struct FieldCodec;
template <> struct FieldCodec<Ease>;

} // namespace hs
