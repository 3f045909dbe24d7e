/*
 * Drives hide spots and escape vehicles through broadcast events and checks what becomes visible,
 * what moves and what stops listening. The spot fixture builds three stages of three objects each;
 * a test picks the stage through the game manager's currentSceneIndex, broadcasts an object index,
 * then reads back the active flags and the effect. Vehicle tests build their own world, broadcast
 * Escape and compare positions after fixed steps. Events go through the static EventCenter, so the
 * listener tests compare counts before and after rather than absolute numbers.
 */
#include <gtest/gtest.h>

#include "game/core/EventCenter.h"
#include "game/gameplay/HidePosition.h"
#include "game/gameplay/VehicleManager.h"
#include "GameplayFixture.h"

using namespace hs;

namespace {

class HidePositionTest : public ::testing::Test {
protected:
    // Each spot is fully wired before AddRoot receives its root, so the component already has its
    // index, objects and effect when it is created. The creation test depends on this: it expects
    // every object hidden without running a step.
    void SetUp() override {
        World::Construction pass(f.w.world());
        for (int stage = 1; stage <= 3; ++stage) {
            SceneObject& o = f.w.Create("Spot" + std::to_string(stage));
            auto& spot = o.AddComponent<HidePosition>();
            spot.hideIndex = stage;
            // The position in this list is the index a ShowTransform broadcast selects, so index 1
            // means Object1.
            for (int i = 0; i < 3; ++i) spot.transforms.emplace_back(&f.w.Create("Object" + std::to_string(i), &o));
            spot.showEffect = &test::OneShotEmitter(f.w.Create("Effect", &o));
            spots[stage - 1] = &spot;
            pass.AddRoot(o);
        }
    }
    // Which objects of a spot are shown, as a string of 0/1 per object.
    std::string Shown(int stage) {
        std::string s;
        // The leftmost character is object 0, so "010" means only the second object is on.
        // ActiveSelf reads the object's own flag.
        for (auto& t : spots[stage - 1]->transforms) s += t->ActiveSelf() ? '1' : '0';
        return s;
    }
    bool EffectPlaying(int stage) { return spots[stage - 1]->showEffect->IsPlaying(); }

