/*
 * Drives EnemyController with broadcast events, hand-delivered trigger contacts and frames of a
 * test world, then reads the effect from its agent, animator, radar and the event log. Build
 * creates the seeker and runs one frame; Start then opens the level and begins the chase. From
 * there an event or a contact picks the next move: on to a further point, back after a pause, or
 * off to a catch point to look for the runner. The base fixture keeps the seeker still so that
 * distance limits can be tested exactly, while the derived one adds ground and lets it run.
 */
#include <gtest/gtest.h>

#include "engine/nav/NavAgent.h"
#include "engine/nav/NavWalkable.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/SphereCollider.h"
#include "game/gameplay/EnemyController.h"
#include "GameplayFixture.h"

using namespace hs;

namespace {

// The seeker at the origin with patrol points at z = 10, 20, 30 and a catch point per stage.
// Without a walkable surface its agent holds it in place, so distances are set by hand.
class EnemyControllerTest : public ::testing::Test {
protected:
    void SetUp() override { Build(false); }
    void Build(bool ground) {
        World::Construction pass(f.w.world());
        if (ground) {
            SceneObject& g = f.w.Create("Ground");
            // Taken as a unit box, this puts the top at y = 0 (-0.5 plus half of 1) and covers z
            // from -10 to 40, so the start and all the points lie on it.
            g.GetTransform().SetPosition(Vec3{0, -0.5f, 15});
            g.GetTransform().SetLocalScale(Vec3{20, 1, 50});
            g.AddComponent<NavWalkable>().useColliderBounds = false;
            pass.AddRoot(g);
        }
        for (int i = 0; i < 3; ++i) {
            SceneObject& p = f.w.Create("Target" + std::to_string(i));
            p.GetTransform().SetPosition(Vec3{0, 0, 10.0f * (i + 1)});
            targets.push_back(&p.GetTransform());
            SceneObject& c = f.w.Create("CatchPos" + std::to_string(i));
            c.GetTransform().SetPosition(Vec3{3, 0, 10.0f * (i + 1)});
            catches.push_back(&c.GetTransform());
            pass.AddRoot(p);
            pass.AddRoot(c);
        }
        SceneObject& s = f.w.Create("Seeker");
        agent = &s.AddComponent<NavAgent>();
        agent->acceleration = 0;
        anim = &s.AddComponent<Animator>();
        auto& body = s.AddComponent<CapsuleCollider>();
        body.isTrigger = true;
        radar = &s.AddComponent<SphereCollider>();
        radar->isTrigger = true;
        radar->radius = 3;
        seeker = &s.AddComponent<EnemyController>();
        seeker->runSpeed = 6;
        seeker->walkSpeed = 2;
        for (auto* t : targets) seeker->targets.emplace_back(t);
        for (auto* t : catches) seeker->catchPos.emplace_back(t);
        pass.AddRoot(s);
        // The pass object lives to the end of this function, so it is finished by hand before the
        // animator gets its controller and the first frame runs.
        pass.Finish();
        anim->SetController(test::CharacterController());
        f.w.Step();
    }
    // Both halves are needed: ChaseStart without the flag leaves the agent's speed at 0, as the
    // first test shows.
    void Start() {
        f.gm->isGameStart = true;
        EventCenter::Broadcast(EventDefine::ChaseStart);
    }
    Vec3 Pos() { return seeker->GetTransform().Position(); }
    // Hands the contact straight to the seeker, so the box need not overlap it and the position
    // matters only for what the seeker does with the spot later.
    void Touch(const std::string& name, const std::string& tag, Vec3 at = Vec3{}) {
        seeker->OnTriggerContact(test::TriggerBox(f.w, name, tag, at));
    }

