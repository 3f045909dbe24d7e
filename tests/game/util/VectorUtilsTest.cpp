/*
 * Checks the VectorUtils helpers that read and set a vector's angle and length, and those that
 * treat a Vec2 as a range from x to y. The setters change their argument in place, so the tests
 * compare the vector after the call. Computed results are compared within a tolerance, while the
 * untouched zero vector and the replayed random draws must match exactly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "game/util/VectorUtils.h"

namespace hs {
namespace {

constexpr float kEps = 1e-5f;

TEST(VectorUtilsTest, Angles_ReadInRadiansAndDegrees) {
    struct Case {
        Vec2 v;
        float degrees;
    };
    // The negative x axis reads as +180, not -180, and the zero vector reads as 0 instead of NaN.
    const std::vector<Case> cases = {{{1, 0}, 0}, {{0, 1}, 90}, {{0, -1}, -90}, {{-1, 0}, 180}, {{1, 1}, 45}, {{0, 0}, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.v.x) + "," + std::to_string(k.v.y));
        EXPECT_NEAR(VectorUtils::GetDeg(k.v), k.degrees, 1e-4f);
        EXPECT_NEAR(VectorUtils::GetRad(k.v), k.degrees * VectorUtils::kDeg2Rad, kEps);
    }
}

TEST(VectorUtilsTest, MagnitudeSetters_KeepOrRecomputeTheDirection) {
    enum class Op { SetMag, ClampMag };
    struct Case {
        const char* name;
        Op op;
        Vec2 v;
        float mag;
        Vec2 expected;
    };
    // {3, 4} has length 5, so setting 10 doubles it and clamping to 2 scales it by 0.4. A bound of
    // -2 is also exceeded by 5, giving a scale of -0.4 and a flip.
    const std::vector<Case> cases = {
        {"zero vector gets +x", Op::SetMag, {0, 0}, 2, {2, 0}},
        {"set keeps direction", Op::SetMag, {3, 4}, 10, {6, 8}},
        {"negative flips", Op::SetMag, {3, 4}, -5, {-3, -4}},
        {"clamp of zero stays zero", Op::ClampMag, {0, 0}, 2, {0, 0}},
        {"clamp shortens", Op::ClampMag, {3, 4}, 2, {1.2f, 1.6f}},
        {"clamp leaves a short one", Op::ClampMag, {3, 4}, 10, {3, 4}},
        {"clamp to a negative bound flips", Op::ClampMag, {3, 4}, -2, {-1.2f, -1.6f}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Vec2 v = k.v;
        if (k.op == Op::SetMag) VectorUtils::SetMag(v, k.mag);
        else VectorUtils::ClampMag(v, k.mag);
        EXPECT_NEAR(v.x, k.expected.x, kEps);
        EXPECT_NEAR(v.y, k.expected.y, kEps);
    }
}

TEST(VectorUtilsTest, AngleSetters_KeepTheLengthOrSetBoth) {
    // The same vector runs through the steps: its length of 5 survives both turns until SetRadMag
    // replaces it.
    Vec2 v{3, 4};
    VectorUtils::SetDeg(v, 90);
    EXPECT_NEAR(v.x, 0, 1e-4f);
    EXPECT_NEAR(v.y, 5, kEps);
    VectorUtils::SetRad(v, 3.1415927f);
    EXPECT_NEAR(v.x, -5, kEps);
    EXPECT_NEAR(v.y, 0, 1e-4f);
    VectorUtils::SetRadMag(v, 0, 2);
    EXPECT_NEAR(v.x, 2, kEps);
    EXPECT_NEAR(v.y, 0, kEps);
    Vec2 zero{0, 0};
    // With no length to keep, the angle is lost.
    VectorUtils::SetDeg(zero, 45);
    EXPECT_EQ(zero, (Vec2{0, 0}));
}

TEST(VectorUtilsTest, Ranges_MapValuesAndPercentsWithoutClamping) {
    const Vec2 range{0, 10};
    EXPECT_FLOAT_EQ(VectorUtils::PercentOf(range, 15), 1.5f);
    EXPECT_FLOAT_EQ(VectorUtils::PercentOf(range, 2.5f), 0.25f);
    EXPECT_FLOAT_EQ(VectorUtils::PercentBy(range, -0.5f), -5);
    // 2 + 0.5 * (4 - 2) = 3.
    EXPECT_FLOAT_EQ(VectorUtils::PercentBy(Vec2{2, 4}, 0.5f), 3);
}

TEST(VectorUtilsTest, Random_StaysInTheRange_AndFollowsTheSeed) {
    const Vec2 range{2, 5};
    Random random(7);
    // Both start beyond the far end of the range, so the first draw replaces them.
    float lo = 10, hi = -10;
    std::vector<float> first;
    for (int i = 0; i < 2000; ++i) {
        float r = VectorUtils::Random(random, range);
        ASSERT_GE(r, 2.0f);
        ASSERT_LE(r, 5.0f);
        lo = std::min(lo, r);
        hi = std::max(hi, r);
        if (i < 5) first.push_back(r);
    }
    EXPECT_LT(lo, 2.05f);
    EXPECT_GT(hi, 4.95f);
    // Reseeding must restart the sequence, so the first five draws come back in order.
    random.Seed(7);
    for (float f : first) EXPECT_EQ(VectorUtils::Random(random, range), f);
    EXPECT_EQ(VectorUtils::Random(random, Vec2{3, 3}), 3.0f);
}

} // namespace
} // namespace hs
