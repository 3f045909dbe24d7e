/*
 * Steps a camera brain through sets of virtual cameras and checks which one it follows, how it
 * blends between them, how it fits the field of view and how impulses shake it. The fixture puts
 * brain and camera on one object and turns blending off, so a switch shows after a single step
 * unless a test sets a blend time. Shots differ mainly in x, priority and view, and the order in
 * which they go live settles ties.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/vcam/CameraBrain.h"
#include "engine/vcam/ImpulseSource.h"
#include "engine/vcam/VirtualCamera.h"
#include "support/TestWorld.h"

using namespace hs;

namespace {

// A main camera with a brain at the origin and shots placed along +X, so the camera's x tells
// which shot it shows.
class CameraBrainTest : public ::testing::Test {
protected:
    void SetUp() override {
        SceneObject& o = w.Create("Main Camera");
        camera = &o.AddComponent<Camera>();
        brain = &o.AddComponent<CameraBrain>();
        // Tests that blend set their time after the first shot is showing, so that shot is reached
        // without a blend.
        brain->blendTime = 0;
    }
    VirtualCamera& Shot(const std::string& name, float x, int priority, float fov = 60) {
        SceneObject& o = w.Create(name);
        o.GetTransform().SetPosition(Vec3{x, 0, 0});
        auto& v = o.AddComponent<VirtualCamera>();
        v.priority = priority;
        v.fieldOfView = fov;
        return v;
    }
    float X() { return brain->GetTransform().Position().x; }

    test::TestWorld w;
    Camera* camera = nullptr;
    CameraBrain* brain = nullptr;
};

// Going live again counts as being made live anew, so switching b off and on puts it ahead of c at
// equal priority. Disabling the component takes a shot out of the choice just as deactivating its
// object does.
TEST_F(CameraBrainTest, Brain_ShowsTheHighestPriorityLiveShot_TheLastMadeLiveWinningATie) {
    VirtualCamera& a = Shot("A", 1, 10);
    VirtualCamera& b = Shot("B", 2, 20);
    VirtualCamera& c = Shot("C", 3, 20);
    w.Step();
    EXPECT_EQ(brain->LiveCamera(), &c);
    EXPECT_FLOAT_EQ(X(), 3);

    c.Owner().SetActive(false);
    w.Step();
    EXPECT_EQ(brain->LiveCamera(), &b);
    c.Owner().SetActive(true);
    b.Owner().SetActive(false);
    b.Owner().SetActive(true);  // live again after C: wins the tie now
    w.Step();
    EXPECT_EQ(brain->LiveCamera(), &b);

    b.SetEnabled(false);
    c.SetEnabled(false);
    w.Step();
    EXPECT_EQ(brain->LiveCamera(), &a);
    EXPECT_FLOAT_EQ(X(), 1);
}

TEST_F(CameraBrainTest, Switch_BlendsPoseAndFieldOfViewFromThePreviousShotOverBlendTime) {
    Shot("A", 0, 10, 40);
    w.Step();
    brain->blendTime = 1;
    Shot("B", 10, 20, 80);
    // The step that first sees the new shot already advances the blend: two steps of 0.25 s are
    // half of the one second. Position goes from 0 to 5 and the view from 40 to 60.
    w.Step(0.25f, 2);
    EXPECT_TRUE(brain->IsBlending());
    EXPECT_NEAR(X(), 5, 1e-4f);  // half way, the eased weight is one half
    EXPECT_NEAR(camera->fieldOfView, 60, 1e-4f);
    w.Step(0.25f, 2);
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_FLOAT_EQ(X(), 10);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 80);
}

TEST_F(CameraBrainTest, AShotsOwnBlendTime_OverridesTheBrains) {
    Shot("A", 0, 10);
    w.Step();
    brain->blendTime = 4;
    // With the brain's 4 seconds, one step of 0.25 s would be only a sixteenth of the way; with
    // the shot's own half second it is half.
    Shot("B", 10, 20).blendTime = 0.5f;
    w.Step(0.25f);
    EXPECT_NEAR(X(), 5, 1e-4f);
    w.Step(0.25f);
    EXPECT_FLOAT_EQ(X(), 10);
}

// The horizontal limits give the vertical view for the screen's aspect; without limits the
// shot's view is kept whatever the aspect.
struct FitCase {
    // An expected value of -1 means the view must widen until it meets minH, and -2 that it must
    // narrow to maxH. Other values are the exact result, and limits of 0 mean no limit.
    float minH, maxH, fov, aspect, expected;
};
TEST_F(CameraBrainTest, HorizontalLimits_WidenANarrowScreensViewAndNarrowAWideOnes) {
    const float deg = 3.14159265f / 180;
    // Horizontal view from vertical: at 55 degrees, an aspect of 9:16 gives about 33, below 38,
    // and 16:9 gives about 86, above 68. At aspect 1 it stays 55, inside the limits.
    auto horizontal = [&](float v, float a) { return 2 * std::atan(std::tan(v * 0.5f * deg) * a) / deg; };
    for (const FitCase& c : {FitCase{0, 0, 55, 16.0f / 9, 55}, FitCase{0, 0, 55, 9.0f / 19.5f, 55},
                             FitCase{38, 68, 55, 1, 55}, FitCase{38, 68, 55, 9.0f / 16, -1}, FitCase{38, 68, 55, 16.0f / 9, -2}}) {
        brain->minHorizontalFieldOfView = c.minH;
        brain->maxHorizontalFieldOfView = c.maxH;
        float fov = brain->FitFieldOfView(c.fov, c.aspect);
        if (c.expected == -1) {
            EXPECT_GT(fov, c.fov);
            EXPECT_NEAR(horizontal(fov, c.aspect), c.minH, 1e-3f);
        } else if (c.expected == -2) {
            EXPECT_LT(fov, c.fov);
            EXPECT_NEAR(horizontal(fov, c.aspect), c.maxH, 1e-3f);
        } else {
            EXPECT_FLOAT_EQ(fov, c.expected) << c.aspect;
        }
    }
    // And the camera shows the fitted view.
    Shot("A", 0, 10, 55);
    w.Step();
    // The brain still has the 38 and 68 limits from the last table entry, so the camera is checked
    // with limits in force.
    EXPECT_NEAR(camera->fieldOfView, brain->FitFieldOfView(55, camera->Aspect()), 1e-4f);
}

TEST_F(CameraBrainTest, NoLiveShot_LeavesThePoseToOtherCodeAndIsNotBlending) {
    brain->blendTime = 1;
    VirtualCamera& a = Shot("A", 4, 10);
    w.Step(0.25f);
    // The very first shot is blended to as well, from the pose the brain already had. This makes
    // sure a blend is under way when the shot goes away.
    ASSERT_TRUE(brain->IsBlending());
    a.Owner().SetActive(false);
    brain->GetTransform().SetPosition(Vec3{-7, 1, 0});
    w.Step(0.25f, 3);
    EXPECT_EQ(brain->LiveCamera(), nullptr);
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_EQ(brain->GetTransform().Position(), (Vec3{-7, 1, 0}));
}

// No shot is live, so the shake is laid over the pose set here, and that pose must come back
// afterwards.
TEST_F(CameraBrainTest, Impulse_ShakesTheCameraAndPutsItBackExactlyWhenOver) {
    brain->GetTransform().SetPosition(Vec3{2, 3, 4});
    auto& source = w.Create("Bomb").AddComponent<ImpulseSource>();
    source.amplitude = 0.5f;
    source.duration = 0.5f;
    w.Step();
    source.GenerateImpulse();
    float furthest = 0;
    // Twenty frames last a third of a second, less than the impulse's half second, so the shake is
    // sampled while it runs.
    for (int i = 0; i < 20; ++i) {
        w.Step(1.0f / 60);
        furthest = std::max(furthest, (brain->GetTransform().Position() - Vec3{2, 3, 4}).Length());
    }
    EXPECT_GT(furthest, 0.05f);
    // Each axis may move by up to the amplitude of 0.5, so the longest offset is 0.5 times the
    // square root of 3, about 0.87.
    EXPECT_LE(furthest, 0.5f * std::sqrt(3.0f));
    // Another half second carries the world past the end of the impulse.
    w.Step(0.25f, 2);
    Vec3 p = brain->GetTransform().Position();
    EXPECT_NEAR(p.x, 2, 1e-5f);
    EXPECT_NEAR(p.y, 3, 1e-5f);
    EXPECT_NEAR(p.z, 4, 1e-5f);
}

} // namespace
