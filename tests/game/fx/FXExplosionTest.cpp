/*
 * Checks the explosion effect by the velocity bodies have after one physics step, and by the shake
 * it gives the camera. The fixture prepares a bomb with a fixed strength and no lift and places
 * gravity-free spheres around it. A test then calls Explode, or lets a second bomb go off on
 * start, steps once and compares the speeds with a linear fall-off.
 */
#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/vcam/CameraSystem.h"
#include "engine/vcam/ImpulseSource.h"
#include "game/fx/FXExplosion.h"
#include "support/TestWorld.h"

using namespace hs;

namespace {

constexpr float kStep = 0.02f;

// Bodies without gravity on the x axis; the blast's centre is at the origin through its
// offset, with no upward lift so every push is straight out along x.
struct Blast : ::testing::Test {
    test::TestWorld w;
    // Members are initialised in the order they are declared: the world must come before the bomb,
    // and the bomb before its component.
    SceneObject& bomb = w.Create("Bomb");
    FXExplosion& fx = bomb.AddComponent<FXExplosion>();

    Blast() {
        // The quarter turn makes the offset matter: (-1, 0, 0) becomes world (0, 0, 1), which
        // cancels the bomb's z of -1. An offset applied without the rotation would put the centre
        // at (-1, 0, -1).
        bomb.GetTransform().SetPosition({0, 0, -1});
        bomb.GetTransform().SetEulerAngles({0, 90, 0});
        fx.offset = {-1, 0, 0};  // local -x is world +z after the quarter turn
        // Equal ends leave nothing to chance, so the strength is exactly 500.
        fx.forceRange = {500, 500};
        fx.upward = 0;
    }
    RigidBody& Body(const char* name, Vec3 pos, int layer = 0) {
        auto& o = w.Create(name);
        o.SetLayer(layer);
        o.GetTransform().SetPosition(pos);
        o.AddComponent<SphereCollider>().radius = 0.25f;
        auto& rb = o.AddComponent<RigidBody>();
        rb.useGravity = false;
        return rb;
    }
    // The speed one physics step gives a 1 kg body under the fall-off.
    static float SpeedAt(float strength, float distance, float radius) {
        // Force times step for a mass of 1: 500 * (1 - 1/5) * 0.02 gives 8 at distance 1, and 6 at
        // distance 2.
        return strength * (1 - distance / radius) * kStep;
    }
};

TEST_F(Blast, PushesEveryBodyInTheSphere_AwayFromTheCentreWithTheFallOff) {
    auto& near = Body("Near", {1, 0, 0});
    auto& far = Body("Far", {-2, 0, 0});
    // The collider's nearest point is at 5.75, beyond the radius of 5. The tests never set that
    // radius and rely on it being the component's default.
    auto& outside = Body("Outside", {6, 0, 0});
    fx.Explode();
    w.Step(kStep);
    EXPECT_NEAR(near.Velocity().x, SpeedAt(500, 1, 5), 1e-3f);
    EXPECT_NEAR(far.Velocity().x, -SpeedAt(500, 2, 5), 1e-3f);
    EXPECT_NEAR(near.Velocity().y, 0, 1e-4f);
    EXPECT_EQ(outside.Velocity().Length(), 0.0f);
}

TEST_F(Blast, ABodyWithTwoCollidersInTheSphere_IsPushedTwice) {
    auto& single = Body("Single", {0, 0, 2});
    auto& twin = Body("Twin", {0, 0, -2});
    // The child has a collider but no body of its own, so its collider counts towards the parent's
    // body. The force is applied once for each collider, giving 12 where the single body gets 6.
    auto& second = w.Create("Second", &twin.Owner());
    second.AddComponent<BoxCollider>().size = {0.2f, 0.2f, 0.2f};
    fx.Explode();
    w.Step(kStep);
    EXPECT_NEAR(single.Velocity().z, SpeedAt(500, 2, 5), 1e-3f);
    EXPECT_NEAR(twin.Velocity().z, -2 * SpeedAt(500, 2, 5), 1e-3f);
}

TEST_F(Blast, SkipsLayersOutsideTheMask_AndCollidersWithoutABody) {
    auto& masked = Body("Masked", {1, 0, 0}, 3);
    auto& reached = Body("Reached", {-1, 0, 0}, 2);
    w.Create("Wall").AddComponent<BoxCollider>();
    // Only bit 2 is set, so layer 2 is hit and layer 3 is not.
    fx.layerMask = 1u << 2;
    fx.Explode();
    w.Step(kStep);
    EXPECT_EQ(masked.Velocity().Length(), 0.0f);
    EXPECT_LT(reached.Velocity().x, 0.0f);
}

TEST_F(Blast, StrengthIsDrawnPerColliderWithinTheRange) {
    fx.forceRange = {500, 1000};
    std::vector<RigidBody*> bodies;
    std::vector<Vec3> at;
    for (int i = 0; i < 6; ++i) {
        // The heights run from -2 to 2 in steps of 0.8, wider than a sphere's 0.5 diameter, so the
        // bodies do not touch. The x of 0.5 keeps them off the centre, where a push would have no
        // direction. The positions are stored because the step moves the bodies.
        at.push_back({0.5f, 0.8f * i - 2.0f, 0});
        bodies.push_back(&Body("B", at.back()));
    }
    fx.Explode();
    w.Step(kStep);
    float lo = 1e9f, hi = 0;
    for (size_t i = 0; i < bodies.size(); ++i) {
        RigidBody* b = bodies[i];
        Vec3 p = at[i];
        // Undo the fall-off to get the drawn strength back.
        float strength = b->Velocity().Length() / (kStep * (1 - Vec3::Distance(p, {}) / 5));
        lo = std::min(lo, strength);
        hi = std::max(hi, strength);
    }
    // The margin of 1 on either side absorbs rounding in the recovered strength.
    EXPECT_GE(lo, 499.0f);
    EXPECT_LE(hi, 1001.0f);
    EXPECT_GT(hi - lo, 1.0f);  // not one draw shared by all
}

TEST_F(Blast, ExplodeOnStart_BlastsBeforeTheFirstFrame_AndShakesTheCamera) {
    auto& body = Body("Near", {1, 0, 0});
    SceneObject& other = w.Create("Other");
    other.GetTransform().SetPosition({0, 0, -1});
    auto& onStart = other.AddComponent<FXExplosion>();
    onStart.explodeOnStart = true;
    onStart.upward = 0;
    onStart.forceRange = {500, 500};
    // This bomb is not rotated, so the offset alone brings its centre from z = -1 to the origin.
    onStart.offset = {0, 0, 1};
    auto& impulse = other.AddComponent<ImpulseSource>();
    impulse.duration = 1;
    w.Step(kStep);
    // Explode is never called here. The push already shows after the first step, so the blast has
    // to happen before that step's physics.
    EXPECT_NEAR(body.Velocity().x, SpeedAt(500, 1, 5), 1e-3f);
    auto& cams = w->System<CameraSystem>();
    EXPECT_GT(cams.ShakeAt(cams.Now() + 0.01f).Length(), 0.0f);
    // The fixture's bomb explodes in the other tests without an impulse source, so the source is
    // optional, and the effect does not add one itself.
    EXPECT_EQ(bomb.GetComponent<ImpulseSource>(), nullptr);
}

} // namespace
