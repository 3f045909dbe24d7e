#pragma once
// Easing identifiers as scene data: a field of type hs::Ease is written as its name
// ("OutCubic", "InOutSine", "Linear"). A misspelt name is refused rather than guessed at, with a
// hint when only the letter case is wrong.
#include "engine/data/FieldCodec.h"
#include "engine/tween/Ease.h"

namespace hs {

template <> struct FieldCodec<Ease> {
    static bool Read(const Json& j, Ease& out, ReadContext& ctx);
    static Json Write(const Ease& v, WriteContext& ctx);
};

} // namespace hs
