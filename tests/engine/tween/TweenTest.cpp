/*
 * Steps tweens by hand and checks what they write, when they complete and what their handles can
 * still do. Tween::To takes a getter for the start value and a setter for the moving one, and
 * nothing moves until TestWorld::Step runs a pass. The fixture supplies one float and a log of its
 * writes. Many timings use quarter-second steps, which binary floats add exactly, so their results
 * can be compared closely. Later tests cover loops, changes made during a pass, destroyed targets,
 * throwing setters, the Transform shortcuts and the punch curve.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Log.h"
#include "engine/tween/Tween.h"
#include "support/TestWorld.h"

using namespace hs;

namespace {

// A float that records every write, and a world to step it in.
class TweenTest : public ::testing::Test {
public:
    test::TestWorld w;
    float value = 0;
    std::vector<float> writes;
    int completions = 0;

    // The getter reads the fixture's value when the tween begins to move, so a second tween
    // continues from where the first one left it.
    TweenHandle FloatTo(float end, float duration) {
        return Tween::To(
            w.world(), [this] { return value; },
            [this](float v) {
                value = v;
                writes.push_back(v);
            },
            end, duration);
    }
};

TEST_F(TweenTest, StartingCallWritesNothing_FirstPassMovesByTheFrameDelta) {
    auto h = FloatTo(10, 1).SetEase(Ease::Linear);
    EXPECT_TRUE(writes.empty());
    EXPECT_TRUE(h.IsActive());
    w.Step(0.25f);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_FLOAT_EQ(value, 2.5f);
}

TEST_F(TweenTest, TweenStartedInAFrameHookMovesInThatFramesPass_NotInsideTheHook) {
    struct Starter : Component {
        TweenTest* t = nullptr;
        // Starts at a number no test run would give, so a hook that did not run cannot pass for
        // one that saw no writes.
        size_t writesInsideHook = 99;
        void OnUpdate() override {
            if (GetTime().frameCount != 1) return;
            t->FloatTo(1, 1).SetEase(Ease::Linear);
            writesInsideHook = t->writes.size();
        }
    };
    auto& s = w.Create("s").AddComponent<Starter>();
    s.t = this;
    w.Step(0.25f);
    EXPECT_EQ(s.writesInsideHook, 0u);
    // The tween pass comes after OnUpdate in the same frame, so the single step already moves the
    // new tween by its 0.25 s.
    EXPECT_EQ(writes, (std::vector<float>{0.25f}));
}

TEST_F(TweenTest, CompletesExactlyOnceAndTheLastWriteIsTheEndValue) {
    float valueSeenByCallback = -1;
    // OutBack overshoots its end value on the way, so landing on exactly 3 shows that the end
    // value itself is written last.
    FloatTo(3, 1).SetEase(Ease::OutBack).OnComplete([&] {
        ++completions;
        valueSeenByCallback = value;
    });
    // Three steps make 0.9 s, just short of the end; the fourth reaches 1.2 s and completes.
    w.Step(0.3f, 3);
    EXPECT_EQ(completions, 0);
    w.Step(0.3f);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(writes.back(), 3.0f);
    EXPECT_EQ(valueSeenByCallback, 3.0f);
    size_t n = writes.size();
    w.Step(0.3f, 5);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(writes.size(), n);
}

TEST_F(TweenTest, DurationReachedBySummedFrameDeltasCompletesOnTime) {
    FloatTo(1, 1).OnComplete([&] { ++completions; });
    // 1/60 has no exact binary form, so sixty of them may add up to slightly less than 1.
    // Completion must still come on the sixtieth step and not one frame late.
    w.Step(1.0f / 60.0f, 60);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, ZeroDurationCompletesOnItsFirstPass) {
    FloatTo(4, 0).OnComplete([&] { ++completions; });
    EXPECT_EQ(completions, 0);
    w.Step();
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(writes, (std::vector<float>{4}));
}

TEST_F(TweenTest, DelayedTweenReadsItsStartValueWhenItBeginsToMove) {
    FloatTo(10, 1).SetEase(Ease::Linear).SetDelay(0.5f);
    w.Step(0.25f);
    EXPECT_TRUE(writes.empty());
    value = 6;  // changed by someone else while the tween waits
    w.Step(0.3f);  // 0.25 s of delay left, then 0.05 s of movement from 6
    EXPECT_FLOAT_EQ(value, 6.2f);
    // Four more steps bring the movement to 1.05 s, past its duration, so the value stops at the
    // end.
    w.Step(0.25f, 4);
    EXPECT_EQ(value, 10);
}

TEST_F(TweenTest, ScaledTimeStandsStillAtTimeScaleZero_UnscaledMoves) {
    float scaled = 0, unscaled = 0;
    Tween::To(w.world(), [&] { return scaled; }, [&](float v) { scaled = v; }, 1.0f, 1).SetEase(Ease::Linear);
    Tween::To(w.world(), [&] { return unscaled; }, [&](float v) { unscaled = v; }, 1.0f, 1)
        .SetEase(Ease::Linear)
        .SetUnscaled();
    // Set before the first step, so the scaled tween has had no time at all when it is checked.
    w->SetTimeScale(0);
    w.Step(0.25f, 2);
    EXPECT_EQ(scaled, 0);
    EXPECT_FLOAT_EQ(unscaled, 0.5f);
    w->SetTimeScale(1);
    w.Step(0.25f);
    EXPECT_FLOAT_EQ(scaled, 0.25f);
    EXPECT_FLOAT_EQ(unscaled, 0.75f);
}

TEST_F(TweenTest, KillStopsWhereItIsWithoutCompletion) {
    auto h = FloatTo(10, 1).SetEase(Ease::Linear).OnComplete([&] { ++completions; });
    w.Step(0.25f, 2);
    h.Kill();
    EXPECT_FALSE(h.IsActive());
    w.Step(0.25f, 6);
    // Two quarters of the way to 10; the six steps after the kill would have carried it to the
    // end.
    EXPECT_EQ(value, 5);
    EXPECT_EQ(completions, 0);
    h.Kill();  // a second kill does nothing
    EXPECT_EQ(w->System<TweenSystem>().ActiveCount(), 0u);
}

TEST_F(TweenTest, StaleHandleCannotReachTheTweenThatReusedItsSlot) {
    // A duration of zero ends the tween in its first pass, which frees the slot for the next one
    // started.
    auto first = FloatTo(1, 0);
    w.Step();
    EXPECT_FALSE(first.IsActive());
    float other = 0;
    auto second = Tween::To(w.world(), [&] { return other; }, [&](float v) { other = v; }, 1.0f, 1);
    first.Kill();
    // Had either call reached the second tween, the check below would fail: a delay of 5 s would
    // leave the value at 0, and InBack would give another value at the halfway point.
    first.SetEase(Ease::InBack).SetDelay(5);
    EXPECT_TRUE(second.IsActive());
    w.Step(0.25f, 2);
    EXPECT_FLOAT_EQ(other, EaseValue(kDefaultEase, 0.5f));
}

TEST_F(TweenTest, HandleThatOutlivesItsWorldReadsInactive) {
    TweenHandle h;
    {
        test::TestWorld other;
        // The handle is declared outside this block, so it is still there when the world is
        // destroyed at the closing brace.
        h = Tween::To(other.world(), [] { return 0.0f; }, [](float) {}, 1.0f, 1);
        EXPECT_TRUE(h.IsActive());
    }
    EXPECT_FALSE(h.IsActive());
    h.Kill();
    // Setters on a dead handle do nothing but still return a handle, so a chain of calls needs no
    // check in between.
    h.SetEase(Ease::Linear).OnComplete([] {});
}

TEST_F(TweenTest, CompletionCallbackMayKillItsOwnTweenAndStartAnother) {
    TweenHandle first, second;
    size_t writesWhenSecondStarted = 0;
    first = FloatTo(1, 0.5f).OnComplete([&] {
        ++completions;
        // The handle was assigned before any step, so it already names the completing tween when
        // the callback runs.
        first.Kill();
        second = FloatTo(0, 0.5f).SetEase(Ease::Linear).OnComplete([&] { ++completions; });
        // Taken after the second tween starts, so a write made by the rest of this pass would show
        // as a difference below.
        writesWhenSecondStarted = writes.size();
    });
    w.Step(0.25f, 2);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(second.IsActive());
    EXPECT_EQ(writes.size(), writesWhenSecondStarted);  // not stepped in the pass that started it
    w.Step(0.25f);
    // The second tween runs from 1 back to 0 in half a second, so one quarter-second step puts it
    // at 0.5.
    EXPECT_FLOAT_EQ(value, 0.5f);
    w.Step(0.25f);
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(value, 0);
}

TEST_F(TweenTest, GettersAndSettersMayStartAndKillTweensMidPass) {
    // Hundreds of tweens started from inside the pass grow the pool while it is being walked.
    std::vector<float> extra(600, 0);
    // Fills indices from to from + 299, so the calls with 0 and 300 together cover the 600 values.
    auto startBatch = [&](size_t from) {
        for (size_t k = from; k < from + 300; ++k)
            Tween::To(w.world(), [&extra, k] { return extra[k]; }, [&extra, k](float v) { extra[k] = v; }, 1.0f, 1)
                .SetEase(Ease::Linear);
    };
    TweenHandle victim;
    int setterCalls = 0;
    float a = 0;
    Tween::To(
        w.world(),
        [&] {
            // The getter runs once, when its tween first moves. The batch is therefore started a
            // single time, in the first pass.
            startBatch(0);
            victim.Kill();
            return a;
        },
        [&](float v) {
            a = v;
            // The second setter call falls in the second step, so the upper half starts one step
            // after the lower: extra[300] is still 0 then and reaches 0.25 in the third.
            if (++setterCalls == 2) startBatch(300);
        },
        1.0f, 1)
        .SetEase(Ease::Linear);
    // Started after the tween whose getter kills it, and so later in the pass. The lambda captures
    // the variable by reference and sees this handle.
    victim = FloatTo(1, 1);
    w.Step(0.25f);
    EXPECT_FLOAT_EQ(a, 0.25f);
    EXPECT_TRUE(writes.empty());  // killed by the getter before its turn
    EXPECT_EQ(extra[0], 0);       // started during the pass: not moved in it
    w.Step(0.25f);
    EXPECT_FLOAT_EQ(a, 0.5f);
    EXPECT_FLOAT_EQ(extra[0], 0.25f);
    EXPECT_EQ(extra[300], 0);
    w.Step(0.25f);
    EXPECT_FLOAT_EQ(extra[599], 0.25f);
    // The 600 started during passes plus the one driving them; the victim is gone and nothing has
    // run its full second yet.
    EXPECT_EQ(w->System<TweenSystem>().ActiveCount(), 601u);
}

TEST_F(TweenTest, EndlessRestartLoopsNeverComplete) {
    FloatTo(1, 1).SetEase(Ease::Linear).SetLoops(-1).OnComplete([&] { ++completions; });
    // 202 steps make 50.5 s: fifty whole loops and half of the next, hence a value near 0.5.
    w.Step(0.25f, 4 * 50 + 2);
    EXPECT_EQ(completions, 0);
    EXPECT_NEAR(value, 0.5f, 1e-3f);
}

TEST_F(TweenTest, CountedRestartLoopsRunFromTheStartEachTime_AndCompleteOnceAfterTheLast) {
    FloatTo(1, 1).SetEase(Ease::Linear).SetLoops(3).OnComplete([&] { ++completions; });
    w.Step(0.25f, 5);
    EXPECT_FLOAT_EQ(value, 0.25f);  // a quarter into the second loop, from the start again
    // Eleven steps in total make 2.75 s, three quarters into the third loop. The twelfth reaches 3
    // s and completes.
    w.Step(0.25f, 6);
    EXPECT_FLOAT_EQ(value, 0.75f);
    EXPECT_EQ(completions, 0);
    w.Step(0.25f);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(value, 1);
    w.Step(0.25f, 4);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(value, 1);
}

TEST_F(TweenTest, YoyoLoopsRunBackAndEndAtTheStartAfterAnEvenCount) {
    FloatTo(1, 1).SetEase(Ease::Linear).SetLoops(2, LoopType::Yoyo).OnComplete([&] { ++completions; });
    w.Step(0.25f, 2);
    EXPECT_FLOAT_EQ(value, 0.5f);
    // Five steps make 1.25 s: one loop out to 1, then a quarter of the way back. Eight make 2 s
    // and end at 0.
    w.Step(0.25f, 3);
    EXPECT_FLOAT_EQ(value, 0.75f);  // on the way back
    w.Step(0.25f, 3);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(value, 0);
}

TEST_F(TweenTest, BoundTweenWritesNothingOnceItsComponentIsDestroyed) {
    struct Holder : Component {};
    auto& obj = w.Create("o");
    auto& holder = obj.AddComponent<Holder>();
    // Passing the component instead of the world ties the tween to its lifetime. The setter
    // records without changing value, so the getter's answer stays 0.
    Tween::To(holder, [this] { return value; }, [this](float v) { writes.push_back(v); }, 1.0f, 1)
        .OnComplete([&] { ++completions; });
    w.Step(0.25f);
    ASSERT_EQ(writes.size(), 1u);
    w->Destroy(obj);
    w.Step(0.25f, 8);
    EXPECT_EQ(writes.size(), 1u);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(w->System<TweenSystem>().ActiveCount(), 0u);
}

TEST_F(TweenTest, KillAllStopsOnlyTheTargetsTweens) {
    auto& a = w.Create("a");
    auto& b = w.Create("b");
    Tween::LocalMove(a.GetTransform(), {1, 0, 0}, 1);
    Tween::PunchScale(a.GetTransform(), {1, 1, 1}, 1);
    auto kept = Tween::LocalMove(b.GetTransform(), {1, 0, 0}, 1);
    // The move and the punch both count as tweens of the transform, though they drive different
    // properties.
    EXPECT_EQ(Tween::KillAll(a.GetTransform()), 2);
    w.Step(0.25f, 2);
    // Killed before the first step, so the move has not written anything.
    EXPECT_EQ(a.GetTransform().LocalPosition(), Vec3::Zero());
    EXPECT_TRUE(kept.IsActive());
}

TEST_F(TweenTest, ThrowingSetterIsReportedOnceAndItsTweenStops) {
    LogCapture log;
    auto& obj = w.Create("Thrower");
    int calls = 0;
    // Bound to an object, so that the log line can give its name beside the exception's text.
    Tween::To(obj, [] { return 0.0f; }, [&](float) { ++calls; throw std::runtime_error("boom"); }, 1.0f, 1);
    FloatTo(1, 1);
    w.Step(0.25f, 3);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains("Thrower")) << log.Lines()[0];
    EXPECT_TRUE(log.Contains("boom"));
    EXPECT_EQ(writes.size(), 3u);  // the other tween goes on
}

TEST_F(TweenTest, VectorAndColourValuesMoveComponentByComponent) {
    Color c{0, 0, 0, 0};
    Vec2 v{1, 1};
    Vec3 v3{0, 0, 0};
    Vec4 v4{4, 0, 0, -2};
    Tween::To(w.world(), [&] { return c; }, [&](Color x) { c = x; }, Color{1, 0.5f, 0, 1}, 1).SetEase(Ease::Linear);
    Tween::To(w.world(), [&] { return v; }, [&](Vec2 x) { v = x; }, Vec2{3, -1}, 1).SetEase(Ease::Linear);
    Tween::To(w.world(), [&] { return v3; }, [&](Vec3 x) { v3 = x; }, Vec3{2, -4, 6}, 1).SetEase(Ease::Linear);
    Tween::To(w.world(), [&] { return v4; }, [&](Vec4 x) { v4 = x; }, Vec4{0, 2, 4, 2}, 1).SetEase(Ease::Linear);
    // Halfway through: the first part of the Vec4 goes from 4 to 0 and stands at 2, the last from
    // -2 to 2 and stands at 0.
    w.Step(0.25f, 2);
    EXPECT_EQ(c, (Color{0.5f, 0.25f, 0, 0.5f}));
    EXPECT_EQ(v, (Vec2{2, 0}));
    EXPECT_EQ(v3, (Vec3{1, -2, 3}));
    EXPECT_EQ(v4, (Vec4{2, 1, 2, 0}));
}

// --- Transform shortcuts ------------------------------------------------------------------

void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(TweenTest, LocalAndWorldMovesUseTheirOwnSpaces) {
    auto& parent = w.Create("p");
    // The offset makes the two spaces differ. The child starts at world x 10 and is at 5 halfway,
    // while its sibling moves from a local position of zero.
    parent.GetTransform().SetLocalPosition({10, 0, 0});
    auto& child = w.Create("c", &parent);
    Tween::Move(child.GetTransform(), {0, 0, 4}, 1).SetEase(Ease::Linear);
    auto& other = w.Create("o", &parent);
    Tween::LocalMove(other.GetTransform(), {0, 2, 0}, 1).SetEase(Ease::Linear);
    w.Step(0.25f, 2);
    ExpectNear(child.GetTransform().Position(), {5, 0, 2});
    ExpectNear(other.GetTransform().LocalPosition(), {0, 1, 0});
    w.Step(0.25f, 2);
    // The local end value is compared exactly; the world position is computed through the parent
    // and gets a tolerance.
    EXPECT_EQ(other.GetTransform().LocalPosition(), (Vec3{0, 2, 0}));
    ExpectNear(child.GetTransform().Position(), {0, 0, 4});
}

TEST_F(TweenTest, LocalRotateTurnsTheShortestWay) {
    auto& o = w.Create("o");
    o.GetTransform().SetLocalEulerAngles({0, 350, 0});
    Tween::LocalRotate(o.GetTransform(), {0, 370, 0}, 1).SetEase(Ease::Linear);  // 20 degrees on, not 340 back
    w.Step(0.25f);
    EXPECT_NEAR(o.GetTransform().LocalEulerAngles().y, 355, 1e-2f);
    w.Step(0.25f);
    // Measured as an angle between rotations, because at this point the Euler reading could be
    // close to 0 or to 360.
    EXPECT_NEAR(Quat::Angle(o.GetTransform().LocalRotation(), Quat::Euler(0, 0, 0)), 0, 1e-2f);
    w.Step(0.25f, 2);
    EXPECT_NEAR(o.GetTransform().LocalEulerAngles().y, 10, 1e-3f);
}

TEST_F(TweenTest, PunchStartsAndEndsAtTheOriginalScale) {
    auto& o = w.Create("o");
    Transform& t = o.GetTransform();
    t.SetLocalScale({2, 2, 2});
    Tween::PunchScale(t, {0.2f, 0.2f, 0.2f}, 0.5f, 1, 0).SetEase(Ease::Linear).OnComplete([&] { ++completions; });
    std::vector<float> xs;
    // Ten steps of 0.05 s are the full 0.5 s, so xs[4] is taken at the halfway point and the last
    // entry at completion.
    for (int i = 0; i < 10; ++i) {
        w.Step(0.05f);
        xs.push_back(t.LocalScale().x);
    }
    EXPECT_NEAR(xs[4], 2.2f, 1e-4f);  // halfway through its single swing
    // After one step a tenth of the time has passed, and the single swing is half a sine wave: 0.2
    // * sin(0.1 * pi) above the original 2.
    EXPECT_NEAR(xs[0], 2 + 0.2f * std::sin(3.14159265f * 0.1f), 1e-4f);
    for (float x : xs) EXPECT_GE(x, 2.0f - 1e-6f);  // no swing back below the original without elasticity
    EXPECT_EQ(t.LocalScale(), (Vec3{2, 2, 2}));
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, EndlessPunchReturnsToTheOriginalScaleEveryLoop) {
    auto& o = w.Create("o");
    Transform& t = o.GetTransform();
    Tween::PunchScale(t, {0.1f, 0.1f, 0.1f}, 1.5f, 1, 0).SetEase(Ease::Linear).SetLoops(-1);
    for (int loop = 0; loop < 4; ++loop) {
        // Three steps make 0.75 s, half of the 1.5 s loop, where the swing is at its height of
        // 0.1. Three more end the loop at the original scale, so any drift would add up over the
        // four rounds.
        w.Step(0.25f, 3);
        ExpectNear(t.LocalScale(), {1.1f, 1.1f, 1.1f});
        w.Step(0.25f, 3);
        ExpectNear(t.LocalScale(), Vec3::One());
    }
}

struct PunchCase {
    float p;
    int vibrato;
    float elasticity;
    float offset;
};

TEST(PunchOffset, SwingsOutThenBackByTheElasticityAndDecays) {
    // With a vibrato of 3 each swing takes a fifth of the time and peaks in its middle, at heights
    // falling from 1 by 0.2. Backward swings are also multiplied by the elasticity: at 0.3 the
    // height 0.8 becomes -0.4 with an elasticity of 0.5.
    const PunchCase cases[] = {
        {0.0f, 3, 1, 0},         {1.0f, 3, 1, 0},      // rests at both ends
        {0.1f, 3, 1, 1.0f},      // first of five swings at its height
        {0.3f, 3, 1, -0.8f},     // the second swings back, lower
        {0.3f, 3, 0.5f, -0.4f},  // half as far back with half the elasticity
        {0.3f, 3, 0, 0.0f},      // not back at all without elasticity
        {0.5f, 3, 0, 0.6f},      // the third swings out again
        {0.9f, 3, 1, 0.2f},      // the last swing is the lowest
    };
    for (const auto& c : cases)
        EXPECT_NEAR(Tween::PunchOffset(c.p, c.vibrato, c.elasticity), c.offset, 1e-5f)
            << "p=" << c.p << " vibrato=" << c.vibrato << " elasticity=" << c.elasticity;
}

} // namespace