    test::GameplayFixture f;
    // Declared after the world, so it stops listening before the world is destroyed.
    test::EventLog log;
    std::vector<Transform*> targets, catches;
    NavAgent* agent = nullptr;
    Animator* anim = nullptr;
    SphereCollider* radar = nullptr;
    EnemyController* seeker = nullptr;
};

TEST_F(EnemyControllerTest, FirstFrame_AimsAtPointZeroStandingWithTheRadarOff) {
    EXPECT_EQ(agent->Destination(), (Vec3{0, 0, 10}));
    EXPECT_EQ(agent->speed, 0);
    EXPECT_FALSE(radar->Enabled());
    // The run flag alone does not move it before the level has started.
    EventCenter::Broadcast(EventDefine::ChaseStart);
    f.w.Run(1.0f);
    EXPECT_EQ(agent->speed, 0);
}

TEST_F(EnemyControllerTest, SpeedRule_RunSpeedOnlyOnceTheRunClipPlays) {
    Start();
    f.w.Step(0.05f);  // inside the 0.2 s transition
    ASSERT_NE(anim->CurrentClipName(0), "Running");
    EXPECT_EQ(agent->speed, 0);
    anim->SetBool("IsWalk", true);
    f.w.Step(0.05f);
    EXPECT_EQ(agent->speed, 2);
    // Four more steps bring the time to 0.3 s, past the 0.2 s transition. IsWalk is still set, so
    // the running clip takes precedence over the walk flag.
    f.w.Step(0.05f, 4);
    ASSERT_EQ(anim->CurrentClipName(0), "Running");
    EXPECT_EQ(agent->speed, 6);
}

TEST_F(EnemyControllerTest, Arrival_IsStrictlyNearerThanHalfAUnit) {
    Start();
    // The seeker stays at the origin, so the point's x is the distance between them.
    targets[0]->SetPosition(Vec3{0.5f, 0, 0});
    f.w.Step();
    EXPECT_TRUE(anim->GetBool("IsRun"));
    targets[0]->SetPosition(Vec3{0.49f, 0, 0});
    f.w.Step();
    EXPECT_FALSE(anim->GetBool("IsRun"));
}

TEST_F(EnemyControllerTest, RunToNextPoint_AdvancesUntilTheLastPoint) {
    Start();
    anim->SetBool("IsRun", false);  // standing at point 0
    EventCenter::Broadcast(EventDefine::EnemyRunToNextPoint);
    EXPECT_EQ(seeker->NextTargetIndex(), 1);
    EXPECT_EQ(agent->Destination(), (Vec3{0, 0, 20}));
    EXPECT_TRUE(anim->GetBool("IsRun"));
    EventCenter::Broadcast(EventDefine::EnemyRunToNextPoint);
    // Cleared by hand, with no frame in between, so that the last check shows whether the
    // broadcast at the final point set it again.
    anim->SetBool("IsRun", false);
    EventCenter::Broadcast(EventDefine::EnemyRunToNextPoint);  // already at the last
    EXPECT_EQ(seeker->NextTargetIndex(), 2);
    EXPECT_EQ(agent->Destination(), (Vec3{0, 0, 30}));
    EXPECT_FALSE(anim->GetBool("IsRun"));
}

TEST_F(EnemyControllerTest, NoHide_WalksToTheCatchPointAndCatchesAtExactlyTwoUnits) {
    Start();
    // Stage numbers count from 1 and catch points from 0, so stage 2 leads to the second one, at z
    // = 20.
    f.gm->currentSceneIndex = 2;
    EventCenter::Broadcast(EventDefine::NotHide);
    EXPECT_EQ(agent->Destination(), (Vec3{3, 0, 20}));
    EXPECT_TRUE(radar->Enabled());
    EXPECT_TRUE(anim->GetBool("IsWalk"));
    // The radar touches the visible runner, 2.5 units away: not yet a catch.
    SceneObject& runner = f.w.Create("Runner");
    runner.SetTag("Player");
    runner.GetTransform().SetPosition(Vec3{2.5f, 0, 0});
    seeker->OnTriggerContact(runner.AddComponent<CapsuleCollider>());
    EXPECT_FALSE(radar->Enabled());
    f.w.Step();
    EXPECT_EQ(log.Count("PlayerCatched"), 0u);
    // The limit includes 2.0 itself, unlike the hiding-spot catch, which needs less than 3.0.
    runner.GetTransform().SetPosition(Vec3{2, 0, 0});
    f.w.Step();
    EXPECT_EQ(log.Count("PlayerCatched"), 1u);
    EXPECT_TRUE(f.gm->isGameFailed);
    EXPECT_EQ(agent->speed, 0);
    EXPECT_FALSE(anim->GetBool("IsWalk"));
    f.w.Step(1.0f / 60, 3);
    EXPECT_EQ(log.Count("PlayerCatched"), 1u);  // announced once
}

TEST_F(EnemyControllerTest, WrongHide_FindsTheSpotPausesThenCatchesNearerThanThree) {
    Start();
    Touch("SpotEarly", "HidePosition", Vec3{5, 0, 0});
    EXPECT_EQ(log.Count("PlayerFind(SpotEarly)"), 0u);  // not searching yet

    EventCenter::Broadcast(EventDefine::WrongHide);
    EXPECT_EQ(agent->Destination(), (Vec3{3, 0, 10}));
    EXPECT_TRUE(anim->GetBool("IsWalk"));
    EXPECT_TRUE(radar->Enabled());
    Touch("Spot", "HidePosition", Vec3{3, 0, 0});
    EXPECT_EQ(log.Count("PlayerFind(Spot)"), 1u);
    EXPECT_FALSE(anim->GetBool("IsWalk"));  // the pause
    // The two runs bracket the pause: after 0.45 s the seeker still waits, after 0.55 s it is on
    // its way to the spot.
    f.w.Run(0.45f);
    EXPECT_FALSE(seeker->IsCatchingPlayer());
    f.w.Run(0.1f);
    ASSERT_TRUE(seeker->IsCatchingPlayer());
    EXPECT_EQ(agent->Destination(), (Vec3{3, 0, 0}));
    EXPECT_TRUE(anim->GetBool("IsWalk"));
    EXPECT_FALSE(radar->Enabled());
    // Exactly 3.0 away: no catch. The spot is the one last found.
    f.w.Step();
    EXPECT_EQ(log.Count("PlayerCatched"), 0u);
    f.w.Get("Spot").GetTransform().SetPosition(Vec3{2.9f, 0, 0});
    f.w.Step(1.0f / 60, 3);
    EXPECT_EQ(log.Count("PlayerCatched"), 3u);  // once per frame while within reach
    // Every further contact with a spot is another find.
    Touch("Spot2", "HidePosition");
    EXPECT_EQ(log.Count("PlayerFind(Spot2)"), 1u);
}

TEST_F(EnemyControllerTest, Back_TurnsBackOnceAfterItsPause) {
    Start();
    // Moves on to point 1 first, so that turning back has a different point to return to.
    EventCenter::Broadcast(EventDefine::EnemyRunToNextPoint);
    Touch("Turn", "Back");
    EXPECT_EQ(log.Count("Back"), 1u);
    EXPECT_FALSE(anim->GetBool("IsRun"));
    f.w.Run(1.0f);
    EXPECT_FALSE(anim->GetBool("IsRun"));  // still in its 1.2 s pause
    Touch("Turn2", "Back");  // must not restart the pause
    // Now 1.25 s after the first contact, just past the pause. Had the second contact restarted
    // it, the seeker would stand until 2.2 s.
    f.w.Run(0.25f);
    EXPECT_TRUE(anim->GetBool("IsRun"));
    EXPECT_EQ(agent->Destination(), (Vec3{0, 0, 10}));
    // Turning back changes the destination but not the index, which still names point 1.
    EXPECT_EQ(seeker->NextTargetIndex(), 1);
}

TEST_F(EnemyControllerTest, NextSceneTrigger_AnnouncesThePass) {
    Touch("Pass", "NextScene");
    EXPECT_EQ(log.lines, std::vector<std::string>{"EnemyLeave"});
}

TEST_F(EnemyControllerTest, Destruction_RemovesItsSevenListeners) {
    // The total also holds the listeners of the log and the level controller, so the test compares
    // the difference, with no frame between the destruction and the second count.
    size_t before = EventCenter::TotalListenerCount();
    f.w->Destroy(seeker->Owner());
    EXPECT_EQ(EventCenter::TotalListenerCount(), before - 7);
}

class EnemyOnGroundTest : public EnemyControllerTest {
protected:
    void SetUp() override { Build(true); }
};

TEST_F(EnemyOnGroundTest, Patrol_RunsToPointZeroAndStandsThere) {
    Start();
    f.w.Run(1.0f);
    float z = Pos().z;
    EXPECT_GT(z, 2.0f);
    // The transition takes 0.2 s of the first second, which leaves about 0.8 s at speed 6, or
    // roughly 4.8 units.
    EXPECT_LT(z, 6.0f + 0.1f);  // at most runSpeed for the time since the run clip began
    f.w.Run(3.0f);
    EXPECT_LT(Vec3::Distance(Pos(), Vec3{0, 0, 10}), 0.5f);
    EXPECT_FALSE(anim->GetBool("IsRun"));
    EXPECT_EQ(agent->speed, 0);
}

} // namespace
