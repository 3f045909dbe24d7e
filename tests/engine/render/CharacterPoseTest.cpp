/*
 * Checks the poses that CharacterPose works out from an Animator: one matrix for the whole body
 * and one for each limb. The fixture gives a character a small controller with four states; a test
 * then plays a state or sets off the transition, steps the world at 60 frames a second and asks
 * for the matrices. Poses are judged by where a head or foot point lands, so lean shows in z and
 * bobbing in y.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/render/AnimationRig.h"
#include "engine/render/CharacterPose.h"
#include "support/TestWorld.h"

using namespace hs;

namespace {

constexpr float kDt = 1.0f / 60.0f;
const Vec3 kHead{0, 1.7f, 0};

std::shared_ptr<AnimatorController> CharacterController() {
    auto c = std::make_shared<AnimatorController>();
    c->parameters = {{"IsRun", false}, {"IsWalk", false}};
    AnimatorLayer l;
    l.states = {{"Idle", "Idle", 1.0f, true, 1},
                {"Running", "Running", 0.6f, true, 1},
                {"Walking", "Walking", 1.0f, true, 1},
                {"Catched", "Catched", 1.0f, false, 1}};
    // The only transition; the tests reach the other states through Play.
    l.transitions = {{"Idle", false, "Running", {{"IsRun", true}}, 0.2f, false, 1}};
    c->layers = {l};
    return c;
}

class CharacterPoseTest : public ::testing::Test {
protected:
    test::TestWorld w;
    Animator* anim = nullptr;
    void SetUp() override {
        anim = &w.Create("character").AddComponent<Animator>();
        anim->SetController(CharacterController());
    }
    // The head's furthest lean forward, its highest and lowest point over one second.
    struct Sweep {
        // Each extreme starts far on the wrong side, so the first sample always replaces it.
        float forward = -1e9f, top = -1e9f, bottom = 1e9f;
    };
    // Sixty steps make one second, which spans a full Idle or Walking cycle of 1.0 and more than
    // one Running cycle of 0.6. It moves the world on, so successive sweeps do not start from the
    // same time.
    Sweep SweepHead() {
        Sweep s;
        for (int i = 0; i < 60; ++i) {
            w.Step(kDt);
            Vec3 p = CharacterPose::Body(*anim).TransformPoint(kHead);
            s.forward = std::max(s.forward, p.z);
            s.top = std::max(s.top, p.y);
            s.bottom = std::min(s.bottom, p.y);
        }
        return s;
    }
};

TEST_F(CharacterPoseTest, EachStateMovesTheBodyItsOwnWay) {
    // Taken before any Play call, so it measures the state the controller starts in.
    Sweep idle = SweepHead();
    anim->Play("Walking");
    Sweep walk = SweepHead();
    anim->Play("Running");
    Sweep run = SweepHead();

    EXPECT_LT(idle.forward, 0.01f) << "standing still leans";
    EXPECT_LT(idle.top - idle.bottom, 0.1f);
    EXPECT_GT(idle.top - idle.bottom, 0.01f) << "idle does not breathe";
    EXPECT_GT(walk.forward, 0.05f);
    EXPECT_GT(run.forward, walk.forward + 0.1f) << "running leans no further than walking";
    EXPECT_GT(walk.top - walk.bottom, 0.04f);
    EXPECT_GT(run.top - run.bottom, walk.top - walk.bottom) << "running bobs no more than walking";
}

TEST_F(CharacterPoseTest, Catched_FallsOnItsBackEarlyInTheClipAndStaysDown) {
    anim->Play("Catched");
    // Read before any step, at the very start of the clip, where the head must still be near its
    // standing height of 1.7.
    EXPECT_GT(CharacterPose::Body(*anim).TransformPoint(kHead).y, 1.6f) << "down before the fall";
    w.Step(kDt, 30);
    Mat4 down = CharacterPose::Body(*anim);
    Vec3 head = down.TransformPoint(kHead);
    EXPECT_LT(head.y, 0.6f);
    EXPECT_LT(head.z, -1.4f) << "fell forward, not back";
    // The back of the body rests on the ground rather than sinking into it.
    EXPECT_GT(down.TransformPoint({0, 0.75f, -0.3f}).y, -0.05f);
    // Brings the total to 90 steps, 1.5 s, past the clip's length of 1.0: the state does not loop,
    // so the body must hold its last pose.
    w.Step(kDt, 60);
    EXPECT_NEAR(CharacterPose::Body(*anim).TransformPoint(kHead).y, head.y, 0.02f);
}

TEST_F(CharacterPoseTest, TransitionToRunning_LeansPartWayByItsWeight) {
    anim->SetBool("IsRun", true);
    w.Step(kDt, 6);  // 0.1 s of 0.2 s
    ASSERT_TRUE(anim->IsInTransition());
    // The three samples end at step 9, 0.15 s into the 0.2 s blend, so the lean must be visible
    // but clearly short of the full one.
    float mid = 0;
    for (int i = 0; i < 3; ++i) {
        w.Step(kDt);
        mid = std::max(mid, CharacterPose::Body(*anim).TransformPoint(kHead).z);
    }
    // Half a second more lets the blend finish, so the sweep measures running alone.
    w.Step(kDt, 30);
    float full = SweepHead().forward;
    EXPECT_GT(mid, 0.05f);
    EXPECT_LT(mid, full * 0.8f);
}

TEST_F(CharacterPoseTest, LimbsSwingOppositeWaysWhileRunning_AndOnlyLimbsSwing) {
    anim->Play("Running");
    // 9 / 60 = 0.15 s, a quarter of Running's 0.6.
    w.Step(kDt, 9);  // a quarter of the stride: the widest swing
    Mat4 legL, legR, armL;
    ASSERT_TRUE(CharacterPose::Limb(*anim, "LegL", legL));
    ASSERT_TRUE(CharacterPose::Limb(*anim, "LegR", legR));
    ASSERT_TRUE(CharacterPose::Limb(*anim, "ArmL", armL));
    // The same point is used for legs and arm, so their z values can be compared directly.
    Vec3 foot{0, -0.7f, 0};
    float l = legL.TransformPoint(foot).z, r = legR.TransformPoint(foot).z, a = armL.TransformPoint(foot).z;
    EXPECT_GT(std::abs(l), 0.3f);
    EXPECT_NEAR(l, -r, 1e-4f);
    EXPECT_NEAR(a, r, 1e-4f) << "the left arm swings with the right leg";
    Mat4 none;
    EXPECT_FALSE(CharacterPose::Limb(*anim, "Head", none));
}

TEST_F(CharacterPoseTest, DisabledAnimatorOrSwitchedOffRig_IsNotPosed) {
    // No rig is attached yet, so a rig is optional; only one that is present and disabled stops
    // the posing.
    EXPECT_TRUE(CharacterPose::Applies(*anim));
    AnimationRig& rig = anim->Owner().AddComponent<AnimationRig>();
    EXPECT_TRUE(CharacterPose::Applies(*anim));
    rig.SetEnabled(false);
    EXPECT_FALSE(CharacterPose::Applies(*anim));
    // Turned back on so that the last check depends on the animator alone.
    rig.SetEnabled(true);
    anim->SetEnabled(false);
    EXPECT_FALSE(CharacterPose::Applies(*anim));
}

} // namespace
