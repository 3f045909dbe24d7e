/*
 * Takes a runner through the chase: the start, the run to a stage stop, hiding, release or
 * capture, and the escape. The fixture gives the runner a body, capsule, animator and four route
 * points; the tests then broadcast events or pass trigger colliders to the runner directly, and
 * read back its position, the animator, the event log and the stage number held by the shared game
 * manager. That number decides which trigger stops the runner and which route point or caught
 * place it is put at. A release takes effect only on a stopped runner, so the tests that expect
 * one stop it first.
 */
#include <gtest/gtest.h>

#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/RigidBody.h"
#include "game/camera/CamManager.h"
#include "game/gameplay/PlayerController.h"
#include "game/gameplay/StageStop.h"
#include "GameplayFixture.h"

using namespace hs;

namespace {

// The runner at the origin facing +Z, route points at z = 10, 20, 30, 40.
class PlayerControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        World::Construction pass(f.w.world());
        for (int i = 0; i < 4; ++i) {
            SceneObject& p = f.w.Create("Point" + std::to_string(i));
            p.GetTransform().SetPosition(Vec3{0, 0, 10.0f * (i + 1)});
            // Each point gets its own yaw, 0, 10, 20 and 30. Point 0 faces the same way as the
            // runner, so a test that checks for a copied facing has to turn that point first.
            p.GetTransform().SetEulerAngles(Vec3{0, 10.0f * i, 0});
            pass.AddRoot(p);
        }
        SceneObject& r = f.w.Create("Runner");
        r.SetTag("Player");
        auto& body = r.AddComponent<RigidBody>();
        // Without gravity the runner keeps its height with no floor in this set-up, and with its
        // rotation frozen a contact cannot turn it.
        body.useGravity = false;
        body.freezeRotation = true;
        auto& capsule = r.AddComponent<CapsuleCollider>();
        // The capsule is centred 1 above the runner's origin; the stage trigger in the run test is
        // placed at the same height.
        capsule.center = {0, 1, 0};
        capsule.radius = 0.4f;
        anim = &r.AddComponent<Animator>();
        runner = &r.AddComponent<PlayerController>();
        runner->speed = 5;
        for (int i = 0; i < 4; ++i) runner->scenePoints.emplace_back(&f.w.Get("Point" + std::to_string(i)).GetTransform());
        pass.AddRoot(r);
        // The pass is closed here and not at the end of the scope, because the controller and the
        // first step have to follow the creation of the runner.
        pass.Finish();
        anim->SetController(test::CharacterController());
        f.w.Step();  // before the first frame: the runner aims at point 0
    }
    Vec3 Pos() { return runner->GetTransform().Position(); }
    // Stops the runner at stage `stage` as its trigger does.
    void StopAtStage(int stage) {
        // Covers stages 1 to 3 only, so `stage` must lie in that range. Tests of later stages set
        // the stage number themselves.
        static const char* names[] = {"First", "Second", "Third"};
        f.gm->currentSceneIndex = stage;
        // The contact is delivered by a direct call, so stopping the runner takes no physics step
        // and leaves it where it stands.
        runner->OnTriggerContact(test::TriggerBox(f.w, names[stage - 1], "Untagged", Pos()));
    }
    bool Active() { return runner->Owner().ActiveSelf(); }

    test::GameplayFixture f;
    test::EventLog log;
    Animator* anim = nullptr;
    PlayerController* runner = nullptr;
};

// One trigger met at one stage, and whether the runner should stop there.
struct StageCase {
    const char* trigger;
    int stage;
    bool stops;
    int marked = 0;  // the stage number of a StageStop on the trigger; 0 for none
};
void PrintTo(const StageCase& c, std::ostream* os) {
    *os << c.trigger << (c.marked ? " marked " + std::to_string(c.marked) : "") << " at stage " << c.stage;
}

class StopTrigger : public PlayerControllerTest, public ::testing::WithParamInterface<StageCase> {};

