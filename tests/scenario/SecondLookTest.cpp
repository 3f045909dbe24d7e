#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/World.h"
#include "game/core/GameManager.h"
#include "game/gameplay/EnemyController.h"
#include "game/gameplay/PlayerController.h"
#include "scenario/BotLevel.h"

using namespace hs;

namespace {

// The level that brings the second look in looks twice at stages 2 and 3 and once at stage 1.
// Fooled at stage 2, the seeker crosses its pass trigger, goes back to where it searched from
// and only on its way past again lets the runner out; at stage 1 the first crossing does.
TEST(SecondLook, TheFooledSeekerComesBackToTheSpot_AndTheRunnerStaysHiddenUntilItPassesAgain) {
    test::BotLevel level;
    ASSERT_TRUE(level.Load(540, 960, "Level13"));
    level.Play({app::BotChoice::Right});
    EnemyController& seeker = *level.world.FindComponents<EnemyController>().front();
    SceneObject& runner = level.world.FindComponents<PlayerController>().front()->Owner();
    GameManager& gm = *GameManager::_instance;

    ASSERT_TRUE(level.StepUntil([&] { return gm.currentSceneIndex == 2; }));
    EXPECT_EQ(seeker.SecondLookStage(), 0) << "stage 1 names no second look";

    ASSERT_TRUE(level.StepUntil([&] { return seeker.IsLookingBack(); }));
    EXPECT_EQ(seeker.SecondLookStage(), 2);
    EXPECT_EQ(gm.currentSceneIndex, 2);
    EXPECT_FALSE(runner.ActiveSelf()) << "the runner came out at the first crossing";
    // A "?" over the seeker says why it turns: shown while it looks again, gone as it runs on.
    SceneObject* mark = level.world.FindByName("LookAlert");
    ASSERT_NE(mark, nullptr);
    auto markShown = [&] { return mark->ActiveInHierarchy() && mark->GetTransform().LocalScale().x > 0.9f; };
    const Vec3 searchedFrom = seeker.catchPos[1]->Position();
    float nearest = 1e9f;
    bool shown = false;
    ASSERT_TRUE(level.StepUntil([&] {
        nearest = std::min(nearest, Vec3::Distance(seeker.GetTransform().Position(), searchedFrom));
        shown = shown || markShown();
        return !seeker.IsLookingBack();
    }));
    EXPECT_LT(nearest, 1.0f) << "the seeker did not go back to where it searched from";
    EXPECT_TRUE(shown) << "no \"?\" over the seeker as it looked again";
    for (int i = 0; i < 30; ++i) level.Frame();
    EXPECT_FALSE(markShown()) << "the \"?\" stayed after the second look";
    EXPECT_EQ(gm.currentSceneIndex, 2);
    ASSERT_TRUE(level.StepUntil([&] { return gm.currentSceneIndex == 3; }, 10));
    EXPECT_TRUE(runner.ActiveSelf());

    ASSERT_TRUE(level.StepUntil([&] { return !level.bot->Outcome().empty(); }));
    EXPECT_EQ(level.bot->Outcome(), "escaped");
    EXPECT_EQ(level.bot->SecondLooks(), (std::vector<int>{2, 3}));
}

} // namespace
