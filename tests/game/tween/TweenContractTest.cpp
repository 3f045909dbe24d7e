// The contract every tween component shares, as one table over the members.
#include <gtest/gtest.h>

#include "engine/audio/SoundSource.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Outline.h"
#include "engine/render/PostVolume.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "game/tween/TweenAudioPitch.h"
#include "game/tween/TweenAudioVolume.h"
#include "game/tween/TweenColor.h"
#include "game/tween/TweenMPB.h"
#include "game/tween/TweenOutlineWidth.h"
#include "game/tween/TweenPPVWeight.h"
#include "game/tween/TweenAlpha.h"
#include "game/tween/TweenPosition.h"
#include "game/tween/TweenRotation.h"
#include "game/tween/TweenScale.h"
#include "TweenFixture.h"

using namespace hs;
using namespace hs::test;

namespace {

// One second and linear easing make the value equal to the elapsed fraction: each 0.25 s step
// moves it by a quarter. The numbers expected throughout the tests rest on this.
template <class T> void Linear(T& t) {
    t.timeIn = t.timeOut = 1;
    t.easeIn = t.easeOut = Ease::Linear;
}

// A local static is built on first use, so the table is ready when the suites are instantiated
// during static initialisation. Each row holds a maker, a reader and the traits in which members
// differ. The reader must return 0 at the out value and 1 at the in value, since the tests compare
// against those numbers for every member. The trailing bools are positional and have to follow the
// order in which TweenMember declares them.
const std::vector<TweenMember>& Members() {
    static const std::vector<TweenMember> members = {
        {"TweenAlpha",
         [](SceneObject& o) -> TweenBase& {
             // The target component is added before the tween, here and in the other rows that
             // need one, so it is there from the tween's first write.
             o.AddComponent<CanvasGroup>();
             auto& t = o.AddComponent<TweenAlpha>();
             Linear(t);
             return t;
         },
         [](SceneObject& o) { return o.GetComponent<CanvasGroup>()->alpha; }, StartKind::FirstFrame,
         ActivationKind::EnterOnly, true, true, true, true, true, false},
        {"TweenPosition",
         [](SceneObject& o) -> TweenBase& {
             auto& t = o.AddComponent<TweenPosition>();
             Linear(t);
             t.valueIn = Vec3{1, 0, 0};
             return t;
         },
         [](SceneObject& o) { return o.GetTransform().LocalPosition().x; }, StartKind::FirstFrameUnlessAssigned,
         ActivationKind::EveryChange, true, true, true, true, false, false},
        {"TweenRotation",
         [](SceneObject& o) -> TweenBase& {
             auto& t = o.AddComponent<TweenRotation>();
             Linear(t);
             t.valueIn = Vec3{0, 0, 90};
             return t;
         },
         [](SceneObject& o) {
             // Euler angles may come back as 0 to 360, so a tiny negative angle would read as
             // almost 360. Folding values above 180 to the negative side keeps it near 0, and
             // dividing by the 90 degrees of valueIn gives the common 0 to 1 range: 45 degrees
             // reads as 0.5.
             float z = o.GetTransform().LocalEulerAngles().z;
             return (z > 180 ? z - 360 : z) / 90;
         },
         StartKind::FirstFrame, ActivationKind::None, false, false, false, false, false, false},
        {"TweenScale",
         [](SceneObject& o) -> TweenBase& {
             auto& t = o.AddComponent<TweenScale>();
             Linear(t);
             t.valueIn = Vec3{1, 1, 1};
             return t;
         },
         [](SceneObject& o) { return o.GetTransform().LocalScale().x; }, StartKind::OnCreation,
         ActivationKind::EnterOnly, false, true, true, true, false, false},
        {"TweenColor",
         [](SceneObject& o) -> TweenBase& {
             o.AddComponent<Image>();
             auto& t = o.AddComponent<TweenColor>();
             Linear(t);
             // The default out colour is a mid grey; black makes the red channel run over the full
             // range from 1 to 0.
             t.valueOut = Color::Black();
             return t;
         },
         [](SceneObject& o) { return o.GetComponent<Image>()->color.r; }, StartKind::FirstFrame,
         ActivationKind::EveryChange, true, false, true, true, true, false},
        {"TweenMPB",
         [](SceneObject& o) -> TweenBase& {
             o.AddComponent<MeshRenderer>();
             auto& t = o.AddComponent<TweenMPB>();
             Linear(t);
             // The reader asks the block for a float of this same name, so the two have to change
             // together. Only x of valueIn counts for a float.
             t.valueName = "alpha";
             t.valueIn = Vec4{1, 0, 0, 0};
             return t;
         },
         [](SceneObject& o) { return o.GetComponent<MeshRenderer>()->PropertyBlock().GetFloat("alpha"); },
         StartKind::FirstFrameUnlessAssigned, ActivationKind::EveryChange, true, true, true, true, false, false},
        {"TweenPPVWeight",
         [](SceneObject& o) -> TweenBase& {
             o.AddComponent<PostVolume>();
             auto& t = o.AddComponent<TweenPPVWeight>();
             Linear(t);
             return t;
         },
         [](SceneObject& o) { return o.GetComponent<PostVolume>()->weight; }, StartKind::FirstFrameUnlessAssigned,
         ActivationKind::EveryChange, true, false, true, true, false, false},
        {"TweenOutlineWidth",
         [](SceneObject& o) -> TweenBase& {
             o.AddComponent<Outline>();
             auto& t = o.AddComponent<TweenOutlineWidth>();
             Linear(t);
             return t;
         },
         [](SceneObject& o) { return o.GetComponent<Outline>()->width; }, StartKind::FirstFrameUnlessAssigned,
         ActivationKind::None, true, true, false, true, false, true},
        {"TweenAudioPitch",
         [](SceneObject& o) -> TweenBase& {
             o.AddComponent<SoundSource>();
             auto& t = o.AddComponent<TweenAudioPitch>();
             Linear(t);
             // In and out are spelled out so that the pitch itself is the 0 to 1 value the tests
             // expect.
             t.valueIn = 1;
             t.valueOut = 0;
             return t;
         },
         [](SceneObject& o) { return o.GetComponent<SoundSource>()->pitch; }, StartKind::FirstFrameUnlessAssigned,
         ActivationKind::EveryChange, true, false, true, true, false, false},
        {"TweenAudioVolume",
         [](SceneObject& o) -> TweenBase& {
             o.AddComponent<SoundSource>();
             auto& t = o.AddComponent<TweenAudioVolume>();
             Linear(t);
             t.valueIn = 1;
             t.valueOut = 0;
             return t;
         },
         [](SceneObject& o) { return o.GetComponent<SoundSource>()->Volume(); }, StartKind::FirstFrameUnlessAssigned,
         ActivationKind::EveryChange, true, false, true, true, false, false},
    };
    return members;
}

// Runs each test once per row of the table. Make has to come before Value, because it sets the
// object that Value reads.
class TweenContract : public ::testing::TestWithParam<TweenMember> {
protected:
    // The log starts watching once the tween is made, so events are counted from here on. A test
    // may call Make repeatedly; object then refers to the newest one.
    TweenBase& Make(const std::function<void(TweenBase&)>& config = {}) {
        TweenBase& t = MakeTween(w, GetParam(), config, &object);
        log.Watch(t);
        return t;
    }
    // Made, first frame run, resting in the given state.
    TweenBase& Resting(bool in, const std::function<void(TweenBase&)>& config = {}) {
        // The step lets the first frame pass, so the start-state rule is already spent and cannot
        // overwrite what the test does next. ForceSetState then puts state and value in place
        // without a tween.
        TweenBase& t = Make(config);
        w.Step(0.25f);
        t.ForceSetState(in);
        return t;
    }
    float Value() { return GetParam().read(*object); }

