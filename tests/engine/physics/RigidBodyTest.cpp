/*
 * Checks how `RigidBody` and collider components behave in the stepped simulation, and what the
 * `Physics` overlap and ray queries return. Most tests follow one path: place objects through
 * their transforms, set fields, step the world, then read the transform or velocity that the step
 * wrote back. The body tests cover falling, kinematic motion, forces and explosions. The query
 * tests need no step after a move or a switch, so they also pin down that queries see the current
 * state of the scene.
 */
#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "support/TestWorld.h"

using namespace hs;

namespace {

constexpr float kStep = 0.02f;

// GoogleTest builds a new fixture object for each test, so every test starts with an empty world
// of its own and names such as "Ball" can be reused freely.
struct Bodies : ::testing::Test {
    test::TestWorld w;

    // Gravity is off unless asked for, so that velocities in the force tests come from the push
    // alone.
    RigidBody& Ball(const std::string& name, Vec3 pos, bool gravity = false) {
        auto& o = w.Create(name);
        o.GetTransform().SetPosition(pos);
        o.AddComponent<SphereCollider>().radius = 0.5f;
        auto& rb = o.AddComponent<RigidBody>();
        rb.useGravity = gravity;
        return rb;
    }
    void Ground() {
        auto& g = w.Create("Ground");
        // A box of height 1 centred at -0.5 has its top face at y = 0, so a ball at rest has its
        // centre at a height equal to its radius. It gets no body, which makes it static.
        g.GetTransform().SetPosition({0, -0.5f, 0});
        g.AddComponent<BoxCollider>().size = {20, 1, 20};
    }
};

TEST_F(Bodies, DynamicBodyFallsOntoStaticGround_AndWritesItsPoseBack) {
    Ground();
    auto& rb = Ball("Ball", {0, 3, 0}, true);
    w.Step(kStep, 10);
    float y = rb.GetTransform().Position().y;
    EXPECT_LT(y, 3.0f);
    EXPECT_LT(rb.Velocity().y, -1.0f);
    // 150 more steps are 3 s, enough for the ball to land and lose its speed. It rests at 0.5, the
    // radius given by `Ball`.
    w.Step(kStep, 150);
    EXPECT_NEAR(rb.GetTransform().Position().y, 0.5f, 0.05f);
    EXPECT_NEAR(rb.Velocity().Length(), 0.0f, 0.05f);
}

TEST_F(Bodies, ChangingABodysCollider_ReshapesItInFlight_AndATriggerFallsThrough) {
    Ground();
    auto& rb = Ball("Ball", {0, 3, 0}, true);
    w.Step(kStep, 10);
    // Changed after the body is already simulated and while it falls. A resting height of 1.0
    // proves that the new radius reached the simulation; the old shape would settle at 0.5.
    rb.GetComponent<SphereCollider>()->radius = 1.0f;
    w.Step(kStep, 150);
    EXPECT_NEAR(rb.GetTransform().Position().y, 1.0f, 0.05f);

    rb.GetComponent<SphereCollider>()->isTrigger = true;  // as a ragdoll's bodies when switched off
    w.Step(kStep, 30);
    EXPECT_LT(rb.GetTransform().Position().y, 0.0f);
}

TEST_F(Bodies, VelocitySetEveryStep_MovesTheBodyAtThatSpeed_AndCodeRotationSticks) {
    auto& rb = Ball("Runner", {0, 0, 0});
    rb.freezeRotation = true;
    struct Drive : Component {
        // Must be set before the first step, since `OnPhysicsStep` uses it without a check.
        RigidBody* rb = nullptr;
        void OnPhysicsStep() override {
            // The velocity is taken from the facing before `LookAt` changes it, so each step
            // travels along the direction left by the step before. Swapping the two lines would
            // change what the first step does.
            rb->SetVelocity(GetTransform().Forward() * 3.0f);
            GetTransform().LookAt({10, 0, 0});
        }
    };
    rb.Owner().AddComponent<Drive>().rb = &rb;
    w.Step(kStep, 51);  // the first step only turns it; 50 steps of 3 m/s along +x follow
    Vec3 p = rb.GetTransform().Position();
    EXPECT_NEAR(p.x, 3.0f, 0.05f);
    EXPECT_NEAR(p.z, 0.0f, 0.05f);
    EXPECT_NEAR(rb.GetTransform().Forward().x, 1.0f, 1e-3f);
}

// As the bones of a ragdoll: each body moves on its own even when its parent's body was
// switched on after it.
TEST_F(Bodies, ADynamicBodyUnderADynamicParent_KeepsItsOwnPose_WhateverOrderTheyJoined) {
    auto& parent = Ball("Parent", {0, 5, 0}, true);
    auto& child = w.Create("Child", &parent.Owner());
    // Local to the parent at y = 5, so the child starts at (2, 5, 0), clear of the parent's
    // sphere.
    child.GetTransform().SetLocalPosition({2, 0, 0});
    child.AddComponent<SphereCollider>().radius = 0.5f;
    child.AddComponent<RigidBody>().useGravity = false;
    // Switching the parent off and on makes its body join the simulation after the child's, the
    // reverse of the order in which they were created.
    parent.SetEnabled(false);
    parent.SetEnabled(true);
    w.Step(kStep, 25);
    EXPECT_LT(parent.GetTransform().Position().y, 4.0f);
    // The child has no gravity, so its height must stay at 5 while the parent drops below 4. If
    // the parent's new pose also carried its child along, the child would sink with it.
    EXPECT_NEAR(child.GetTransform().Position().y, 5.0f, 1e-4f);
}

TEST_F(Bodies, KinematicBody_FollowsItsTransform_AndIgnoresForces) {
    auto& rb = Ball("Mover", {0, 0, 0}, true);
    rb.isKinematic = true;
    // The push is large and gravity is on, so an exact match with the start position shows that
    // both are ignored.
    rb.AddForce({1000, 0, 0}, ForceMode::Impulse);
    w.Step(kStep, 10);
    EXPECT_EQ(rb.GetTransform().Position(), Vec3(0, 0, 0));
    rb.GetTransform().SetPosition({2, 0, 0});
    w.Step(kStep);
    EXPECT_EQ(rb.GetTransform().Position(), Vec3(2, 0, 0));
}

TEST_F(Bodies, KinematicBodyPushesADynamicOne) {
    auto& pusher = Ball("Pusher", {-2, 0, 0});
    pusher.isKinematic = true;
    auto& ball = Ball("Ball", {0, 0, 0});
    // The pusher covers 50 * 0.05 = 2.5 units and ends at x = 0.5. The spheres touch when their
    // centres are 1 apart, which is after 20 steps with the pusher at x = -1; the other 30 steps
    // drive the ball ahead of it.
    for (int i = 0; i < 50; ++i) {
        pusher.GetTransform().Translate({0.05f, 0, 0});
        w.Step(kStep);
    }
    EXPECT_GT(ball.GetTransform().Position().x, 0.3f);
}

TEST_F(Bodies, SwitchingToKinematic_StopsTheSimulationMovingIt) {
    auto& rb = Ball("Ball", {0, 5, 0}, true);
    w.Step(kStep, 10);
    // The switch happens on a body that is already falling, so its speed must not carry it on. The
    // second half shows that the body is handed back to gravity afterwards.
    rb.SetKinematic(true);
    Vec3 held = rb.GetTransform().Position();
    w.Step(kStep, 10);
    EXPECT_EQ(rb.GetTransform().Position(), held);
    rb.SetKinematic(false);
    w.Step(kStep, 10);
    EXPECT_LT(rb.GetTransform().Position().y, held.y);
}

TEST_F(Bodies, ForceModes_ChangeVelocityByTheirRule) {
    // With these numbers the expected speeds are 4 / 2 * 0.02 = 0.04 for `Force`, 4 * 0.02 = 0.08
    // for `Acceleration`, 4 / 2 = 2 for `Impulse` and 4 for `VelocityChange`. Mass counts in the
    // first and third, step length in the first two.
    struct Case { ForceMode mode; float expected; };
    // mass 2, a push of 4 along x, one 0.02 s step.
    for (Case c : {Case{ForceMode::Force, 4 / 2.0f * kStep}, Case{ForceMode::Acceleration, 4 * kStep},
                   Case{ForceMode::Impulse, 4 / 2.0f}, Case{ForceMode::VelocityChange, 4}}) {
        auto& rb = Ball("Ball", {0, 0, 0});
        rb.mass = 2;
        w.Step(kStep);
        rb.AddForce({4, 0, 0}, c.mode);
        w.Step(kStep);
        EXPECT_NEAR(rb.Velocity().x, c.expected, 1e-3f) << static_cast<int>(c.mode);
        // Every round puts its ball at the same spot, so the old one must be gone before the next
        // is made; the step lets the destroy take effect.
        w->Destroy(rb.Owner());
        w.Step(kStep);
    }
}

TEST_F(Bodies, ExplosionPushesAway_UpwardModifierLifts_NothingBeyondTheRadius) {
    auto& near = Ball("Near", {1, 0, 0});
    auto& far = Ball("Far", {3, 0, 0});
    // At distance 6 with radius 0.5, even the nearest point of this sphere is 5.5 away, beyond the
    // blast radius of 5. The exact zero below therefore holds by collider as well as by centre.
    auto& outside = Ball("Outside", {0, 0, 6});
    w.Step(kStep);
    for (RigidBody* rb : {&near, &far, &outside}) rb->AddExplosionForce(500, {0, 0, 0}, 5, 0, ForceMode::Force);
    w.Step(kStep);
    EXPECT_GT(near.Velocity().x, 0);
    EXPECT_NEAR(near.Velocity().y, 0, 1e-4f);
    EXPECT_GT(near.Velocity().x, far.Velocity().x) << "strength falls off with distance";
    EXPECT_GT(far.Velocity().x, 0);
    EXPECT_EQ(outside.Velocity(), Vec3());

    auto& lifted = Ball("Lifted", {-1, 0, 0});
    w.Step(kStep);
    lifted.AddExplosionForce(500, {0, 0, 0}, 5, 1.0f, ForceMode::Force);
    w.Step(kStep);
    EXPECT_LT(lifted.Velocity().x, 0);
    EXPECT_GT(lifted.Velocity().y, 0);
    EXPECT_NEAR(lifted.Velocity().y, -lifted.Velocity().x, 1e-3f) << "centre lowered by 1 at distance 1: 45 degrees up";
}

TEST_F(Bodies, ExplosionOverOverlapSphere_PushesEveryBodyOncePerCollider) {
    auto& two = Ball("Two", {1, 0, 0});
    // A second collider on the same body makes the overlap query return that body twice, so the
    // loop pushes it twice. That gives 3 hits for 2 bodies, and twice the speed of `one` in the
    // opposite direction.
    auto& second = two.Owner().AddComponent<BoxCollider>();
    second.size = {0.5f, 0.5f, 0.5f};
    auto& one = Ball("One", {-1, 0, 0});
    w.Step(kStep);
    auto found = Physics::OverlapSphere(w.world(), {0, 0, 0}, 2.0f);
    ASSERT_EQ(found.size(), 3u);
    for (Collider* c : found)
        if (RigidBody* rb = c->AttachedRigidBody()) rb->AddExplosionForce(500, {0, 0, 0}, 5, 0, ForceMode::Force);
    w.Step(kStep);
    EXPECT_NEAR(two.Velocity().x, -2 * one.Velocity().x, 1e-3f);
}

TEST_F(Bodies, OverlapSphere_FiltersByLayerMask_IncludesTriggers_AndSeesCodeMoves) {
    auto make = [&](const char* name, Vec3 pos, int layer, bool trigger) -> Collider& {
        auto& o = w.Create(name);
        o.GetTransform().SetPosition(pos);
        o.SetLayer(layer);
        auto& c = o.AddComponent<BoxCollider>();
        c.isTrigger = trigger;
        return c;
    };
    auto& a = make("A", {1, 0, 0}, 0, false);
    auto& b = make("B", {0, 1, 0}, 4, true);
    auto& far = make("Far", {4, 0, 0}, 0, false);
    // Returns the owners' names in the order the query gave them; the comparisons below depend on
    // that order too.
    auto names = [&](uint32_t mask) {
        std::vector<std::string> r;
        for (Collider* c : Physics::OverlapSphere(w.world(), {0, 0, 0}, 1.0f, mask)) r.push_back(c->Owner().Name());
        return r;
    };
    EXPECT_EQ(names(Physics::kAllLayers), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(names(PhysicsWorld::LayerBit(4)), (std::vector<std::string>{"B"}));
    EXPECT_TRUE(names(0).empty());
    // The centre is 1.2 away, outside the query radius of 1, so the hit has to come from the box's
    // volume and not from its position.
    far.GetTransform().SetPosition({0, 0, -1.2f});  // no step in between
    EXPECT_EQ(names(PhysicsWorld::LayerBit(0)), (std::vector<std::string>{"A", "Far"}));
    // One collider is switched off as a component, the other through its object. Both must vanish
    // from the query without a step.
    a.SetEnabled(false);
    b.Owner().SetActive(false);
    EXPECT_EQ(names(Physics::kAllLayers), (std::vector<std::string>{"Far"}));
}

TEST_F(Bodies, Raycast_HitsTheNearestColliderOnTheMask) {
    auto& wall = w.Create("Wall");
    wall.GetTransform().SetPosition({0, 0, 5});
    wall.AddComponent<BoxCollider>().size = {4, 4, 1};
    auto& glass = w.Create("Glass");
    glass.GetTransform().SetPosition({0, 0, 2});
    glass.SetLayer(2);
    glass.AddComponent<BoxCollider>().size = {4, 4, 0.2f};
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(w.world(), {0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->Owner().Name(), "Glass");
    // The glass is 0.2 thick and centred at z = 2, so its front face is at 2 - 0.1 = 1.9.
    EXPECT_NEAR(hit.distance, 1.9f, 1e-3f);
    ASSERT_TRUE(Physics::Raycast(w.world(), {0, 0, 0}, {0, 0, 1}, hit, 100, PhysicsWorld::LayerBit(0)));
    EXPECT_EQ(hit.collider->Owner().Name(), "Wall");
    EXPECT_NEAR(hit.normal.z, -1, 1e-3f);
    // The wall's front face is at 5 - 0.5 = 4.5, past the ray's length of 4, and the mask leaves
    // the glass out.
    EXPECT_FALSE(Physics::Raycast(w.world(), {0, 0, 0}, {0, 0, 1}, hit, 4.0f, PhysicsWorld::LayerBit(0)));
}

} // namespace