TEST_P(StopTrigger, StopsOnlyAtTheTriggerOfTheCurrentStage) {
    const StageCase& c = GetParam();
    f.gm->currentSceneIndex = c.stage;
    // The chase has to be running first: IsRun is then true, and finding it false afterwards
    // proves that the trigger stopped the runner.
    EventCenter::Broadcast(EventDefine::ChaseStart);
    BoxCollider& trigger = test::TriggerBox(f.w, c.trigger, "Untagged", Vec3{5, 0, 0});
    if (c.marked) trigger.Owner().AddComponent<hs::StageStop>().stage = c.marked;
    runner->OnTriggerContact(trigger);
    EXPECT_EQ(anim->GetBool("IsRun"), !c.stops);
    EXPECT_EQ(f.gameUI->ActiveSelf(), c.stops);
    // Only a stopped runner is released by the seeker's pass.
    EventCenter::Broadcast(EventDefine::EnemyLeave);
    // A stop shows in the stage number too: "First" at stage 1 leads to 2 after the release, while
    // "Second" at stage 1 leaves it at 1.
    EXPECT_EQ(f.gm->currentSceneIndex, c.stage + (c.stops ? 1 : 0));
}

// An unmarked trigger stops the runner by its name, in stages 1 to 3, and a marked one by its
// number. "Stop" marked 2 stops at stage 2, so marks also work in the early stages; marked 4 it
// lets the runner pass at stage 3. "Third" at stage 4 shows that a passed stage's trigger no
// longer stops anyone.
INSTANTIATE_TEST_SUITE_P(Table, StopTrigger,
                         ::testing::Values(StageCase{"First", 1, true}, StageCase{"Second", 1, false},
                                           StageCase{"Second", 2, true}, StageCase{"Third", 2, false},
                                           StageCase{"Third", 3, true}, StageCase{"First", 2, false},
                                           StageCase{"Third", 4, false}, StageCase{"Escape", 1, false},
                                           // Stages past the third stop only at a trigger marked with their number.
                                           StageCase{"Fourth", 4, false}, StageCase{"Stop", 4, true, 4},
                                           StageCase{"Stop", 3, false, 4}, StageCase{"Stop", 8, true, 8},
                                           StageCase{"Stop", 2, true, 2}));

TEST_F(PlayerControllerTest, Run_StandsStillUntilTheRunClipPlaysThenRunsToTheStageTrigger) {
    test::TriggerBox(f.w, "First", "Untagged", Vec3{0, 1, 6}, Vec3{4, 2, 1});
    f.w.Step(0.02f);
    EventCenter::Broadcast(EventDefine::ChaseStart);
    // The 0.2 s transition into "Running": the flag is set, the clip is not yet the run clip.
    for (int i = 0; i < 9; ++i) {
        // Nine steps of 0.02 s come to 0.18 s, just short of the transition's end, so the runner
        // must not have moved yet.
        f.w.Step(0.02f);
        ASSERT_NE(anim->CurrentClipName(0), "Running");
        EXPECT_EQ(Pos(), Vec3{}) << "step " << i;
    }
    // Brings the time since the start to 0.28 s, past the 0.2 s transition.
    f.w.Run(0.1f, 0.02f);
    ASSERT_EQ(anim->CurrentClipName(0), "Running");
    f.w.Run(0.2f, 0.02f);
    EXPECT_GT(Pos().z, 0.2f);
    EXPECT_NEAR(Pos().x, 0, 1e-4f);
    // Two seconds at speed 5 would cover 10 units, more than the way to the trigger at z = 6, so
    // the runner must have been stopped by it.
    f.w.Run(2.0f, 0.02f);
    // Stopped at the trigger's near face, the hide phase open.
    EXPECT_FALSE(anim->GetBool("IsRun"));
    EXPECT_TRUE(f.gameUI->ActiveSelf());
    float stoppedAt = Pos().z;
    EXPECT_LT(stoppedAt, 6.0f);
    // A runner still moving at speed 5 would cover 2.5 units in this half second; the check allows
    // 0.05.
    f.w.Run(0.5f, 0.02f);
    EXPECT_NEAR(Pos().z, stoppedAt, 0.05f);
}

