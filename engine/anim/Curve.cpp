/*
 * Turns time-and-value keys into a smooth float function and moves such curves in and out of JSON.
 * AddKey keeps the keys sorted with one key per time, and Evaluate depends on that order for its
 * binary search. The constructor, Linear and Constant all build through AddKey, so no curve starts
 * out unsorted. The codec's Read parses each list entry with ReadKey and replaces the target only
 * when the whole list is good. Write emits the object form, which Read accepts back.
 */
#include "engine/anim/Curve.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace hs {

// Keys may come in any order; of two at the same time, the later in the list wins.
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

// lower_bound gives the first key not earlier than the new one, which is either the key to
// overwrite or the place to insert. Adding time 1 to keys at 0 and 2 inserts before the 2.
void Curve::AddKey(const CurveKey& key) {
    auto it = std::lower_bound(keys_.begin(), keys_.end(), key.time,
                               [](const CurveKey& k, float t) { return k.time < t; });
    if (it != keys_.end() && it->time == key.time) *it = key;
    else keys_.insert(it, key);
}

float Curve::Evaluate(float time) const {
    if (keys_.empty()) return 0;
    // With the next line this leaves only times strictly between the first and last key, so the
    // search below has a key on both sides. A curve with one key is answered here or on the next
    // line.
    if (!(time > keys_.front().time)) return keys_.front().value;  // also NaN
    if (time >= keys_.back().time) return keys_.back().value;
    // Finds the first key later than the time. A time exactly on an inner key makes that key the
    // left end, where s is 0 and the result is its own value.
    auto it = std::upper_bound(keys_.begin(), keys_.end(), time,
                               [](float t, const CurveKey& k) { return t < k.time; });
    const CurveKey& b = *it;
    const CurveKey& a = *(it - 1);
    float span = b.time - a.time;
    if (span <= 0) return b.value;
    float slope = (b.value - a.value) / span;
    // An explicit tangent of 0 is kept as a flat slope; only a missing one falls back to the
    // straight line.
    float m0 = a.outTangent.value_or(slope);
    float m1 = b.inTangent.value_or(slope);
    float s = (time - a.time) / span;
    float s2 = s * s, s3 = s2 * s;
    float h00 = 2 * s3 - 3 * s2 + 1;
    float h10 = s3 - 2 * s2 + s;
    float h01 = -2 * s3 + 3 * s2;
    float h11 = s3 - s2;
    // Tangents are slopes per unit of time while s runs from 0 to 1, hence the factor span. Keys
    // (0, 0) and (2, 10) without tangents at time 0.5: slope 5, s 0.25, and 0.140625*2*5 +
    // 0.15625*10 - 0.046875*2*5 = 2.5, on the line.
    return h00 * a.value + h10 * span * m0 + h01 * b.value + h11 * span * m1;
}

// Compares exactly, without tolerance. A missing tangent differs from one set to the segment's
// slope, though both evaluate alike.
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

namespace hs {

namespace {
// Fills k as it goes, so after a false return k may be half written and the caller must drop it.
bool ReadKey(const Json& j, CurveKey& k, ReadContext& ctx) {
    auto number = [&](const Json& v, const char* what, float& out) {
        if (!v.is_number()) {
            ctx.Fail(std::string("expected a number for ") + what);
            return false;
        }
        // A float holds less than a double: beyond its range the key would be infinite.
        if (!(std::fabs(v.get<double>()) <= std::numeric_limits<float>::max())) {
            ctx.Fail(std::string("value ") + v.dump() + " for " + what + " is out of range");
            return false;
        }
        out = v.get<float>();
        return true;
    };
    if (j.is_array()) {
        if (j.size() != 2 && j.size() != 4) {
            ctx.Fail("expected [time, value] or [time, value, inTangent, outTangent]");
            return false;
        }
        float in = 0, out = 0;
        if (!number(j[0], "the time", k.time) || !number(j[1], "the value", k.value)) return false;
        // Both tangents are read before either is stored; the array form cannot give just one.
        if (j.size() == 4) {
            if (!number(j[2], "the in tangent", in) || !number(j[3], "the out tangent", out)) return false;
            k.inTangent = in;
            k.outTangent = out;
        }
        return true;
    }
    if (j.is_object()) {
        // Unknown and missing fields are all reported before giving up, so one load shows every
        // misnamed field of the key.
        bool ok = true;
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& name = it.key();
            if (name != "time" && name != "value" && name != "inTangent" && name != "outTangent") {
                ReadContext::Scope s(ctx, name);
                ctx.Fail("unknown key field \"" + name + "\" (time, value, inTangent, outTangent)");
                ok = false;
            }
        }
        for (const char* need : {"time", "value"})
            if (!j.contains(need)) {
                ctx.Fail(std::string("a key needs \"") + need + "\"");
                ok = false;
            }
        if (!ok) return false;
        {
            ReadContext::Scope s(ctx, "time");
            if (!number(j["time"], "the time", k.time)) return false;
        }
        {
            ReadContext::Scope s(ctx, "value");
            if (!number(j["value"], "the value", k.value)) return false;
        }
        for (auto [name, slot] : {std::pair{"inTangent", &k.inTangent}, std::pair{"outTangent", &k.outTangent}}) {
            // An absent tangent leaves the optional empty, which Evaluate reads as the straight
            // line.
            if (!j.contains(name)) continue;
            ReadContext::Scope s(ctx, name);
            float v = 0;
            if (!number(j[name], name, v)) return false;
            *slot = v;
        }
        return true;
    }
    ctx.Fail("expected a curve key: [time, value] or {\"time\": t, \"value\": v}");
    return false;
}
} // namespace

bool FieldCodec<Curve>::Read(const Json& j, Curve& out, ReadContext& ctx) {
    if (!j.is_array()) {
        ctx.Fail("expected a curve: a list of keys");
        return false;
    }
    std::vector<CurveKey> keys;
    // A bad key does not end the loop: the keys after it are still checked and reported.
    bool ok = true;
    for (size_t i = 0; i < j.size(); ++i) {
        ReadContext::Scope s(ctx, std::to_string(i));
        CurveKey k;
        if (ReadKey(j[i], k, ctx)) keys.push_back(k);
        else ok = false;
    }
    // On failure the caller's curve stays as it was. An empty list is valid and gives a curve that
    // evaluates to 0.
    if (ok) out = Curve(std::move(keys));
    return ok;
}

Json FieldCodec<Curve>::Write(const Curve& v, WriteContext&) {
    Json a = Json::array();
    for (const CurveKey& k : v.Keys()) {
        Json o = Json::object();
        o["time"] = k.time;
        o["value"] = k.value;
        // A missing tangent is left out rather than written as a number, so it still follows its
        // segment after later edits to the keys.
        if (k.inTangent) o["inTangent"] = *k.inTangent;
        if (k.outTangent) o["outTangent"] = *k.outTangent;
        a.push_back(std::move(o));
    }
    return a;
}

} // namespace hs
