/*
 * Pins down the numbers the Lerp helpers give: timed shapes that advance a timer owned by the
 * caller, rate steps that cover a share of the remaining distance, and an angle step. Each test
 * builds its own clock, so the frame delta is a chosen number and not real time. The timed helpers
 * take the timer by reference, so repeated calls on one variable act like successive frames; the
 * rate steps work from their arguments alone.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/util/Lerp.h"

namespace hs {
namespace {

Time Clock(float dt) {
    Time t;
    t.deltaTime = dt;
    return t;
}

TEST(LerpTest, LerpLinear_AdvancesTheTimerFirst_AndHoldsTheEndOnceDone) {
    Time clock = Clock(0.25f);
    float timer = 0, time = 1;
    // The timer moves to 0.25 before the value is taken, so the first call already gives 2.5 and
    // not 0.
    EXPECT_FLOAT_EQ(Lerp::LerpLinear(clock, 0.0f, 10.0f, timer, time), 2.5f);
    EXPECT_FLOAT_EQ(timer, 0.25f);
    Lerp::LerpLinear(clock, 0.0f, 10.0f, timer, time);
    Lerp::LerpLinear(clock, 0.0f, 10.0f, timer, time);
    EXPECT_FLOAT_EQ(Lerp::LerpLinear(clock, 0.0f, 10.0f, timer, time), 10.0f);
    EXPECT_FLOAT_EQ(Lerp::LerpLinear(clock, 0.0f, 10.0f, timer, time), 10.0f);
    // The value stops at the end but the timer does not: the fifth call still adds its 0.25.
    // Quarters are exact in binary, so no rounding creeps in.
    EXPECT_FLOAT_EQ(timer, 1.25f);
    EXPECT_FLOAT_EQ(time, 1.0f);
}

// The shapes at a given fraction t, reached with Δt 0 (a stopped clock) so that the timer is
// exactly t; a stopped clock also must leave the timer where it is.
TEST(LerpTest, TimedShapes_AtKnownFractions_WithAStoppedClock) {
    using Fn = std::function<Vec2(const Time&, Vec2, Vec2, float&, float&)>;
    struct Case {
        const char* name;
        Fn fn;
        float t;
        float fraction;
    };
    // The wrappers settle on the Vec2 form of each helper, so that all three fit one function
    // type.
    auto linear = [](const Time& c, Vec2 a, Vec2 b, float& tm, float& d) { return Lerp::LerpLinear(c, a, b, tm, d); };
    auto sine = [](const Time& c, Vec2 a, Vec2 b, float& tm, float& d) { return Lerp::LerpSin(c, a, b, tm, d); };
    auto smoother = [](const Time& c, Vec2 a, Vec2 b, float& tm, float& d) { return Lerp::LerpSmootherstep(c, a, b, tm, d); };
    // The sine shape is sin(t * pi / 2), about 0.7071 at one half. Smootherstep is 6t^5 - 15t^4 +
    // 10t^3; at a quarter that is 0.005859 - 0.058594 + 0.15625 = 0.103516.
    const std::vector<Case> cases = {
        {"linear half", linear, 0.5f, 0.5f},
        {"sine half", sine, 0.5f, 0.70710677f},
        {"sine end", sine, 1.0f, 1.0f},
        {"smootherstep half", smoother, 0.5f, 0.5f},
        {"smootherstep quarter", smoother, 0.25f, 0.103515625f},
        {"smootherstep start", smoother, 0.0f, 0.0f},
        {"past the end clamps", smoother, 3.0f, 1.0f},
    };
    const Time stopped = Clock(0);
    const Vec2 a{2, -4}, b{6, 4};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A duration of 2 makes the division by it visible; with 1, a helper that left it out
        // would pass too.
        float timer = k.t * 2.0f, time = 2.0f;
        Vec2 v = k.fn(stopped, a, b, timer, time);
        EXPECT_FLOAT_EQ(v.x, a.x + (b.x - a.x) * k.fraction);
        EXPECT_FLOAT_EQ(v.y, a.y + (b.y - a.y) * k.fraction);
        EXPECT_EQ(timer, k.t * 2.0f);
    }
    float timer = 1, time = 2;
    EXPECT_FLOAT_EQ(Lerp::LerpSin(stopped, 0.0f, 10.0f, timer, time), 7.0710677f);
}

TEST(LerpTest, ZeroDuration_GivesTheEndValueAtOnce) {
    float timer = 0, time = 0;
    // Timer over duration would divide by zero here, so the end value has to come from a case of
    // its own.
    EXPECT_FLOAT_EQ(Lerp::LerpLinear(Clock(0.016f), 3.0f, 7.0f, timer, time), 7.0f);
    timer = 0;
    Vec2 v = Lerp::LerpSmootherstep(Clock(0.016f), Vec2{0, 0}, Vec2{1, 2}, timer, time);
    EXPECT_EQ(v, (Vec2{1, 2}));
    // Even before the timer moves, on a stopped clock.
    timer = 0;
    EXPECT_FLOAT_EQ(Lerp::LerpSin(Clock(0), 3.0f, 7.0f, timer, time), 7.0f);
    EXPECT_EQ(timer, 0.0f);
}

TEST(LerpTest, RateSteps_MoveAShareOfTheRemainder) {
    struct Case {
        const char* name;
        float dt, a, b, speed, expected;
    };
    // The share is speed times delta and is not limited to 1: 2 * 0.25 moves half of the way from
    // 0 to 10, while 4 * 0.5 moves twice the distance and ends at 20.
    const std::vector<Case> floats = {
        {"a share", 0.25f, 0, 10, 2, 5},
        {"share 1 lands on b", 0.5f, 4, 10, 2, 10},
        {"share above 1 overshoots", 0.5f, 0, 10, 4, 20},
        {"stopped clock returns a", 0, 3, 10, 5, 3},
    };
    for (const Case& k : floats) {
        SCOPED_TRACE(k.name);
        EXPECT_FLOAT_EQ(Lerp::LerpDis(Clock(k.dt), k.a, k.b, k.speed), k.expected);
        Vec2 v = Lerp::LerpDis(Clock(k.dt), Vec2{k.a, -k.a}, Vec2{k.b, -k.b}, k.speed);
        EXPECT_FLOAT_EQ(v.x, k.expected);
        EXPECT_FLOAT_EQ(v.y, -k.expected);
    }
}

TEST(LerpTest, RateStep_OfIntegers_TruncatesTowardZero) {
    struct Case {
        int64_t a, b;
        float speed, dt;
        int64_t expected;
    };
    // The rows around 5'000'000'000 guard precision: floats of that size are 512 apart, so a sum
    // done in float would lose the step of 25.
    const std::vector<Case> cases = {
        {0, 100, 0.5f, 0.01f, 0},      // a step of 0.5 is no step
        {0, 100, 1, 0.25f, 25},
        {0, 100, 1, 0.019f, 1},        // 1.9 → 1
        {100, 0, 0.5f, 0.01f, 100},    // -0.5 → 0, not -1
        {100, 0, 1, 0.019f, 99},
        {5'000'000'000, 5'000'000'100, 1, 0.25f, 5'000'000'025},
        {7, 9, 1, 0, 7},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.a) + " to " + std::to_string(k.b));
        EXPECT_EQ(Lerp::LerpDis(Clock(k.dt), k.a, k.b, k.speed), k.expected);
    }
}

TEST(LerpTest, AngleStep_TakesTheShortWay_WithoutWrapping) {
    struct Case {
        float a, b, speed, dt, expected;
    };
    // The difference is brought to at most half a turn before it is scaled, and the result is left
    // unwrapped. From 350 to 10 the raw -340 becomes +20, giving 370; from 0 to 190 it becomes
    // -170.
    const std::vector<Case> cases = {
        {350, 10, 1, 1, 370},     // upward through 360
        {350, 10, 0.5f, 0.5f, 355},
        {0, 180, 1, 1, 180},
        {0, 190, 1, 1, -170},
        {10, 350, 1, 1, -10},
        {0, 720, 1, 1, 0},
        {45, 90, 1, 0, 45},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.a) + " to " + std::to_string(k.b));
        EXPECT_FLOAT_EQ(Lerp::LerpDisAngle(Clock(k.dt), k.a, k.b, k.speed), k.expected);
    }
}

TEST(LerpTest, InsideAPhysicsStep_TheFixedStepIsTheDelta) {
    Time clock = Clock(0.25f);
    clock.inPhysicsStep = true;
    // A result of 2 means a step of 0.02 was used; the clock's own 0.25 would have given 25.
    EXPECT_FLOAT_EQ(Lerp::LerpDis(clock, 0.0f, 100.0f, 1.0f), 2.0f);
}

} // namespace
} // namespace hs