TEST_F(PlayerControllerTest, Run_TurnsTowardsItsTargetAndTheMotionFollowsAStepLater) {
    runner->GetTransform().SetEulerAngles(Vec3{0, 90, 0});  // facing +X, target at +Z
    EventCenter::Broadcast(EventDefine::ChaseStart);
    f.w.Run(0.3f, 0.02f);
    ASSERT_EQ(anim->CurrentClipName(0), "Running");
    // One step along the old heading went to +X before the turn took effect.
    EXPECT_GT(Pos().x, 0.05f);
    Vec3 fwd = runner->GetTransform().Forward();
    // The sideways start has moved the runner off the Z axis, so the expected direction is worked
    // out from where it is now. A dot product of 0.999 allows an error of about 2.5 degrees.
    Vec3 toTarget = (Vec3{0, 0, 10} - Pos()).Normalized();
    EXPECT_GT(Vec3::Dot(fwd, toTarget), 0.999f);
}

TEST_F(PlayerControllerTest, RunFlagWithoutAnyClip_LeavesTheVelocityAsItWas) {
    auto c = std::make_shared<AnimatorController>();
    c->parameters = {{"IsRun", false}};
    AnimatorLayer l;
    l.states = {{"Empty", "", 1, true}};
    c->layers = {l};
    anim->SetController(c);
    anim->SetBool("IsRun", true);
    auto* body = runner->GetComponent<RigidBody>();
    // A velocity set from outside tells the two cases apart. With IsRun on and no run clip
    // playing, nothing overwrites it for five steps; with IsRun off, a single step brings it to 0.
    body->SetVelocity(Vec3{1, 0, 0});
    f.w.Run(0.1f, 0.02f);
    EXPECT_NEAR(body->Velocity().x, 1, 1e-4f);
    anim->SetBool("IsRun", false);
    f.w.Step(0.02f);
    EXPECT_NEAR(body->Velocity().x, 0, 1e-4f);
}

TEST_F(PlayerControllerTest, EnemyLeaveBeforeTheFirstStage_DoesNothing) {
    // No trigger has stopped the runner yet. A release would add ShowTransform(-1) to the log and
    // raise the stage number, so the single log line and the unchanged 1 rule it out.
    EventCenter::Broadcast(EventDefine::EnemyLeave);
    EXPECT_EQ(f.gm->currentSceneIndex, 1);
    EXPECT_EQ(log.lines, std::vector<std::string>{"EnemyLeave"});  // no clear of the spots
    EXPECT_FALSE(anim->GetBool("IsRun"));
    EXPECT_EQ(Pos(), Vec3{});
}

TEST_F(PlayerControllerTest, EnemyLeave_ReappearsAtTheStagePointAndRunsTheNextLegOnce) {
    StopAtStage(1);
    EventCenter::Broadcast(EventDefine::ShowTransform, 0);
    ASSERT_FALSE(Active());
    // A yaw unlike the runner's 0, so that finding 20 later proves the facing was taken from the
    // point.
    f.w.Get("Point0").GetTransform().SetEulerAngles(Vec3{0, 20, 0});
    log.Clear();
    EventCenter::Broadcast(EventDefine::EnemyLeave);
    // The second broadcast meets a runner that is already running again. Were it to count, the
    // stage would be 3 and the clear would be logged twice.
    EventCenter::Broadcast(EventDefine::EnemyLeave);
    EXPECT_EQ(f.gm->currentSceneIndex, 2);
    EXPECT_TRUE(Active());
    EXPECT_EQ(Pos(), (Vec3{0, 0, 10}));
    EXPECT_NEAR(runner->GetTransform().EulerAngles().y, 20, 1e-3f);  // the stage point's facing
    EXPECT_EQ(log.Count("ShowTransform(-1)"), 1u);
    EXPECT_TRUE(anim->GetBool("IsRun"));
    EXPECT_TRUE(f.gm->showEffect->IsPlaying());
    EXPECT_EQ(f.gm->showEffect->GetTransform().Position(), (Vec3{0, 0, 10}));
    // The next leg heads for point 1.
    f.w.Run(1.0f, 0.02f);
    // The transition takes 0.2 s of this second, which leaves about 0.8 s of running at speed 5.
    // Passing z = 10.5 shows that the runner has left point 0 for the next one.
    EXPECT_GT(Pos().z, 10.5f);
}

