/*
 * Steps a small world frame by frame and checks what FXUtils does to listed objects, emitters,
 * scale, sprite alpha and light. The fixture puts a probe and the component under test on one
 * object; tests set public fields, step by chosen times and read the result. Two kinds of state
 * recur: the playing flag, which decides whether a switch does anything, and the auto timers,
 * which clear their enable flag when they fire. The probe must be created before FXUtils, or it
 * would see the current frame's value instead of the one before.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/SpriteRenderer.h"
#include "game/fx/FXUtils.h"
#include "support/TestWorld.h"

using namespace hs;

namespace {

// Counts the enable/disable hooks its object gets, so a repeated switch shows as a count.
class SwitchCounter : public Component {
public:
    int enables = 0, disables = 0;
    void OnEnable() override { ++enables; }
    void OnDisable() override { ++disables; }
};

// Runs before the effect's own every-frame step (created first), so it sees what the effect
// wrote on the previous frame, or before its first frame.
class Probe : public Component {
public:
    std::function<void()> onUpdate;
    void OnUpdate() override {
        if (onUpdate) onUpdate();
    }
};

struct Effect : ::testing::Test {
    test::TestWorld w;
    SceneObject& fxObject = w.Create("Effect");
    Probe& probe = fxObject.AddComponent<Probe>();
    FXUtils& fx = fxObject.AddComponent<FXUtils>();

    // The counter goes on before the object is switched off, so that switch may already add to
    // disables; a test that counts compares with a value taken just before.
    SwitchCounter& Listed(const char* name, bool active = true) {
        SceneObject& o = w.Create(name);
        auto& counter = o.AddComponent<SwitchCounter>();
        if (!active) o.SetActive(false);
        fx.gameObjects.emplace_back(o);
        return counter;
    }
    ParticleEmitter& Emitter() {
        auto& e = w.Create("Sparks").AddComponent<ParticleEmitter>();
        e.playOnAwake = false;
        fx.particleSystems.emplace_back(e);
        return e;
    }
    float Scale() const { return fxObject.GetTransform().LocalScale().x; }
};

// The flag is true on a new component, so the first write of true is no change. Later, two writes
// of false must add a single OnDisable, because the second finds the flag already false.
TEST_F(Effect, WritingIsPlaying_SwitchesObjectsAndEmissionOnlyOnAChange) {
    auto& a = Listed("A", false);
    auto& e = Emitter();
    e.emissionEnabled = false;
    ASSERT_TRUE(fx.IsPlaying());

    fx.SetIsPlaying(true);  // already playing: nothing is activated
    EXPECT_FALSE(a.Owner().ActiveSelf());
    EXPECT_FALSE(e.emissionEnabled);

    a.Owner().SetActive(true);
    e.emissionEnabled = true;
    int before = a.disables;
    fx.SetIsPlaying(false);
    fx.SetIsPlaying(false);
    EXPECT_EQ(a.disables - before, 1);
    EXPECT_FALSE(a.Owner().ActiveSelf());
    EXPECT_FALSE(e.emissionEnabled);
    EXPECT_FALSE(fx.IsPlaying());

    fx.SetIsPlaying(true);
    EXPECT_TRUE(a.Owner().ActiveSelf());
    EXPECT_TRUE(e.emissionEnabled);
}

// PlayOnce goes straight to the emitters and does not set the playing flag, so a stopped effect
// still counts as stopped afterwards.
TEST_F(Effect, PlayOnce_PlaysEveryEmitter_AndLeavesThePlaybackState) {
    auto& e1 = Emitter();
    auto& e2 = Emitter();
    fx.SetIsPlaying(false);
    fx.PlayOnce();
    EXPECT_TRUE(e1.IsPlaying());
    EXPECT_TRUE(e2.IsPlaying());
    EXPECT_FALSE(fx.IsPlaying());
}

// Firing the timer amounts to writing the playing flag as true. On an effect that already plays
// this switches nothing on, yet the timer has fired and clears its own flag.
TEST_F(Effect, AutoEnable_OnAnEffectNeverStopped_ChangesNothing_AndOnAStoppedOneStartsItOnce) {
    auto& a = Listed("A", false);
    fx.enableAutoEnable = true;
    fx.autoEnableTime = 0.5f;
    w.Step(0.25f, 3);
    EXPECT_FALSE(a.Owner().ActiveSelf());
    EXPECT_FALSE(fx.enableAutoEnable);

    SceneObject& other = w.Create("Other");
    auto& stopped = other.AddComponent<FXUtils>();
    auto& b = w.Create("B").AddComponent<SwitchCounter>();
    stopped.gameObjects.emplace_back(b.Owner());
    // Stopped first, so its timer has a change to make. At 0.25 s nothing has happened and at 0.5
    // s the object comes on: reaching the limit exactly is enough.
    stopped.SetIsPlaying(false);
    stopped.enableAutoEnable = true;
    stopped.autoEnableTime = 0.5f;
    w.Step(0.25f);
    EXPECT_FALSE(b.Owner().ActiveSelf());
    w.Step(0.25f);
    EXPECT_TRUE(b.Owner().ActiveSelf());
    EXPECT_TRUE(stopped.IsPlaying());
    EXPECT_FALSE(stopped.enableAutoEnable);
}

// Two waits follow one another. Frame 2 reaches autoDestroyTime (0.5 s): the list goes off and the
// flag clears, but the effect lives on. Frame 4 completes the 0.5 s delay, and the effect is gone.
TEST_F(Effect, AutoDestroy_DeactivatesTheListAtOnce_AndRemovesTheEffectAfterItsDelay) {
    auto& a = Listed("A");
    // The Ref turns empty when the object is destroyed, so it can still be tested then; fxObject
    // is a plain reference and must not be used after that point.
    Ref<SceneObject> effect = fxObject;
    fx.enableAutoDestroy = true;
    fx.autoDestroyTime = 0.5f;
    fx.autoDestroyDelay = 0.5f;
    w.Step(0.25f);
    EXPECT_TRUE(a.Owner().ActiveSelf());
    w.Step(0.25f);
    EXPECT_FALSE(a.Owner().ActiveSelf());
    EXPECT_FALSE(fx.enableAutoDestroy);
    ASSERT_TRUE(effect);
    w.Step(0.25f);
    EXPECT_TRUE(effect);
    w.Step(0.25f);
    EXPECT_FALSE(effect);
}

TEST_F(Effect, DelayedDestroy_StillRemovesAnEffectDeactivatedWhileItWaits) {
    Ref<SceneObject> effect = fxObject;
    fx.autoDestroyDelay = 0.5f;
    fx.Destroy();
    w.Step(0.25f);
    fxObject.SetActive(false);
    w.Step(0.25f);
    EXPECT_FALSE(effect);
}

TEST_F(Effect, DestroyWithoutDelay_RemovesTheEffectAtTheEndOfTheFrame) {
    auto& a = Listed("A");
    Ref<SceneObject> effect = fxObject;
    bool aliveInFrame = false;
    // A component stepped after the effect still finds it in the frame that destroys it.
    SceneObject& later = w.Create("Later");
    later.AddComponent<Probe>().onUpdate = [&] { aliveInFrame = static_cast<bool>(effect); };
    // The probe runs ahead of the later object, so in frame 2 Destroy is called first and the Ref
    // is read afterwards. Frame 2 is also the last one stepped, so aliveInFrame holds that frame's
    // answer.
    probe.onUpdate = [&] {
        if (w->GetTime().frameCount == 2) fx.Destroy();
    };
    w.Step(0.1f, 2);
    EXPECT_FALSE(a.Owner().ActiveSelf());
    EXPECT_TRUE(aliveInFrame);
    EXPECT_FALSE(effect);
}

// Both times are left at their defaults, which must mean off and not fire at once. Stopping the
// effect gives auto-enable something to switch on, so a list still inactive after 2 s shows it did
// not fire.
TEST_F(Effect, AutoTimersOfZero_SwitchTheirBehaviourOffButKeepTheirFlags) {
    auto& a = Listed("A");
    fx.enableAutoDestroy = true;
    fx.SetIsPlaying(false);
    fx.enableAutoEnable = true;
    w.Step(0.25f, 8);
    EXPECT_TRUE(fx.enableAutoDestroy);
    EXPECT_TRUE(fx.enableAutoEnable);
    EXPECT_FALSE(a.Owner().ActiveSelf());
    EXPECT_FALSE(fxObject.IsDestroyRequested());
}

TEST_F(Effect, Rotation_SpinsAboutTheLocalAxesByTheScaledDelta) {
    fx.enableRotation = true;
    fx.rotationSpeed = {0, 90, 0};
    w.Step(0.25f, 2);
    EXPECT_NEAR(fxObject.GetTransform().LocalEulerAngles().y, 45.0f, 1e-3f);
    w->SetTimeScale(0);
    w.Step(0.25f, 2);
    EXPECT_NEAR(fxObject.GetTransform().LocalEulerAngles().y, 45.0f, 1e-3f);
}

struct CurveCase {
    const char* name;
    bool loop;
    std::vector<float> shown;  // the scale after each frame of 0.3 s, with a 1 s pass
};

void PrintTo(const CurveCase& c, std::ostream* os) { *os << c.name; }

class ScaleCurvePass : public Effect, public ::testing::WithParamInterface<CurveCase> {};

// The curve is the identity and the pass lasts 1 s, so the scale equals the timer. Looping, the
// fourth frame would bring it to 1.2; it restarts at 0, not at 0.2. Played once, the same frame is
// held at 1 and the curve switches itself off.
TEST_P(ScaleCurvePass, AtThreeTenthsPerFrame_ShowsTheCurveAtTheTimerOverTheDuration) {
    fx.enableScaleCurve = true;
    fx.scaleCurve = Curve::Linear(0, 0, 1, 1);
    fx.scaleCurveDuration = 1;
    fx.scaleCurveLoop = GetParam().loop;
    for (float expected : GetParam().shown) {
        w.Step(0.3f);
        EXPECT_NEAR(Scale(), expected, 1e-5f);
    }
    if (!GetParam().loop) {
        // Done: the curve leaves the scale to others from now on.
        EXPECT_FALSE(fx.enableScaleCurve);
        fxObject.GetTransform().SetLocalScale({5, 5, 5});
        w.Step(0.3f);
        EXPECT_EQ(Scale(), 5.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Effect, ScaleCurvePass,
                         ::testing::Values(CurveCase{"Looping_RestartsAtZeroNotAtTheExcess", true, {0.3f, 0.6f, 0.9f, 0, 0.3f}},
                                           CurveCase{"Once_EndsAtOneAndStops", false, {0.3f, 0.6f, 0.9f, 1.0f}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A pass of no length would divide by zero; the scale stays a number instead.
TEST_F(Effect, ScaleCurveOfZeroDuration_HoldsItsStartWhileLooping_AndEndsAtItsEndOnce) {
    fx.enableScaleCurve = true;
    // The duration stays at its default of 0. Start 2 and end 4 differ, so the scale tells which
    // end of the curve was used.
    fx.scaleCurve = Curve::Linear(0, 2, 1, 4);
    w.Step(0.1f, 2);
    EXPECT_EQ(Scale(), 2.0f);
    EXPECT_TRUE(fx.enableScaleCurve);
    fx.scaleCurveLoop = false;
    w.Step(0.1f);
    EXPECT_EQ(Scale(), 4.0f);
    EXPECT_FALSE(fx.enableScaleCurve);
}

// Before the first frame the curve is read at the draw itself; from then on the draw is the
// timer's start and is divided by the 2 s duration. A draw of 0.5 would give a scale of 5 at
// first, then 10 * 0.6 / 2 = 3.
TEST_F(Effect, RandomStart_FirstShowsTheCurveAtTheDrawItself_ThenAtTheTimerOverTheDuration) {
    const float r = Random(42).Value();
    // The same seed makes the world's first draw equal r, provided nothing else draws before the
    // effect does.
    w->GetRandom().Seed(42);
    fx.enableScaleCurve = true;
    fx.scaleCurve = Curve::Linear(0, 0, 1, 10);
    fx.scaleCurveDuration = 2;
    fx.scaleCurveRandomStartPos = true;
    std::vector<float> seen;
    probe.onUpdate = [&] { seen.push_back(Scale()); };
    w.Step(0.1f, 2);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NEAR(seen[0], 10 * r, 1e-4f);
    EXPECT_NEAR(seen[1], 10 * (r + 0.1f) / 2, 1e-4f);
}

struct AlphaCase {
    const char* name;
    bool multiply;
    float spriteAtStart, lightAtStart;   // written before the first frame
    float spriteLater, lightLater;       // after the first frame's step of 0.25 s
};

void PrintTo(const AlphaCase& c, std::ostream* os) { *os << c.name; }

class AlphaCurveTargets : public Effect, public ::testing::WithParamInterface<AlphaCase> {};

// The curve runs 0.8 → 0.4 over 1 s; the sprite starts at alpha 0.5 and the light at 2.
TEST_P(AlphaCurveTargets, SpriteAndLight_AreScaledByTheirOwnStartFirst_ThenBothByTheLightsStart) {
    // Multiplied: the curve starts at 0.8, so the sprite gets 0.5 * 0.8 = 0.4 and the light 2 *
    // 0.8 = 1.6. After 0.25 s it gives 0.7 and both use the light's 2, hence 1.4, a sprite alpha
    // that is not clamped to 1. Without the multiplier both take 0.8, then 0.7.
    const AlphaCase& c = GetParam();
    auto& sprite = fxObject.AddComponent<SpriteRenderer>();
    sprite.color = {1, 0.5f, 0.25f, 0.5f};
    auto& light = fxObject.AddComponent<Light>();
    light.intensity = 2;
    fx.enableAlphaCurve = true;
    fx.alphaCurve = Curve::Linear(0, 0.8f, 1, 0.4f);
    fx.alphaCurveDuration = 1;
    fx.alphaCurveMutiplier = c.multiply;
    float spriteSeen = -1, lightSeen = -1;
    probe.onUpdate = [&] {
        spriteSeen = sprite.color.a;
        lightSeen = light.intensity;
    };
    w.Step(0.25f);
    EXPECT_NEAR(spriteSeen, c.spriteAtStart, 1e-5f);
    EXPECT_NEAR(lightSeen, c.lightAtStart, 1e-5f);
    EXPECT_NEAR(sprite.color.a, c.spriteLater, 1e-5f);
    EXPECT_NEAR(light.intensity, c.lightLater, 1e-5f);
    EXPECT_EQ(sprite.color.g, 0.5f);
    EXPECT_EQ(fx.CurColor(), sprite.color);
}

INSTANTIATE_TEST_SUITE_P(Effect, AlphaCurveTargets,
                         ::testing::Values(AlphaCase{"Multiplied", true, 0.4f, 1.6f, 1.4f, 1.4f},
                                           AlphaCase{"AsItComes", false, 0.8f, 0.8f, 0.7f, 0.7f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Effect, AlphaCurveWithoutTargets_OnlyAdvancesItsTimer) {
    fx.enableAlphaCurve = true;
    fx.alphaCurve = Curve::Linear(0, 1, 1, 0);
    fx.alphaCurveDuration = 1;
    w.Step(0.25f, 2);
    EXPECT_NEAR(fx.AlphaCurveTimer(), 0.5f, 1e-6f);
}

} // namespace
