/*
 * These tests drive the runner camera through its modes by calls, broadcast events and counted
 * frames. SetToPlayer hangs the camera under the runner and starts a delay; the glide to the set
 * local pose follows, and at its end the camera moves under the level root and follows the runner
 * by position only. The PlayerFind and NotHide events cut into this sequence, and the tests check
 * what each one stops and what it leaves running. The frame counts assume the delay and step
 * length set in the fixture.
 */
#include <gtest/gtest.h>

#include "game/camera/CamManager.h"
#include "../gameplay/GameplayFixture.h"

using namespace hs;

namespace {

// Compares each axis on its own, so a failure names the axis that is off. The tolerance takes up
// rounding from tweens and rotations.
void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Frames of 0.25 s with a physics step of the same length: one step per frame, and timer sums
// that are exact in binary.
class CamManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        f.w->GetTime().fixedDeltaTime = 0.25f;
        runner = &f.w.Create("Runner");
        runner->GetTransform().SetPosition(Vec3{0, 0, 10});
        SceneObject& c = f.w.Create("Camera");
        c.GetTransform().SetPosition(Vec3{0, 6, -4});
        cam = &c.AddComponent<CamManager>();
        // Two frames of delay. The glide pose is relative to the runner: from its place at (0, 0,
        // 10) the offset (0, 3, -5) puts the camera at (0, 3, 5).
        cam->changeCamTime = 0.5f;
        cam->localPosition_R = {0, 3, -5};
        cam->localAngle_R = {20, 0, 0};
        cam->notHideAngle = {10, 90, 0};
        cam->player = &runner->GetTransform();
    }
    void Frames(int n) { f.w.Step(0.25f, n); }
    Transform& T() { return cam->GetTransform(); }

    test::GameplayFixture f;
    SceneObject* runner = nullptr;
    CamManager* cam = nullptr;
};

TEST(CameraRegistration, SceneDataSetsTheEditorFieldsInOrderAtTheirDefaults) {
    // Each entry gives a type's name, its fields in order, their default values as JSON, and the
    // methods scene data may call. Renaming a field or changing a default breaks this on purpose,
    // since scene data refers to both.
    test::ExpectRegistrations({
        {"CamManager",
         {"localPosition_R", "localAngle_R", "notHideAngle", "changeCamTime", "player"},
         R"({"changeCamTime":2.5,"localAngle_R":[0.0,0.0,0.0],"localPosition_R":[0.0,0.0,0.0],)"
         R"("notHideAngle":[0.0,0.0,0.0],"player":null})",
         {"SetToPlayer", "ChangeCamPos"}},
        {"CameraManager", {"main", "vcams", "curVCamName"}, R"({"curVCamName":"","main":null,"vcams":[]})",
         {"SetCurVCamName"}},
        {"CameraInfo", {"name", "cam"}, R"({"cam":null,"name":""})", {}},
    });
}

TEST_F(CamManagerTest, SetToPlayer_AttachesKeepingTheWorldPose) {
    cam->SetToPlayer();
    EXPECT_EQ(T().Parent(), &runner->GetTransform());
    ExpectNear(T().Position(), {0, 6, -4});
    EXPECT_TRUE(cam->IsGlidePending());
    // Attached: it moves with the runner.
    runner->GetTransform().SetPosition(Vec3{0, 0, 12});
    // The runner moved 2 along z, and the camera went with it from -4 to -2 without its world pose
    // having jumped at the attachment.
    ExpectNear(T().Position(), {0, 6, -2});
}

TEST_F(CamManagerTest, Glide_StartsOnTheStepWhoseTimerEqualsTheDelay) {
    cam->SetToPlayer();
    Frames(1);
    EXPECT_TRUE(cam->IsGlidePending());
    EXPECT_EQ(cam->Timer(), 0.25f);
    Frames(1);  // timer reaches exactly 0.5
    EXPECT_FALSE(cam->IsGlidePending());
    EXPECT_EQ(cam->Timer(), 0.0f);
    Vec3 before = T().LocalPosition();
    // The glide has only been started in the frame where the delay ended; its first movement shows
    // one frame later.
    Frames(1);
    EXPECT_NE(T().LocalPosition(), before);
}

TEST_F(CamManagerTest, EndOfGlide_FollowsByPositionUnderTheLevelRoot) {
    cam->SetToPlayer();
    Frames(2 + 6);  // delay, then the 1.5 s glide
    ASSERT_TRUE(cam->IsFollowing());
    EXPECT_EQ(T().Parent(), &f.gm->GetTransform());
    ExpectNear(T().Position(), Vec3{0, 3, 5});
    Quat rot = T().Rotation();
    ExpectNear(rot * Vec3::Forward(), Quat::Euler(20, 0, 0) * Vec3::Forward());

    // The offset is taken along the world's axes: (4, 0, 20) + (0, 3, -5) = (4, 3, 15). Were the
    // runner's 90 degree turn applied to it, the camera would end up beside that point.
    runner->GetTransform().SetPosition(Vec3{4, 0, 20});
    runner->GetTransform().SetEulerAngles(Vec3{0, 90, 0});
    Frames(1);
    ExpectNear(T().Position(), Vec3{4, 3, 15});
    EXPECT_NEAR(Quat::Angle(T().Rotation(), rot), 0, 1e-2f);  // the turn of the runner is not followed
}