TEST_F(PlayerControllerTest, StartAndRelease_EachHangTheFollowCameraOnTheRunner) {
    CamManager& cam = f.w.Create("Camera").AddComponent<CamManager>();
    cam.player = &runner->GetTransform();
    EventCenter::Broadcast(EventDefine::ChaseStart);
    EXPECT_EQ(cam.GetTransform().Parent(), &runner->GetTransform());
    EXPECT_TRUE(cam.IsGlidePending());
    // Taking the camera off the runner makes sure that the parent found below was set by the
    // release and not left over from the start.
    cam.GetTransform().SetParent(nullptr);
    StopAtStage(1);
    EventCenter::Broadcast(EventDefine::EnemyLeave);
    EXPECT_EQ(cam.GetTransform().Parent(), &runner->GetTransform());
}

TEST_F(PlayerControllerTest, Hide_VanishesOnceWithTheHideEffectAndIgnoresTheClear) {
    runner->GetTransform().SetPosition(Vec3{1, 0, 3});
    StopAtStage(1);
    // -1 only clears the spots. The stopped runner must not take it for a choice of hiding place,
    // so it stays visible and no effect plays.
    EventCenter::Broadcast(EventDefine::ShowTransform, -1);
    EXPECT_TRUE(Active());
    EXPECT_FALSE(f.gm->hideEffect->IsPlaying());
    EventCenter::Broadcast(EventDefine::ShowTransform, 1);
    EXPECT_FALSE(Active());
    EXPECT_TRUE(f.gm->hideEffect->IsPlaying());
    EXPECT_EQ(f.gm->hideEffect->GetTransform().Position(), (Vec3{1, 0, 3}));
    // The first burst must be over, or the check after the second tap could not tell a replay from
    // what was left of it.
    f.w.Run(0.5f);
    ASSERT_FALSE(f.gm->hideEffect->IsPlaying());
    EventCenter::Broadcast(EventDefine::ShowTransform, 2);  // a second tap
    EXPECT_FALSE(f.gm->hideEffect->IsPlaying());
}

// One capture: the stage it happens at, the yaw expected afterwards and the level's own angles, if
// it has them.
struct CatchCase {
    int stage;
    float yaw;  // read back in [0, 360)
    // Indexed by stage - 1. A stage past the end of the list falls back to the fixed angle, if
    // there is one.
    std::vector<float> caughtAngles = {};
};
void PrintTo(const CatchCase& c, std::ostream* os) { *os << "stage " << c.stage; }

class Catch : public PlayerControllerTest, public ::testing::WithParamInterface<CatchCase> {};

