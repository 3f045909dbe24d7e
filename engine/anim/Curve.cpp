#include "engine/anim/Curve.h"

#include <algorithm>

namespace hs {

Curve::Curve(std::vector<CurveKey> keys) {
    for (const CurveKey& k : keys) AddKey(k);
}

Curve Curve::Linear(float time0, float value0, float time1, float value1) {
    Curve c;
    c.AddKey(time0, value0);
    c.AddKey(time1, value1);
    return c;
}

Curve Curve::Constant(float value) {
    Curve c;
    c.AddKey(0, value);
    return c;
}

void Curve::AddKey(const CurveKey& key) {
    auto it = std::lower_bound(keys_.begin(), keys_.end(), key.time,
                               [](const CurveKey& k, float t) { return k.time < t; });
    if (it != keys_.end() && it->time == key.time) *it = key;
    else keys_.insert(it, key);
}

float Curve::Evaluate(float time) const {
    if (keys_.empty()) return 0;
    if (!(time > keys_.front().time)) return keys_.front().value;  // also NaN
    if (time >= keys_.back().time) return keys_.back().value;
    auto it = std::upper_bound(keys_.begin(), keys_.end(), time,
                               [](float t, const CurveKey& k) { return t < k.time; });
    const CurveKey& b = *it;
    const CurveKey& a = *(it - 1);
    float span = b.time - a.time;
    if (span <= 0) return b.value;
    float slope = (b.value - a.value) / span;
    float m0 = a.outTangent.value_or(slope);
    float m1 = b.inTangent.value_or(slope);
    float s = (time - a.time) / span;
    float s2 = s * s, s3 = s2 * s;
    float h00 = 2 * s3 - 3 * s2 + 1;
    float h10 = s3 - 2 * s2 + s;
    float h01 = -2 * s3 + 3 * s2;
    float h11 = s3 - s2;
    return h00 * a.value + h10 * span * m0 + h01 * b.value + h11 * span * m1;
}

bool Curve::operator==(const Curve& o) const {
    if (keys_.size() != o.keys_.size()) return false;
    for (size_t i = 0; i < keys_.size(); ++i) {
        const CurveKey &a = keys_[i], &b = o.keys_[i];
        if (a.time != b.time || a.value != b.value || a.inTangent != b.inTangent || a.outTangent != b.outTangent)
            return false;
    }
    return true;
}

} // namespace hs
