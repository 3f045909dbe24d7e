/*
 * Builds small worlds of sphere bodies linked by `Joint` components, steps them at a fixed rate
 * and checks that the links hold, drag and let go. Bodies and joints are set up first. A step then
 * runs before a link is counted, and the tests compare the link count, the joint's separation and
 * the transforms. Where a joint or body is taken away, the count shows whether the simulation
 * dropped its link, and the ball's height shows whether it was really released. The last test goes
 * through a scene file instead, so the reference to the connected body is resolved by the loader.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "support/JsonWorld.h"
#include "support/TestWorld.h"
#include "support/Scratch.h"

using namespace hs;
namespace fs = std::filesystem;

namespace {

constexpr float kStep = 0.02f;

int Links(World& w) { return w.System<PhysicsWorld>().LinkCount(); }

// Returns the body, not the object; the tests reach the object through `Owner()` to add the joint.
// With radius 0.2, two balls one unit apart leave a gap of 0.6, so contact between them plays no
// part unless a test places them closer.
RigidBody& Ball(test::TestWorld& w, const char* name, Vec3 at) {
    SceneObject& o = w.Create(name);
    o.GetTransform().SetPosition(at);
    o.AddComponent<SphereCollider>().radius = 0.2f;
    return o.AddComponent<RigidBody>();
}

TEST(Joint, TwoBodiesFallingUnderGravity_StayJoinedWhileTheyTumble) {
    test::TestWorld w;
    RigidBody& upper = Ball(w, "Upper", {0, 10, 0});
    RigidBody& lower = Ball(w, "Lower", {0, 9, 0});
    auto& joint = lower.Owner().AddComponent<Joint>();
    joint.connectedBody = upper;
    // The anchor is in the lower ball's own space: 9 + 0.5 puts it at y = 9.5, halfway between the
    // two balls. The joint therefore has a lever arm on both sides once the pair starts to turn.
    joint.anchor = {0, 0.5f, 0};
    joint.stiffness = 1;
    w.Step(kStep);
    EXPECT_EQ(Links(w.world()), 1);
    // An assert rather than an expect: the rest of the test means nothing if the joint has no
    // constraint behind it.
    ASSERT_NE(PhysicsWorld::NativeConstraint(joint), nullptr);
    // A sideways kick on one end only: the pair turns about each other as it falls.
    lower.SetVelocity({3, 0, 0});
    // Keeps the largest gap over all 60 steps (1.2 s), so a joint that stretches for a moment and
    // recovers still fails. Checking the last frame alone would miss that.
    float worst = 0;
    for (int i = 0; i < 60; ++i) {
        w.Step(kStep);
        worst = std::max(worst, joint.Separation());
    }
    EXPECT_LT(worst, 0.05f);
    EXPECT_LT(upper.GetTransform().Position().y, 6.0f);
    EXPECT_NEAR(Vec3::Distance(upper.GetTransform().Position(), lower.GetTransform().Position()), 1.0f, 0.05f);
    // The kick reached the end that was not kicked.
    EXPECT_GT(upper.GetTransform().Position().x, 0.3f);
}

TEST(Joint, LinkedBodiesWhoseCollidersOverlap_DoNotPushEachOtherApart) {
    test::TestWorld w;
    // Two radii of 0.2 with centres 0.2 apart overlap by 0.2. Gravity is off for both, so any
    // drift after 30 steps would come from the link or from a contact between the linked pair.
    RigidBody& a = Ball(w, "A", {0, 0, 0});
    RigidBody& b = Ball(w, "B", {0.2f, 0, 0});
    a.useGravity = b.useGravity = false;
    b.Owner().AddComponent<Joint>().connectedBody = a;
    w.Step(kStep, 30);
    EXPECT_NEAR(a.GetTransform().Position().x, 0.0f, 1e-3f);
    EXPECT_NEAR(b.GetTransform().Position().x, 0.2f, 1e-3f);
}

TEST(Joint, HeldToTheWorld_HangsAtItsAnchor_AndLetsGoOnceDestroyed) {
    test::TestWorld w;
    RigidBody& ball = Ball(w, "Ball", {0, 2, 0});
    auto& joint = ball.Owner().AddComponent<Joint>();
    // No connected body is set, so the joint holds its anchor to a fixed point in the world: 2 +
    // 0.5 gives y = 2.5, straight above the ball. The ball hangs there without swinging.
    joint.anchor = {0, 0.5f, 0};
    w.Step(kStep, 50);
    EXPECT_LT(joint.Separation(), 0.05f);
    EXPECT_NEAR(ball.GetTransform().Position().y, 2.0f, 0.05f);

    w->DestroyImmediate(joint);
    // Read with no step in between: an immediate destroy has to take the link out of the
    // simulation at once. The 25 steps after it (0.5 s) then show the ball falling freely.
    EXPECT_EQ(Links(w.world()), 0);
    w.Step(kStep, 25);
    EXPECT_LT(ball.GetTransform().Position().y, 1.0f);
}

TEST(Joint, DragsItsBodyAlongBehindAMovedKinematicOne) {
    test::TestWorld w;
    SceneObject& hand = w.Create("Hand");
    hand.AddComponent<RigidBody>().isKinematic = true;
    RigidBody& ball = Ball(w, "Ball", {1, 0, 0});
    ball.useGravity = false;
    ball.freezeRotation = true;  // it cannot swing round the hand, so it keeps its offset
    auto& joint = ball.Owner().AddComponent<Joint>();
    joint.connectedBody = hand.GetComponent<RigidBody>();
    // Ball at x = 1 plus an anchor of -1 puts the joint at the hand's own origin, so the ball
    // should stay one unit to the side of the hand.
    joint.anchor = {-1, 0, 0};
    // Long enough at rest for the ball to doze off: the moving hand must wake it.
    w.Step(kStep, 150);
    // Moves the hand 0.06 per step, which is 3 units per second, to z = 3.0 after 50 steps. The 20
    // steps that follow give the ball time to catch up and settle.
    for (int i = 1; i <= 50; ++i) {
        hand.GetTransform().SetPosition({0, 0, 0.06f * i});
        w.Step(kStep);
    }
    w.Step(kStep, 20);
    EXPECT_LT(Vec3::Distance(ball.GetTransform().Position(), {1, 0, 3}), 0.05f);
    // Compared exactly on purpose: the ball's weight on the joint must not shift a kinematic body
    // from where code put it.
    EXPECT_EQ(hand.GetTransform().Position().z, 3.0f);
}

// A ball hung from a kinematic hook by a joint on the ball; each case takes one part away.
struct LetGoCase {
    const char* name;
    std::function<void(test::TestWorld&, SceneObject& hook, SceneObject& ball)> act;
    // Links expected 25 steps after `act` ran; 1 means that the link survived or was made again.
    int linksAfter;
    bool falls;  // the ball falls once the part is gone
};

// GoogleTest finds this overload by argument lookup and prints the case name in failure messages;
// without it the parameter would show up as raw bytes.
void PrintTo(const LetGoCase& c, std::ostream* os) { *os << c.name; }

class JointLetGo : public ::testing::TestWithParam<LetGoCase> {};

TEST_P(JointLetGo, TakingAPartAway_NeverLeavesALinkToAGoneBody) {
    test::TestWorld w;
    SceneObject& hook = w.Create("Hook");
    hook.GetTransform().SetPosition({0, 3, 0});
    hook.AddComponent<RigidBody>().isKinematic = true;
    RigidBody& ball = Ball(w, "Ball", {0, 2, 0});
    ball.Owner().AddComponent<Joint>().connectedBody = hook.GetComponent<RigidBody>();
    w.Step(kStep, 10);
    // Proves that the link existed before anything is taken away; otherwise the cases that expect
    // 0 could pass without testing anything.
    ASSERT_EQ(Links(w.world()), 1);

    GetParam().act(w, hook, ball.Owner());
    w.Step(kStep, 25);
    EXPECT_EQ(Links(w.world()), GetParam().linksAfter);
    // The height is judged only while the ball can still be found and is active. For the cases
    // that destroy or deactivate the ball, the link count is the whole check and `falls` goes
    // unread.
    if (SceneObject* b = w->FindByName("Ball"); b && b->ActiveInHierarchy()) {
        const float y = b->GetTransform().Position().y;
        if (GetParam().falls) EXPECT_LT(y, 1.0f);
        else EXPECT_NEAR(y, 2.0f, 0.05f);
    }
}

// The lambdas take `auto&`, so the object types are dependent and `GetComponent<...>` needs the
// `template` keyword. `OwnBodyDestroyedAtOnce` loses its link yet does not fall, because an object
// without a body is no longer moved by the simulation.
INSTANTIATE_TEST_SUITE_P(
    Joint, JointLetGo,
    ::testing::Values(
        LetGoCase{"HookObjectDestroyed", [](auto& w, auto& hook, auto&) { w->Destroy(hook); }, 0, true},
        LetGoCase{"HookBodyDestroyedAtOnce",
                  [](auto& w, auto& hook, auto&) { w->DestroyImmediate(*hook.template GetComponent<RigidBody>()); }, 0, true},
        LetGoCase{"OwnBodyDestroyedAtOnce",
                  [](auto& w, auto&, auto& ball) { w->DestroyImmediate(*ball.template GetComponent<RigidBody>()); }, 0, false},
        LetGoCase{"BallObjectDestroyed", [](auto& w, auto&, auto& ball) { w->Destroy(ball); }, 0, false},
        LetGoCase{"BallDeactivated", [](auto&, auto&, auto& ball) { ball.SetActive(false); }, 0, false},
        LetGoCase{"JointDisabled", [](auto&, auto&, auto& ball) { ball.template GetComponent<Joint>()->SetEnabled(false); }, 0, true},
        // Reshaping takes the body out of the simulation and back; the link comes back with it.
        LetGoCase{"BallColliderDestroyedAtOnce",
                  [](auto& w, auto&, auto& ball) { w->DestroyImmediate(*ball.template GetComponent<SphereCollider>()); }, 1, false},
        // A switched-off connected body still holds its end where it is.
        LetGoCase{"HookBodyDisabled", [](auto&, auto& hook, auto&) { hook.template GetComponent<RigidBody>()->SetEnabled(false); }, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Joint, ReloadingTheScene_RemovesEveryLinkAndJoinsTheNewBodies) {
    const fs::path dir = test::ScratchDir("joint-data");
    fs::create_directories(dir / "scenes");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the scene is loaded. In `#hook/RigidBody` the part after `#` matches the `id` of the
    // first object, not its name, and the rest is the component type.
    std::ofstream(dir / "scenes/Chain.json") << R"({ "objects": [
        { "id": "hook", "name": "Hook", "position": [0, 3, 0], "components": [ { "type": "RigidBody", "isKinematic": true } ] },
        { "name": "Ball", "position": [0, 2, 0], "components": [
            { "type": "SphereCollider", "radius": 0.2 }, { "type": "RigidBody" },
            { "type": "Joint", "connectedBody": "#hook/RigidBody" } ] } ] })";
    test::JsonWorld w(dir.string());
    // The second pass loads the same scene over the first. A count of 2 there would mean that the
    // old link outlived its bodies, and a count of 0 that the new ones were not joined.
    for (int load = 0; load < 2; ++load) {
        ASSERT_TRUE(w.LoadScene("Chain")) << (w.Problems().empty() ? "" : w.Problems().front());
        w.Step(kStep, 25);
        EXPECT_EQ(Links(w.world()), 1) << "load " << load;
        EXPECT_NEAR(w.Get("Ball").GetTransform().Position().y, 2.0f, 0.05f) << "load " << load;
    }
}

} // namespace
