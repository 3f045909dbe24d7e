/*
 * Drives Animator's state machine in small time steps and checks states, clips, fades and clip
 * time. Most cases share one controller built in code: a test sets parameters or calls Play, steps
 * the world, and then reads the animator. SetBool only stores a value that the next steps act on,
 * while Play takes effect at once. The last two tests cover an animator without a controller and
 * the controller's own validation, which needs no world.
 */
#include <gtest/gtest.h>

#include "engine/anim/AnimSystem.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "support/TestWorld.h"

using namespace hs;

namespace {

// At this step the 0.25 s fades take exactly 15 steps.
constexpr float kDt = 1.0f / 60.0f;

// Idle ⇄ Running on "IsRun" (0.25 s each way), Walking on "IsWalk" while not running,
// "Catched" reachable only by Play; "Hit" leaves by exit time.
std::shared_ptr<AnimatorController> CharacterController() {
    // Built anew on each call, so a test that changed its controller would not affect another.
    auto c = std::make_shared<AnimatorController>();
    c->parameters = {{"IsRun", false}, {"IsWalk", false}};
    AnimatorLayer l;
    // After state name and clip name come the length in seconds and whether the clip loops.
    l.states = {{"Idle", "Idle", 2.0f, true, 1},
                {"Running", "Running", 0.5f, true, 1},
                {"Walking", "Walk", 1.0f, true, 1},
                {"Catched", "Catched", 1.0f, false, 1},
                {"Hit", "", 0.5f, false, 1}};
    // Empty source with the any-state flag set: while IsRun is true this can leave any state,
    // including Catched. Tests that want to stay elsewhere must clear IsRun.
    AnimatorTransition toRun{"", true, "Running", {{"IsRun", true}}, 0.25f, false, 1};
    AnimatorTransition toIdle{"Running", false, "Idle", {{"IsRun", false}}, 0.25f, false, 1};
    // Needs both conditions, and leaves only from Idle. Nothing leads back when IsWalk turns
    // false; only toRun leaves Walking.
    AnimatorTransition toWalk{"Idle", false, "Walking", {{"IsRun", false}, {"IsWalk", true}}, 0, false, 1};
    // No conditions, so the exit time alone triggers it, and with a duration of 0 Idle is current
    // without a fade.
    AnimatorTransition hitDone{"Hit", false, "Idle", {}, 0, true, 1};
    l.transitions = {toRun, toIdle, toWalk, hitDone};
    c->layers = {l};
    return c;
}

class AnimatorTest : public ::testing::Test {
protected:
    test::TestWorld w;
    // Not owned: the component belongs to the object in w.
    Animator* anim = nullptr;
    void SetUp() override {
        anim = &w.Create("runner").AddComponent<Animator>();
        // The layer names no default state, and the tests rely on the first one, Idle, being
        // current before any step.
        anim->SetController(CharacterController());
    }
};

TEST_F(AnimatorTest, Transition_KeepsTheSourceClipUntilItsDurationHasPassed) {
    EXPECT_EQ(anim->CurrentClipName(), "Idle");
    anim->SetBool("IsRun", true);
    // The step that notices IsRun already counts towards the fade, so 14 steps make 14 of its 15
    // parts.
    w.Step(kDt, 14);  // 14/60 s < 0.25 s
    EXPECT_EQ(anim->CurrentClipName(), "Idle");
    EXPECT_TRUE(anim->IsInTransition());
    EXPECT_EQ(anim->NextStateName(), "Running");
    AnimatorPose mid = anim->Pose();
    // The weight is the share of the fade that has passed: (14 / 60) / 0.25 = 14 / 15, about
    // 0.933.
    EXPECT_NEAR(mid.weight, 14.0f / 15.0f, 1e-4f);
    // The fifteenth step completes 0.25 s and makes the target current.
    w.Step(kDt);
    EXPECT_EQ(anim->CurrentClipName(), "Running");
    EXPECT_FALSE(anim->IsInTransition());
    // The target's time ran during the fade: 0.25 s of a 0.5 s loop.
    EXPECT_NEAR(anim->NormalizedTime(), 0.5f, 1e-3f);
}

TEST_F(AnimatorTest, Play_JumpsAtOnceEvenDuringATransition) {
    anim->SetBool("IsRun", true);
    w.Step(kDt, 5);
    ASSERT_TRUE(anim->IsInTransition());
    // The arguments are state, layer and normalized start time. The checks follow without a step,
    // because IsRun is still true and would let the any-state transition start again.
    anim->Play("Catched", 0, 0.5f);
    EXPECT_EQ(anim->CurrentStateName(), "Catched");
    EXPECT_EQ(anim->CurrentClipName(), "Catched");
    EXPECT_FALSE(anim->IsInTransition());
    EXPECT_FLOAT_EQ(anim->NormalizedTime(), 0.5f);
}

TEST_F(AnimatorTest, AnyStateTransition_DoesNotRestartTheStateItLeadsTo) {
    anim->SetBool("IsRun", true);
    // Takes in the 0.25 s fade and as much again in Running, with IsRun still true throughout.
    w.Run(0.5f);
    ASSERT_EQ(anim->CurrentStateName(), "Running");
    // After 0.5 s the loop is just at its wrap. Three more steps bring it to 0.55 s, or 1.1 loops,
    // so a time near 0.1 is expected, clearly above 0.
    w.Step(kDt, 3);
    EXPECT_FALSE(anim->IsInTransition());
    EXPECT_GT(anim->NormalizedTime(), 0.0f);
}

// One row of the table: two parameter values and the name of the state they should lead to.
struct ConditionCase {
    const char* name;
    bool isRun, isWalk;
    const char* expected;
};
// GoogleTest finds this by argument lookup and prints the row's name instead of its raw bytes.
void PrintTo(const ConditionCase& c, std::ostream* os) { *os << c.name; }

class AnimatorConditions : public ::testing::TestWithParam<ConditionCase> {};

TEST_P(AnimatorConditions, AllConditionsOfATransitionMustHold) {
    test::TestWorld w;
    auto& a = w.Create("a").AddComponent<Animator>();
    a.SetController(CharacterController());
    a.SetBool("IsRun", GetParam().isRun);
    a.SetBool("IsWalk", GetParam().isWalk);
    // Twice the longest fade, so the state has settled whichever transition was taken.
    w.Run(0.5f);
    EXPECT_EQ(a.CurrentStateName(), GetParam().expected);
}

// In the last row both parameters are true: toWalk fails on IsRun, and toRun wins. The lambda's
// names become part of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Table, AnimatorConditions,
                         ::testing::Values(ConditionCase{"NothingSet", false, false, "Idle"},
                                           ConditionCase{"RunOnly", true, false, "Running"},
                                           ConditionCase{"WalkOnly", false, true, "Walking"},
                                           ConditionCase{"WalkNeedsRunFalse", true, true, "Running"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnimatorTest, NormalizedTime_WrapsWhenLoopingAndHoldsOtherwise) {
    // Without this, toIdle would lead out of Running during the run.
    anim->SetBool("IsRun", true);
    anim->Play("Running");  // 0.5 s loop
    // 0.6 s in a 0.5 s loop is 1.2 loops, of which 0.2 remains after wrapping.
    w.Run(0.6f);
    ASSERT_EQ(anim->CurrentStateName(), "Running");
    EXPECT_NEAR(anim->NormalizedTime(), 0.2f, 0.02f);
    // Cleared first, or the any-state transition would take the animator out of Catched.
    anim->SetBool("IsRun", false);
    anim->Play("Catched");  // 1 s, no loop
    w.Run(1.5f);
    EXPECT_FLOAT_EQ(anim->NormalizedTime(), 1.0f);
    EXPECT_EQ(anim->CurrentClipName(), "Catched");
}

TEST_F(AnimatorTest, ExitTime_LeavesAfterTheClipHasPlayedWithoutConditions) {
    anim->Play("Hit");  // 0.5 s
    // Just short of the 0.5 s length; the next 0.1 s crosses it.
    w.Run(0.45f);
    EXPECT_EQ(anim->CurrentStateName(), "Hit");
    w.Run(0.1f);
    EXPECT_EQ(anim->CurrentStateName(), "Idle");
    EXPECT_EQ(anim->CurrentClipName(), "Idle");
}

TEST_F(AnimatorTest, StandsStillWhenDisabledOrWhenTimeIsStopped) {
    anim->SetBool("IsRun", true);
    anim->SetEnabled(false);
    w.Run(1.0f);
    EXPECT_EQ(anim->CurrentStateName(), "Idle");
    EXPECT_FALSE(anim->IsInTransition());

    anim->SetEnabled(true);
    w->SetTimeScale(0);
    w.Run(1.0f);
    // A transition may have begun while time stands still, but it must not have gained any weight.
    EXPECT_FALSE(anim->IsInTransition() && anim->Pose().weight > 0);
    EXPECT_EQ(anim->CurrentStateName(), "Idle");

    w->SetTimeScale(1);
    // IsRun was set before the animator was disabled and is still in force, so no new SetBool is
    // needed.
    w.Run(0.5f);
    EXPECT_EQ(anim->CurrentStateName(), "Running");
}

TEST_F(AnimatorTest, UnknownNamesAreReportedOnceAndChangeNothing) {
    LogCapture log;
    anim->SetBool("IsJump", true);
    anim->SetBool("IsJump", true);
    EXPECT_FALSE(anim->GetBool("IsJump"));
    anim->Play("Flying");
    anim->Play("Idle", 3);
    EXPECT_EQ(anim->CurrentStateName(), "Idle");
    // One line for IsJump despite three uses of the name, one for the unknown state and one for
    // layer 3, which the controller lacks.
    ASSERT_EQ(log.Lines().size(), 3u);
    EXPECT_TRUE(log.Contains("'runner'"));
    EXPECT_TRUE(log.Contains("\"IsJump\""));
    EXPECT_TRUE(log.Contains("\"Flying\""));
}

// Setters and Play are accepted without effect: the parameter still reads false, the clip name is
// empty and there are no layers.
TEST(AnimatorWithoutController, ReportsNoClipAndDoesNotCrash) {
    test::TestWorld w;
    auto& a = w.Create("a").AddComponent<Animator>();
    LogCapture log;
    a.SetBool("IsRun", true);
    a.Play("Running");
    w.Step();
    EXPECT_EQ(a.CurrentClipName(), "");
    EXPECT_EQ(a.LayerCount(), 0);
    EXPECT_FALSE(a.GetBool("IsRun"));
}

TEST(AnimatorControllerCheck, NamesEveryBrokenReference) {
    AnimatorController c;
    c.parameters = {{"IsRun", false}};
    AnimatorLayer l;
    l.states = {{"Idle", "Idle", 1, true, 1}};
    l.defaultState = "Start";
    // The first transition breaks two references, its target and its parameter. The second names
    // real states but has nothing that could trigger it.
    l.transitions = {{"Idle", false, "Run", {{"IsFast", true}}, 0.1f, false, 1}, {"Idle", false, "Idle", {}, 0, false, 1}};
    c.layers = {l};
    auto problems = c.Validate();
    ASSERT_EQ(problems.size(), 4u);
    // The order is part of the check: the layer's default state first, then the transitions by
    // index, with the target before the conditions.
    EXPECT_EQ(problems[0], "/layers/0/defaultState: no state \"Start\"");
    EXPECT_EQ(problems[1], "/layers/0/transitions/0/to: no state \"Run\"");
    EXPECT_EQ(problems[2], "/layers/0/transitions/0/conditions/0/parameter: no parameter \"IsFast\"");
    EXPECT_EQ(problems[3], "/layers/0/transitions/1: a transition needs a condition or an exit time");
}

} // namespace