    TestWorld w;
    SceneObject* object = nullptr;
    EventLog log;
};

TEST_P(TweenContract, InFromOut_TweensFromTheOutValueAndCompletesOnce) {
    TweenBase& t = Resting(false);
    t.In();
    EXPECT_TRUE(t.State());
    EXPECT_FLOAT_EQ(Value(), 0);  // nothing moves inside the call
    w.Step(0.25f, 2);
    EXPECT_NEAR(Value(), 0.5f, 1e-4f);
    w.Step(0.25f, 2);
    EXPECT_NEAR(Value(), 1, 1e-4f);
    EXPECT_EQ(log.in, 1);
    // Another full second after the end shows that completion is not reported again and that
    // nothing turns the tween around.
    w.Step(0.25f, 4);
    EXPECT_EQ(log.in, 1);
    EXPECT_EQ(log.out, 0);
}

TEST_P(TweenContract, InWhileIn_DoesNothing_ForceInRestartsFromTheOutValue) {
    TweenBase& t = Resting(false);
    t.In();
    w.Step(0.25f, 2);
    // Ignored, as the state is already in: the next step reaches 0.75, while a restart would show
    // 0.25.
    t.In();
    w.Step(0.25f);
    EXPECT_NEAR(Value(), 0.75f, 1e-4f);
    t.ForceIn();
    EXPECT_FLOAT_EQ(Value(), 0);
    w.Step(0.25f);
    EXPECT_NEAR(Value(), 0.25f, 1e-4f);
    // Together with the step before, this makes 1.25 s since ForceIn, enough for the restarted
    // tween to finish once.
    w.Step(0.25f, 4);
    EXPECT_EQ(log.in, 1);  // the first in tween was killed, not completed
}

TEST_P(TweenContract, OutDuringIn_JumpsToTheInValueAndNeverCompletesTheIn) {
    TweenBase& t = Resting(false);
    t.In();
    w.Step(0.25f);
    // The in tween stands at 0.25, but Out begins from the full in value, so the value jumps up to
    // 1 before it falls. Use SetState where such a jump is unwanted.
    t.Out();
    EXPECT_FALSE(t.State());
    EXPECT_FLOAT_EQ(Value(), 1);
    w.Step(0.25f, 2);
    EXPECT_NEAR(Value(), 0.5f, 1e-4f);
    w.Step(0.25f, 4);
    EXPECT_FLOAT_EQ(Value(), 0);
    EXPECT_EQ(log.in, 0);
    EXPECT_EQ(log.out, 1);
}

TEST_P(TweenContract, InDuringOut_KillsTheOutWithNoOutReactions) {
    TweenBase& t = Resting(true, [](TweenBase& t) {
        // Both reactions are armed so that an out tween that was not really killed would show
        // itself by deactivating or destroying the object.
        t.disactiveWhenOut = true;
        t.destroyWhenOut = true;
    });
    t.Out();
    w.Step(0.25f);
    t.In();
    EXPECT_FLOAT_EQ(Value(), 0);
    // Six steps are 1.5 s, longer than the new in tween and than the 0.75 s the killed out tween
    // had left.
    w.Step(0.25f, 6);
    EXPECT_EQ(log.out, 0);
    EXPECT_EQ(log.in, 1);
    EXPECT_TRUE(object->ActiveSelf());
    EXPECT_FALSE(object->IsDestroyRequested());
}

TEST_P(TweenContract, AssigningStateMidTween_StartsFromTheValueReached) {
    TweenBase& t = Resting(false);
    // SetState plays a tween like In, but from the current value. Halfway up, the reversal starts
    // at 0.5 and takes the full second to reach 0, so after a quarter it stands at 0.5 * 0.75 =
    // 0.375.
    t.SetState(true);
    w.Step(0.25f, 2);
    t.SetState(false);
    EXPECT_NEAR(Value(), 0.5f, 1e-4f);  // no jump
    w.Step(0.25f);
    EXPECT_NEAR(Value(), 0.375f, 1e-4f);  // half of the way down after a quarter second
    EXPECT_EQ(log.in, 0);
}

TEST_P(TweenContract, ForceSetStateMidTween_JumpsButTheTweenGoesOnAndCompletes) {
    TweenBase& t = Resting(false);
    t.In();
    w.Step(0.25f);
    // Writes state and value but leaves the tween's clock alone: 0.25 s had passed, so the next
    // step brings the value to 0.5 as if nothing had been written.
    t.ForceSetState(false);
    EXPECT_FALSE(t.State());
    EXPECT_FLOAT_EQ(Value(), 0);
    w.Step(0.25f);
    EXPECT_NEAR(Value(), 0.5f, 1e-4f);  // overwritten by the running tween
    w.Step(0.25f, 3);
    EXPECT_EQ(log.in, 1);
    // Members that write the state on completion end up in again; the others keep the false that
    // was forced midway.
    EXPECT_EQ(t.State(), GetParam().writesStateOnComplete);
}

// The rows below hold only for the members that have the feature; each runs over those alone.
std::vector<TweenMember> MembersWhere(bool (*has)(const TweenMember&)) {
    // Takes a plain function pointer, so the filters have to be lambdas without captures. The rows
    // are copied in table order.
    std::vector<TweenMember> r;
    for (const TweenMember& m : Members())
        if (has(m)) r.push_back(m);
    return r;
}
// Becomes the last part of the test name, which must be unique and made of letters, digits or
// underscores.
std::string MemberName(const ::testing::TestParamInfo<TweenMember>& i) { return i.param.name; }

// The derived fixtures add nothing. They exist because a parameter list is bound to a suite name,
// so a test that suits only some members needs a suite of its own.
class TweenChainContract : public TweenContract {};
class TweenDestroyDeactivateContract : public TweenContract {};
class TweenActivationContract : public TweenContract {};

TEST_P(TweenChainContract, ChainedOut_FiresTheInEventThenPlaysOutAndIsDestroyed) {
    TweenBase& t = Resting(false, [](TweenBase& t) {
        t.triggerOutWhenInComplete = true;
        t.destroyWhenOut = true;
    });
    t.In();
    // The fourth step completes the in tween: its event fires and Out begins within that same
    // step. The state is therefore already false while the value still stands at 1.
    w.Step(0.25f, 4);
    EXPECT_EQ(log.in, 1);
    EXPECT_FALSE(t.State());
    EXPECT_FLOAT_EQ(Value(), 1);
    w.Step(0.25f, 2);
    EXPECT_NEAR(Value(), 0.5f, 1e-4f);
    // Taken while the object is alive. Once the out tween ends the object is destroyed and Value()
    // must not be called, so the Ref, which turns false, is the way to check it.
    Ref<SceneObject> ref(object);
    w.Step(0.25f, 2);
    EXPECT_EQ(log.out, 1);
    EXPECT_FALSE(ref);
}

TEST_P(TweenDestroyDeactivateContract, DestroyAndDeactivate_BothHappenAndTheEventSeesThemInTheMembersOrder) {
    const TweenMember& m = GetParam();
    TweenBase& t = Resting(true, [](TweenBase& t) {
        t.disactiveWhenOut = true;
        t.destroyWhenOut = true;
    });
    Ref<SceneObject> ref(object);
    t.Out();
    w.Step(0.25f, 4);
    ASSERT_EQ(log.out, 1);
    // The log notes whether the object was active when the out event fired. Members that react
    // first have deactivated it by then, the others send the event while it is still active.
    EXPECT_EQ(log.notes.back(), m.eventAfterOutReactions ? "out:inactive" : "out:active");
    EXPECT_FALSE(ref);  // the destruction requested in the frame took effect at its end
}

TEST_P(TweenContract, UnscaledByDefault_MovesWhileTheTimeScaleIsZero_ScaledStandsStill) {
    TweenBase& t = Resting(false);
    // A step still passes 0.25 s of unscaled time, so only tweens that follow the scaled clock
    // stand still.
    w->SetTimeScale(0);
    t.In();
    w.Step(0.25f, 2);
    if (GetParam().scaledOnly) {
        EXPECT_FLOAT_EQ(Value(), 0);
    } else {
        EXPECT_NEAR(Value(), 0.5f, 1e-4f);
        // ForceOut starts a fresh tween from the in value, now on scaled time, so it has to hold
        // at 1 while the scale is zero.
        t.ignoreTimeScale = false;
        t.ForceOut();
        w.Step(0.25f, 2);
        EXPECT_FLOAT_EQ(Value(), 1);
    }
    w->SetTimeScale(1);
    w.Step(0.25f);
    // Serves both branches: a scaled-only member is a quarter into its in tween, while the others
    // are a quarter down from 1.
    EXPECT_LT(Value(), 1);
}

TEST_P(TweenContract, DelayHoldsTheStartValueUntilItIsOver) {
    // The delay uses up the first two steps, and the one-second tween starts counting after it: 1
    // s after the call the value is 0.5, not 1.
    TweenBase& t = Resting(false, [](TweenBase& t) { t.delayIn = 0.5f; });
    t.In();
    w.Step(0.25f, 2);
    EXPECT_FLOAT_EQ(Value(), 0);
    w.Step(0.25f, 2);
    EXPECT_NEAR(Value(), 0.5f, 1e-4f);
}

TEST_P(TweenContract, ComponentDestroyedMidTween_WritesAndCompletesNoMore) {
    TweenBase& t = Resting(false);
    t.In();
    w.Step(0.25f);
    float reached = Value();
    // Only the component goes; the object and its target remain, so Value() can still be read. The
    // 1.5 s that follow would finish the tween if it were still running.
    w->DestroyImmediate(t);
    w.Step(0.25f, 6);
    EXPECT_FLOAT_EQ(Value(), reached);
    EXPECT_EQ(log.in, 0);
}

TEST_P(TweenActivationContract, ActiveWhenIn_OutOnAnInactiveObjectActivatesItOnlyForEveryChangeMembers) {
    const TweenMember& m = GetParam();
    // Members differ in what activeWhenIn reacts to: some activate the object on any change of
    // state, others only on entering in. Out on an inactive object tells them apart, and the In
    // that follows must activate it for both kinds.
    TweenBase& t = Resting(true, [](TweenBase& t) { t.activeWhenIn = true; });
    object->SetActive(false);
    t.Out();
    EXPECT_EQ(object->ActiveSelf(), m.activation == ActivationKind::EveryChange);
    t.In();
    EXPECT_TRUE(object->ActiveSelf());
}

// An object that has never been active has not created its components. A play made then is
// still followed by the member's start-state rule when the object is first shown: the state and
// value of `startState` for the members that apply it before their first frame or on creation,
// while the in tween is not killed and goes on to its end; members that skip it once State was
// assigned keep the In. ForceSetState is no assignment: after it the rule applies to them too.
TEST_P(TweenContract, PlayOnANeverActiveObject_IsFollowedByTheMembersStartStateRule) {
    const TweenMember& m = GetParam();
    enum class Play { In, ForceSetStateIn };
    for (Play play : {Play::In, Play::ForceSetStateIn}) {
        for (bool startState : {false, true}) {
            SCOPED_TRACE(std::string(play == Play::In ? "In" : "ForceSetState(true)") +
                         (startState ? ", start state in" : ", start state out"));
            // Objects of earlier rounds stay in the world, so the counts are cleared before the
            // next one is made.
            log = {};
            TweenBase& t = Make([&](TweenBase& t) {
                t.startState = startState;
                // Done in the configuration, before the object can become active for the first
                // time; deactivating it after Make would test a different case.
                t.Owner().SetActive(false);
            });
            // A frame that passes while the object is inactive must not use up the start-state
            // rule, which is due only once the object is shown.
            w.Step(0.25f);
            if (play == Play::In) t.In();
            else t.ForceSetState(true);
            object->SetActive(true);
            w.Step(0.25f);
            // Only an In counts as assigning the state, and only for members that check for it.
            // With start state out, a FirstFrame member therefore reports false here although its
            // in tween carries on to 1.
            const bool kept = m.start == StartKind::FirstFrameUnlessAssigned && play == Play::In;
            EXPECT_EQ(t.State(), kept ? true : startState);
            if (play == Play::ForceSetStateIn) {
                EXPECT_FLOAT_EQ(Value(), startState ? 1 : 0);  // the start state's value, no tween
                continue;
            }
            w.Step(0.25f, 4);
            EXPECT_NEAR(Value(), 1, 1e-4f);  // the in tween was not killed
            EXPECT_EQ(log.in, 1);
        }
    }
}

TEST_P(TweenContract, StartState_AppliedByTheMembersRuleAroundAnEarlyIn) {
    const TweenMember& m = GetParam();
    TweenBase& t = Make([](TweenBase& t) { t.startState = false; });
    // Members that apply the start state on creation must show it before any step has run.
    if (m.start == StartKind::OnCreation) {
        EXPECT_FALSE(t.State());
        EXPECT_FLOAT_EQ(Value(), 0);
    }
    t.In();  // before the first frame
    w.Step(0.25f);
    if (m.start == StartKind::FirstFrame) {
        // The start state is written over the early In; the in tween goes on from there.
        EXPECT_FALSE(t.State());
        // The start value 0 is written first and the tween then overwrites it within the same
        // step, so the value already stands a quarter in while the state says out.
        EXPECT_NEAR(Value(), 0.25f, 1e-4f);
    } else {
        EXPECT_TRUE(t.State());
        EXPECT_NEAR(Value(), 0.25f, 1e-4f);
    }
    w.Step(0.25f, 3);
    EXPECT_EQ(log.in, 1);
}

TEST_P(TweenContract, StartState_WithoutAnyCallShowsThatStatesValue) {
    TweenBase& t = Make([](TweenBase& t) { t.startState = true; });
    w.Step(0.25f);
    EXPECT_TRUE(t.State());
    EXPECT_FLOAT_EQ(Value(), 1);
    // A full second more would bring a hidden tween to its end and its event into the log.
    w.Step(0.25f, 4);
    EXPECT_EQ(log.in + log.out, 0);  // no tween, no event
}

INSTANTIATE_TEST_SUITE_P(Members, TweenContract, ::testing::ValuesIn(Members()), MemberName);
// The filters keep rows out of tests for features their member lacks; a new member joins these
// suites through the traits in its row.
INSTANTIATE_TEST_SUITE_P(Members, TweenChainContract,
                         ::testing::ValuesIn(MembersWhere([](const TweenMember& m) { return m.hasChain && m.hasDestroy; })),
                         MemberName);
INSTANTIATE_TEST_SUITE_P(Members, TweenDestroyDeactivateContract,
                         ::testing::ValuesIn(MembersWhere([](const TweenMember& m) { return m.hasDestroy && m.hasDeactivate; })),
                         MemberName);
// TweenRotation and TweenOutlineWidth have no activation behaviour and are left out here.
INSTANTIATE_TEST_SUITE_P(Members, TweenActivationContract,
                         ::testing::ValuesIn(MembersWhere([](const TweenMember& m) { return m.activation != ActivationKind::None; })),
                         MemberName);

} // namespace
