/*
 * Walks navigation agents over a small level frame by frame and checks their route, pace and halt
 * against distances worked out by hand. The fixture gives each test a fresh world, which the test
 * fills from a floor, walls and agents before it sets a destination and steps time. Position,
 * velocity and remaining distance are then read back from the agent. When a volume or the agent is
 * moved in the middle of a test, a step is run before the next check.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavMeshSystem.h"
#include "engine/nav/NavObstacle.h"
#include "engine/nav/NavWalkable.h"
#include "engine/physics/BoxCollider.h"
#include "support/CountingAllocatorDefinitions.h"
#include "support/TestWorld.h"

using namespace hs;

namespace {

constexpr float kDt = 1.0f / 60.0f;

// A 20 x 20 floor with its top at y = 0 and, optionally, a wall across x = 0 from z = -5 to 5.
struct Level : ::testing::Test {
    test::TestWorld w;

    void Floor() {
        auto& f = w.Create("Floor");
        // Half the height of 1 below zero puts the top at y = 0, where the agents start and their
        // goals lie.
        f.GetTransform().SetPosition({0, -0.5f, 0});
        f.GetTransform().SetLocalScale({20, 1, 20});
        f.AddComponent<NavWalkable>();
    }
    SceneObject& Wall(Vec3 at = {0, 1, 0}) {
        auto& o = w.Create("Wall");
        o.GetTransform().SetPosition(at);
        o.AddComponent<BoxCollider>().size = {1, 2, 10};  // the obstacle takes the collider's bounds
        o.AddComponent<NavObstacle>();
        return o;
    }
    // Zero acceleration gives full speed from the first step, so a walk takes its length divided
    // by the speed. A test that needs a ramp or turning sets those fields itself.
    NavAgent& Agent(Vec3 at, float speed) {
        auto& o = w.Create("Seeker");
        o.GetTransform().SetPosition(at);
        auto& a = o.AddComponent<NavAgent>();
        a.speed = speed;
        a.acceleration = 0;
        a.angularSpeed = 0;
        return a;
    }
    // Frames until the agent has no path left, at most `limit` seconds.
    float WalkTime(NavAgent& a, float limit = 30) {
        float t = 0;
        // The limit keeps an agent that never arrives from hanging the run; it then fails on time
        // or place.
        while (a.HasPath() && t < limit) {
            w.Step(kDt);
            t += kDt;
        }
        return t;
    }
};

float Flat(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Seekers set off in play: an agent's first path takes no memory once the system has made one.
TEST_F(Level, AnAgentsFirstPath_AllocatesNothing_OnceTheSystemHasMadeOne) {
    Floor();
    Wall();
    auto& first = Agent({-5, 0, 0}, 4.0f);
    auto& second = Agent({-5, 0, 3}, 4.0f);
    w.Step(kDt);
    ASSERT_TRUE(first.SetDestination({5, 0, 0}));
    w.Step(kDt, 5);
    // Counting starts after the first agent's path and five steps, so whatever is made once is
    // already paid for. The window holds the second agent's path and five steps with both agents
    // walking.
    long before = static_cast<long>(hs::test::AllocationCount());
    ASSERT_TRUE(second.SetDestination({5, 0, 3}));
    w.Step(kDt, 5);
    EXPECT_EQ(static_cast<long>(hs::test::AllocationCount()) - before, 0);
    EXPECT_GT(second.PathCorners().size(), 1u);  // round the wall
}

TEST_F(Level, AgentWalksAroundAnObstacle_AtItsSpeed_AndStopsAtTheDestination) {
    Floor();
    Wall();
    auto& a = Agent({-5, 0, 0}, 4.0f);
    Vec3 goal{5, 0, 0};
    ASSERT_TRUE(a.SetDestination(goal));
    // Round one end of the bare wall the way is 2 x sqrt(4.5² + 5²) + 1, about 14.5 m; keeping a
    // radius off the wall adds a little, hence the bounds of 14 and 17.
    float length = a.RemainingDistance();
    EXPECT_GT(length, 14.0f) << "the straight line is blocked: the way round is longer than 10";
    EXPECT_LT(length, 17.0f);

    float t = 0;
    while (a.HasPath() && t < 30) {
        w.Step(kDt);
        t += kDt;
        // Checked in every frame, since the end position alone would not tell a walk through the
        // wall from one round it. A frame covers about 0.07 m, so the 1 m thick wall cannot be
        // skipped between two checks.
        Vec3 p = a.GetTransform().Position();
        ASSERT_FALSE(std::fabs(p.x) < 0.5f && std::fabs(p.z) < 5.0f) << "walked through the wall at t=" << t;
    }
    EXPECT_NEAR(t, length / 4.0f, 2 * kDt);
    Vec3 end = a.GetTransform().Position();
    EXPECT_LT(Flat(end, goal), 0.05f);
    EXPECT_NEAR(end.y, 0, 0.1f);
    EXPECT_EQ(a.RemainingDistance(), 0);

    // One more second shows that an arrived agent rests exactly: no drift in position and no
    // leftover velocity.
    w.Run(1.0f);
    EXPECT_EQ(a.GetTransform().Position(), end);
    EXPECT_EQ(a.Velocity(), Vec3());
}

TEST_F(Level, SpeedZeroHoldsTheAgent_AndSpeedChangesActAtOnce) {
    Floor();
    auto& a = Agent({-8, 0, 0}, 0);
    ASSERT_TRUE(a.SetDestination({8, 0, 0}));
    w.Run(1.0f);
    EXPECT_LT(Flat(a.GetTransform().Position(), {-8, 0, 0}), 1e-4f);
    // The path is kept at speed zero, so the agent is waiting and has not given up or arrived.
    EXPECT_TRUE(a.HasPath());

    struct Step { float speed; float seconds; float expectedX; };
    // Each row goes on from the last: -8 + 2 x 1 = -6, then -6 + 5 x 1 = -1, a second of rest,
    // then -1 + 1 x 0.5 = -0.5.
    for (Step s : {Step{2, 1, -6}, Step{5, 1, -1}, Step{0, 1, -1}, Step{1, 0.5f, -0.5f}}) {
        a.speed = s.speed;
        w.Run(s.seconds);
        EXPECT_NEAR(a.GetTransform().Position().x, s.expectedX, 0.02f) << "speed " << s.speed;
    }
    a.isStopped = true;
    w.Run(1.0f);
    EXPECT_NEAR(a.GetTransform().Position().x, -0.5f, 0.02f);
    // Released first, so that only the time scale can hold the agent in the next run.
    a.isStopped = false;
    w->SetTimeScale(0);
    w.Run(1.0f);
    EXPECT_NEAR(a.GetTransform().Position().x, -0.5f, 0.02f) << "scaled time stands still";
}

TEST_F(Level, ANewDestinationTurnsTheAgentAtOnce) {
    Floor();
    auto& a = Agent({0, 0, 0}, 2);
    a.SetDestination({8, 0, 0});
    w.Run(1.0f);
    a.SetDestination({2, 0, 6});
    // After a second the agent is at (2, 0, 0) and the new goal lies straight along z, so a single
    // step must already show nearly the whole speed of 2 on that axis.
    w.Step(kDt);
    EXPECT_GT(a.Velocity().z, 1.5f);
    EXPECT_NEAR(a.Velocity().Length(), 2, 0.01f);
}

TEST_F(Level, AccelerationRamp_StoppingDistance_AndFacingTheMotion) {
    Floor();
    auto& a = Agent({-6, 0, 0}, 4);
    a.acceleration = 8;
    a.angularSpeed = 720;
    a.stoppingDistance = 1;
    // Starts a quarter turn away from the way it will walk; at 720 degrees per second that takes
    // about 0.125 s, long before the final check of its facing.
    a.GetTransform().SetEulerAngles({0, 180, 0});
    a.SetDestination({6, 0, 0});
    // 11 m to go: 1 m while ramping up over 0.5 s, then 10 m at 4 m/s.
    float t = WalkTime(a);
    EXPECT_NEAR(t, 0.5f + 10.0f / 4.0f, 3 * kDt);
    EXPECT_NEAR(a.GetTransform().Position().x, 5, 0.05f);
    EXPECT_NEAR(a.GetTransform().Forward().x, 1, 1e-3f);
}

TEST_F(Level, MeshFollowsTheVolumes_AndAgentsFindTheirWayAgain) {
    Floor();
    // With speed 0 the agent stays at x = -5, so any change in its remaining distance comes from a
    // new path and not from walking.
    auto& a = Agent({-5, 0, 0}, 0);
    a.SetDestination({5, 0, 0});
    EXPECT_NEAR(a.RemainingDistance(), 10, 0.1f);
    auto& wall = Wall();
    w.Step(kDt);
    EXPECT_GT(a.RemainingDistance(), 14);
    wall.SetActive(false);
    w.Step(kDt);
    EXPECT_NEAR(a.RemainingDistance(), 10, 0.1f);
    wall.SetActive(true);
    // This step brings the wall back into the mesh, so that the move that follows is what clears
    // the way.
    w.Step(kDt);
    wall.GetTransform().SetPosition({0, 1, 20});  // moved off the floor's way
    w.Step(kDt);
    EXPECT_NEAR(a.RemainingDistance(), 10, 0.1f);
}

TEST_F(Level, TeleportedAgentWalksOnFromItsNewPlace) {
    Floor();
    auto& a = Agent({-5, 0, 0}, 2);
    a.SetDestination({5, 0, 0});
    w.Run(0.5f);
    a.GetTransform().SetPosition({5, 0, -6});
    w.Step(kDt);
    EXPECT_GT(a.Velocity().z, 1.9f);
    EXPECT_NEAR(a.RemainingDistance(), 6, 0.1f);
}

TEST_F(Level, UnreachableOrOffMeshDestination_LeadsToTheNearestReachablePoint) {
    Floor();
    // A wall right across the floor: the far side cannot be reached.
    auto& wall = Wall();
    // 30 m long on a floor of 20 m, so neither end leaves a gap.
    wall.GetComponent<BoxCollider>()->size = {1, 2, 30};
    auto& a = Agent({-5, 0, 0}, 10);
    ASSERT_TRUE(a.SetDestination({5, 0, 0}));
    EXPECT_TRUE(a.PathPartial());
    WalkTime(a);
    Vec3 p = a.GetTransform().Position();
    EXPECT_LT(p.x, -0.5f);
    EXPECT_GT(p.x, -1.6f) << "ends at the wall, one radius off";

    ASSERT_TRUE(a.SetDestination({-5, 0, 11}));  // just past the floor's edge
    WalkTime(a);
    EXPECT_NEAR(a.GetTransform().Position().z, 9.5f, 0.15f);
}

TEST_F(Level, WithoutWalkableSurfaces_AgentsStayPut_AndOneWarningSaysWhy) {
    // Capturing starts before the first request, so a warning given by that request is counted
    // too.
    LogCapture log;
    auto& a = Agent({0, 0, 0}, 3);
    EXPECT_FALSE(a.SetDestination({5, 0, 0}));
    auto& lonely = w.Create("Island");
    lonely.AddComponent<NavWalkable>().size = {0.5f, 0.1f, 0.5f};  // narrower than the agent
    w.Run(0.5f);
    EXPECT_FALSE(a.SetDestination({5, 0, 0}));
    EXPECT_EQ(a.GetTransform().Position(), Vec3());
    int warnings = 0;
    for (const auto& l : log.Lines()) warnings += l.find("navigation mesh not built") != std::string::npos;
    EXPECT_EQ(warnings, 1);
    EXPECT_TRUE(log.Contains("no room for an agent"));
}

TEST_F(Level, SameSceneAndInputs_GiveTheSameWalk) {
    auto run = [](std::vector<Vec3>& trail) {
        test::TestWorld w2;
        auto& f = w2.Create("Floor");
        f.GetTransform().SetPosition({0, -0.5f, 0});
        f.AddComponent<NavWalkable>().size = {20, 1, 20};
        auto& wall = w2.Create("Wall");
        wall.GetTransform().SetPosition({0, 1, 0});
        wall.AddComponent<NavObstacle>().size = {1, 2, 10};
        auto& o = w2.Create("A");
        o.GetTransform().SetPosition({-5, 0, 1});
        auto& a = o.AddComponent<NavAgent>();
        // Start and goal mirror each other through the wall's centre, so both ways round are
        // equally long, about 14.5 m. The choice between them has to repeat as well, not just the
        // motion.
        a.SetDestination({5, 0, -1});
        for (int i = 0; i < 120; ++i) {
            w2.Step(kDt);
            trail.push_back(o.GetTransform().Position());
        }
    };
    std::vector<Vec3> first, second;
    run(first);
    run(second);
    EXPECT_EQ(first, second);
}

} // namespace