    test::GameplayFixture f;
    // Borrowed pointers to components living in the fixture's world, stored at stage - 1.
    HidePosition* spots[3] = {};
};

TEST(HidePositionRegistration, SceneDataSetsTheEditorFieldsInOrderAtTheirDefaults) {
    // Each row gives the type name, its fields in registration order, and the JSON of a default
    // instance. The JSON has its keys in alphabetical order, so only the list in the middle checks
    // the field order.
    test::ExpectRegistrations({
        {"HidePosition", {"hideIndex", "transforms", "showEffect", "lookalikes"},
         R"({"hideIndex":0,"lookalikes":false,"showEffect":null,"transforms":[]})"},
        {"VehicleManager", {"speed", "alongForward"}, R"({"alongForward":false,"speed":0.0})"},  // isEscape is run-time state
    });
}

TEST_F(HidePositionTest, Creation_HidesEveryDisguiseObject) {
    for (int s = 1; s <= 3; ++s) EXPECT_EQ(Shown(s), "000");
}

TEST_F(HidePositionTest, Show_OnlyTheCurrentStagesSpotShowsTheObjectWithItsEffect) {
    f.gm->currentSceneIndex = 2;
    EventCenter::Broadcast(EventDefine::ShowTransform, 1);
    EXPECT_EQ(Shown(1), "000");
    EXPECT_EQ(Shown(2), "010");
    EXPECT_EQ(Shown(3), "000");
    EXPECT_TRUE(EffectPlaying(2));
    EXPECT_FALSE(EffectPlaying(1));
    EXPECT_FALSE(EffectPlaying(3));

    // A second index replaces the object shown before instead of adding to it: "010" becomes
    // "001", not "011".
    EventCenter::Broadcast(EventDefine::ShowTransform, 2);
    EXPECT_EQ(Shown(2), "001");
}

TEST_F(HidePositionTest, Show_IndexOutsideTheObjects_LeavesTheSpotEmptyWithoutEffect) {
    EventCenter::Broadcast(EventDefine::ShowTransform, 0);
    f.w.Run(0.5f);  // the burst has run out
    ASSERT_FALSE(EffectPlaying(1));
    // Index 3 is one past the last of the three objects. Object 0 was showing, so the "000" below
    // proves that a bad index still hides the previous object, and the finished burst proves the
    // effect was not started again.
    EventCenter::Broadcast(EventDefine::ShowTransform, 3);
    EXPECT_EQ(Shown(1), "000");
    EXPECT_FALSE(EffectPlaying(1));
}

TEST_F(HidePositionTest, SameCardTwice_ReplaysTheBurstAndKeepsTheObject) {
    EventCenter::Broadcast(EventDefine::ShowTransform, 0);
    f.w.Run(0.5f);
    ASSERT_FALSE(EffectPlaying(1));
    EventCenter::Broadcast(EventDefine::ShowTransform, 0);
    // No step runs between the broadcast and this check, so the effect has to restart inside the
    // broadcast itself.
    EXPECT_TRUE(EffectPlaying(1));
    EXPECT_EQ(Shown(1), "100");
}

TEST_F(HidePositionTest, Clear_EmptiesEverySpotIncludingPassedStages) {
    EventCenter::Broadcast(EventDefine::ShowTransform, 0);
    f.gm->currentSceneIndex = 2;
    EventCenter::Broadcast(EventDefine::ShowTransform, 2);
    ASSERT_EQ(Shown(1), "100");  // a spot keeps its object until a clear
    // The stage is still 2 here, yet spots 1 and 3 must be empty too: -1 is handled before or
    // regardless of the stage match.
    EventCenter::Broadcast(EventDefine::ShowTransform, -1);
    for (int s = 1; s <= 3; ++s) EXPECT_EQ(Shown(s), "000");
}

TEST_F(HidePositionTest, Pulse_SwingsTheScaleOutAndBackWithoutEnd) {
    Transform& t = spots[0]->GetTransform();
    float maxSeen = 1;
    for (int loop = 0; loop < 3; ++loop) {
        // Reset for each loop, so a pulse that stopped after its first swing would fail in the
        // second loop even though maxSeen stays high.
        float loopMax = 1;
        for (int i = 0; i < 90; ++i) {  // 1.5 s per loop
            f.w.Step();
            loopMax = std::max(loopMax, t.LocalScale().x);
        }
        EXPECT_GT(loopMax, 1.05f) << "loop " << loop;
        maxSeen = std::max(maxSeen, loopMax);
    }
    EXPECT_LE(maxSeen, 1.1f + 1e-4f);
}

TEST_F(HidePositionTest, Destruction_RemovesTheListener) {
    size_t before = EventCenter::ListenerCount(EventDefine::ShowTransform);
    // The count is read with no step in between, so the listener has to be gone by the time
    // Destroy returns.
    f.w->Destroy(spots[0]->Owner());
    EXPECT_EQ(EventCenter::ListenerCount(EventDefine::ShowTransform), before - 1);
}

// --- the escape vehicle --------------------------------------------------------------------

TEST(VehicleManagerTest, Escape_DrivesAlongWorldXAtScaledTime_AndDestructionStopsListening) {
    test::GameplayFixture f;
    SceneObject& car = f.w.Create("Vehicle");
    car.GetTransform().SetPosition(Vec3{1, 0, 2});
    car.GetTransform().SetEulerAngles(Vec3{0, 90, 0});  // the heading plays no part
    car.AddComponent<VehicleManager>().speed = 6;

    f.w.Run(1.0f);
    EXPECT_EQ(car.GetTransform().Position(), (Vec3{1, 0, 2}));  // parked until the escape

    EventCenter::Broadcast(EventDefine::Escape);
    // Five steps of 0.1 s at speed 6 cover 3 units, taking x from 1 to 4 while z stays at 2.
    f.w.Step(0.1f, 5);
    Vec3 p = car.GetTransform().Position();
    EXPECT_NEAR(p.x, 1 + 6 * 0.5f, 1e-4f);
    EXPECT_NEAR(p.z, 2, 1e-5f);

    f.w->SetTimeScale(0);
    f.w.Step(0.1f, 5);
    EXPECT_NEAR(car.GetTransform().Position().x, p.x, 1e-6f);

    // No second Escape is sent. The vehicle must remember that it is escaping through the pause
    // and cover 6 * 0.1 = 0.6 in the next step.
    f.w->SetTimeScale(1);
    f.w.Step(0.1f);
    EXPECT_NEAR(car.GetTransform().Position().x, p.x + 0.6f, 1e-4f);

    size_t before = EventCenter::ListenerCount(EventDefine::Escape);
    f.w->Destroy(car);
    EXPECT_EQ(EventCenter::ListenerCount(EventDefine::Escape), before - 1);
}

TEST(VehicleManagerTest, AlongForward_DrivesTheWayTheVehicleFaces) {
    test::GameplayFixture f;
    SceneObject& car = f.w.Create("Vehicle");
    car.GetTransform().SetPosition(Vec3{1, 0, 2});
    // Half a turn makes forward point down -Z, so the same 3 units take z from 2 to -1. Driving
    // along world X instead would change x and fail.
    car.GetTransform().SetEulerAngles(Vec3{0, 180, 0});  // facing -Z
    auto& v = car.AddComponent<VehicleManager>();
    v.speed = 6;
    v.alongForward = true;
    EventCenter::Broadcast(EventDefine::Escape);
    f.w.Step(0.1f, 5);
    Vec3 p = car.GetTransform().Position();
    EXPECT_NEAR(p.x, 1, 1e-4f);
    EXPECT_NEAR(p.z, 2 - 6 * 0.5f, 1e-4f);
}

} // namespace
