#pragma once
// A float function of time given by keyframes (time, value, in and out tangents), evaluated
// with cubic Hermite segments. A tangent left out follows its segment's straight line, so two
// keys without tangents give a linear ramp. Outside its keys a curve holds the end values.
// A value type: components own their curves as plain fields.
#include <optional>
#include <vector>

#include "engine/data/FieldCodec.h"

namespace hs {

struct CurveKey {
    float time = 0;
    float value = 0;
    std::optional<float> inTangent;   // slope arriving at the key
    std::optional<float> outTangent;  // slope leaving the key
};

class Curve {
public:
    Curve() = default;
    explicit Curve(std::vector<CurveKey> keys);
    static Curve Linear(float time0, float value0, float time1, float value1);
    static Curve Constant(float value);

    // 0 for a curve without keys.
    float Evaluate(float time) const;

    // Keeps the keys sorted by time; a key at the time of an existing one replaces it.
    void AddKey(const CurveKey& key);
    void AddKey(float time, float value) { AddKey(CurveKey{time, value, {}, {}}); }
    const std::vector<CurveKey>& Keys() const { return keys_; }
    bool Empty() const { return keys_.empty(); }
    float StartTime() const { return keys_.empty() ? 0.0f : keys_.front().time; }
    float EndTime() const { return keys_.empty() ? 0.0f : keys_.back().time; }

    bool operator==(const Curve& o) const;

private:
    std::vector<CurveKey> keys_;
};

// A list of keys, each [time, value], [time, value, inTangent, outTangent] or
// {"time": t, "value": v, "inTangent": a, "outTangent": b} (tangents optional).
template <> struct FieldCodec<Curve> {
    static bool Read(const Json& j, Curve& out, ReadContext& ctx);
    static Json Write(const Curve& v, WriteContext& ctx);
};

} // namespace hs
