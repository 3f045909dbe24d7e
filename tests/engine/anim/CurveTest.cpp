/*
 * Checks curve evaluation against a table of hand-computed points, then checks how AddKey orders
 * and replaces keys.
 */
#include <gtest/gtest.h>

#include "engine/anim/Curve.h"

using namespace hs;

namespace {

struct CurveCase {
    const char* name;
    Curve curve;
    float time;
    float expected;
};
void PrintTo(const CurveCase& c, std::ostream* os) { *os << c.name; }

class CurveEvaluate : public ::testing::TestWithParam<CurveCase> {};

TEST_P(CurveEvaluate, GivesTheExpectedValue) {
    EXPECT_NEAR(GetParam().curve.Evaluate(GetParam().time), GetParam().expected, 1e-5f);
}

const Curve kRamp = Curve::Linear(0, 0, 2, 1);
// Flat tangents at both ends: the smoothstep shape.
const Curve kEase({{0, 0, 0.0f, 0.0f}, {1, 1, 0.0f, 0.0f}});
// Keys are time, value, in-tangent and out-tangent. Unset tangents give straight segments here, so
// 0.25 lies halfway up to 2.
const Curve kPeak({{0, 0, {}, {}}, {0.5f, 2, {}, {}}, {1, 0, {}, {}}});

// Flat tangents give 3t² - 2t³: at 0.25 that is 0.1875 - 0.03125 = 0.15625. In the steep case the
// unset in-tangent takes the segment's slope, 1, so the middle is 0.5 + (4 - 1) / 8 = 0.875.
INSTANTIATE_TEST_SUITE_P(
    Table, CurveEvaluate,
    ::testing::Values(CurveCase{"Empty", Curve(), 0.3f, 0},
                      CurveCase{"SingleKeyAnywhere", Curve::Constant(3), -5, 3},
                      CurveCase{"LinearAtQuarter", kRamp, 0.5f, 0.25f},
                      CurveCase{"LinearAtEnd", kRamp, 2, 1},
                      CurveCase{"ClampedBefore", kRamp, -1, 0},
                      CurveCase{"ClampedAfter", kRamp, 10, 1},
                      CurveCase{"FlatTangentsMid", kEase, 0.5f, 0.5f},
                      CurveCase{"FlatTangentsQuarter", kEase, 0.25f, 0.15625f},
                      CurveCase{"ThreeKeysRisingHalf", kPeak, 0.25f, 1},
                      CurveCase{"ThreeKeysAtPeak", kPeak, 0.5f, 2},
                      CurveCase{"ThreeKeysFalling", kPeak, 0.75f, 1},
                      CurveCase{"SteepOutTangent", Curve({{0, 0, {}, 4.0f}, {1, 1, {}, {}}}), 0.5f, 0.875f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Curve, AddKey_KeepsKeysSortedAndReplacesOneAtTheSameTime) {
    Curve c;
    c.AddKey(1, 10);
    c.AddKey(0, 0);
    // Replaces the 10 at time 1, so halfway from 0 to 20 gives 10.
    c.AddKey(1, 20);
    ASSERT_EQ(c.Keys().size(), 2u);
    EXPECT_EQ(c.Keys()[0].time, 0);
    EXPECT_EQ(c.Keys()[1].value, 20);
    EXPECT_FLOAT_EQ(c.Evaluate(0.5f), 10);
}

} // namespace