TEST_P(Catch, ShowsTheCaughtPoseOnceAtTheStagesCaughtPlace) {
    const CatchCase& c = GetParam();
    // A starting yaw of 30 marks the cases where no caught angle applies: the runner must then
    // still face 30.
    runner->GetTransform().SetEulerAngles(Vec3{0, 30, 0});
    runner->caughtAngles = c.caughtAngles;
    // StopAtStage knows the triggers of the first three stages; for later ones setting the number
    // is enough, as a capture needs no stop before it.
    if (c.stage <= 3) StopAtStage(c.stage);
    else f.gm->currentSceneIndex = c.stage;
    // Hides the runner, so that finding it active later shows that the capture brought it back.
    EventCenter::Broadcast(EventDefine::ShowTransform, 0);
    log.Clear();
    EventCenter::Broadcast(EventDefine::PlayerCatched);
    EXPECT_TRUE(Active());
    EXPECT_EQ(anim->CurrentStateName(0), "Catched");
    EXPECT_NEAR(runner->GetTransform().EulerAngles().y, c.yaw, 1e-2f);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"PlayerCatched", "ShowTransform(-1)"}));
    if (c.stage <= 3) {
        EXPECT_EQ(Pos(), f.gm->hidePositons[c.stage - 1]->Position());
    }
    EXPECT_TRUE(f.gm->showEffect->IsPlaying());

    // Moved to a place no stage uses: a second capture that took effect would move the runner away
    // from it and log another clear.
    runner->GetTransform().SetPosition(Vec3{7, 0, 7});
    log.Clear();
    f.w.Step();
    EventCenter::Broadcast(EventDefine::PlayerCatched);
    EXPECT_EQ(Pos(), (Vec3{7, 0, 7}));
    EXPECT_EQ(log.Count("ShowTransform(-1)"), 0u);
}

// With {10, 80}, stage 2 reads index 1 and gets 80, while stage 3 finds no entry and keeps its
// fixed 315. In the list of five, stage 5 reads -90, which comes back as 270; stage 6 has neither
// an entry nor a fixed angle, so the runner keeps its 30.
INSTANTIATE_TEST_SUITE_P(Table, Catch,
                         ::testing::Values(CatchCase{1, 135}, CatchCase{2, 225}, CatchCase{3, 315},
                                           CatchCase{4, 30},
                                           // A level's own angles replace the fixed ones where it gives one.
                                           CatchCase{2, 80, {10, 80}}, CatchCase{3, 315, {10, 80}},
                                           CatchCase{5, 270, {0, 0, 0, 0, -90}}, CatchCase{6, 30, {0, 0, 0, 0, -90}}));

TEST_F(PlayerControllerTest, NotHideThenCatched_StaysWhereItStandsInTheCaughtPose) {
    runner->GetTransform().SetPosition(Vec3{0, 0, 4});
    StopAtStage(1);
    // NotHide already puts the runner in the caught pose, so the PlayerCatched that follows must
    // neither move it to the stage's caught place nor clear the spots.
    EventCenter::Broadcast(EventDefine::NotHide);
    EXPECT_EQ(anim->CurrentStateName(0), "Catched");
    log.Clear();
    EventCenter::Broadcast(EventDefine::PlayerCatched);
    EXPECT_EQ(Pos(), (Vec3{0, 0, 4}));
    EXPECT_EQ(log.Count("ShowTransform(-1)"), 0u);
    EXPECT_TRUE(Active());
}

TEST_F(PlayerControllerTest, TaggedTriggers_ChaseAndEscape) {
    runner->OnTriggerContact(test::TriggerBox(f.w, "Chase", "EnemyChase", Vec3{}));
    EXPECT_EQ(log.lines, (std::vector<std::string>{"EnemyRunToNextPoint"}));
    EXPECT_TRUE(Active());
    // The tag decides here, not the name. The table above has the reverse, an untagged trigger
    // named "Escape", which does not stop the runner.
    runner->OnTriggerContact(test::TriggerBox(f.w, "Exit", "Escape", Vec3{}));
    EXPECT_EQ(log.Count("Escape"), 1u);
    EXPECT_TRUE(f.gm->isGameSucceeded);
    EXPECT_FALSE(Active());
}

TEST_F(PlayerControllerTest, Destruction_RemovesItsFiveListeners) {
    // Counts listeners over all events. Those that do not belong to the runner are in both
    // numbers, so the difference of 5 is the runner's own.
    size_t before = EventCenter::TotalListenerCount();
    f.w->Destroy(runner->Owner());
    EXPECT_EQ(EventCenter::TotalListenerCount(), before - 5);
}

} // namespace