TEST_F(CamManagerTest, SetToPlayerWhileFollowing_StopsFollowingAtOnce) {
    cam->SetToPlayer();
    Frames(8);
    ASSERT_TRUE(cam->IsFollowing());
    cam->SetToPlayer();
    EXPECT_FALSE(cam->IsFollowing());
    EXPECT_EQ(T().Parent(), &runner->GetTransform());
}

TEST_F(CamManagerTest, SecondSetToPlayerBeforeTheGlide_CountsOnFromTheTimer) {
    cam->SetToPlayer();
    Frames(1);
    // The second call leaves the running timer alone, so one more frame is enough to reach 0.5 s.
    cam->SetToPlayer();
    EXPECT_EQ(cam->Timer(), 0.25f);
    Frames(1);
    EXPECT_FALSE(cam->IsGlidePending());
}

TEST_F(CamManagerTest, PlayerFind_FreezesThenPushesInAlongTheForward) {
    cam->SetToPlayer();
    Frames(8);
    ASSERT_TRUE(cam->IsFollowing());
    // Place and direction are taken before the event, since the push is measured from where the
    // camera froze. After six frames it stands 1.5 units ahead, wherever the runner has gone.
    Vec3 start = T().Position();
    Vec3 forward = T().Forward();
    EventCenter::Broadcast(EventDefine::PlayerFind, &runner->GetTransform());
    EXPECT_FALSE(cam->IsFollowing());
    runner->GetTransform().SetPosition(Vec3{30, 0, 30});  // may leave the view now
    Frames(6);
    ExpectNear(T().Position(), start + forward * 1.5f);
}

TEST_F(CamManagerTest, NotHide_AttachesAndTurnsWithoutChangingTheMode) {
    EventCenter::Broadcast(EventDefine::NotHide);
    EXPECT_EQ(T().Parent(), &runner->GetTransform());
    EXPECT_FALSE(cam->IsGlidePending());
    EXPECT_FALSE(cam->IsFollowing());
    Frames(4);  // 1 s
    // Forward vectors are compared because different Euler angles can describe the same rotation.
    ExpectNear(T().LocalRotation() * Vec3::Forward(), Quat::Euler(10, 90, 0) * Vec3::Forward());
}

TEST_F(CamManagerTest, NotHideWhileFollowing_KeepsFollowingFromUnderTheRunner) {
    cam->SetToPlayer();
    Frames(8);
    ASSERT_TRUE(cam->IsFollowing());
    Vec3 at = T().Position();
    EventCenter::Broadcast(EventDefine::NotHide);
    EXPECT_EQ(T().Parent(), &runner->GetTransform());
    EXPECT_TRUE(cam->IsFollowing());
    Frames(4);
    // The camera is a child of the runner here and still in follow mode. The runner stands still,
    // so the follow target is the old place and only the rotation changes.
    ExpectNear(T().Position(), at);
    ExpectNear(T().LocalRotation() * Vec3::Forward(), Quat::Euler(10, 90, 0) * Vec3::Forward());
}

TEST_F(CamManagerTest, PushInDuringTheGlide_RunsAlongsideAndTheGlideStillEndsInFollowing) {
    cam->SetToPlayer();
    Frames(2 + 2);  // half way through the glide
    Vec3 before = T().Position();
    EventCenter::Broadcast(EventDefine::PlayerFind, &runner->GetTransform());
    // The glide is 0.5 s into its 1.5 s. This frame and the three after it supply the missing
    // second, so the glide must end on time despite the push.
    Frames(1);
    EXPECT_NE(T().Position(), before);
    Frames(3);  // the rotation tween completes: nothing killed it
    EXPECT_TRUE(cam->IsFollowing());
    EXPECT_EQ(T().Parent(), &f.gm->GetTransform());
    ExpectNear(T().Forward(), Quat::Euler(20, 0, 0) * Vec3::Forward());
}

TEST_F(CamManagerTest, Destruction_RemovesBothListeners) {
    // Counted after the fixture has made the camera, so its own two listeners are included and
    // each count must drop by exactly one.
    size_t find = EventCenter::ListenerCount(EventDefine::PlayerFind);
    size_t notHide = EventCenter::ListenerCount(EventDefine::NotHide);
    EXPECT_EQ(CamManager::_instance.Get(), cam);
    f.w->Destroy(cam->Owner());
    EXPECT_EQ(EventCenter::ListenerCount(EventDefine::PlayerFind), find - 1);
    EXPECT_EQ(EventCenter::ListenerCount(EventDefine::NotHide), notHide - 1);
    // With the camera gone, this broadcast must not reach it.
    EventCenter::Broadcast(EventDefine::NotHide);
}

} // namespace
