#include <gtest/gtest.h>

#include "BotLevel.h"
#include "engine/render/Camera.h"
#include "engine/render/ModelRenderer.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UIRect.h"
#include "game/camera/CamManager.h"
#include "game/core/CampaignPlay.h"
#include "game/core/GameManager.h"
#include "game/core/LevelRewards.h"
#include "game/core/StageRetry.h"
#include "game/gameplay/EnemyController.h"
#include "game/gameplay/PlayerController.h"
#include "game/ui/UIHudItem.h"
#include "game/ui/UIPage.h"
#include "game/ui/UIWardrobe.h"

using namespace hs;
using app::BotChoice;

namespace {

template <class T> T& Only(test::BotLevel& l) {
    for (const auto& o : l.world.Objects())
        if (T* c = o->GetComponent<T>()) return *c;
    throw std::runtime_error("no component of the type in the level");
}

// Caught at the second stage, the second chance goes on from that stage as it begins after the
// first: the runner at the first stage's point and on its way, the seeker at its stand past the
// first spot, the camera following, the hide phase and the pages closed, the first stage's coins
// kept. Passing the rest wins with one star less; TRY AGAIN then starts the level afresh, with
// its second chance back.
TEST(SecondChance, GoesOnFromTheStageOfTheCatch_InThatStagesStartState) {
    test::BotLevel l;
    ASSERT_TRUE(l.Load());
    l.Play({BotChoice::Right, BotChoice::Wrong});
    ASSERT_TRUE(l.StepUntil([&] { return l.bot->Outcome() == "caught"; }));
    ASSERT_TRUE(l.StepUntil([&] { return GameManager::_instance->pageFailed->State(); }, 5));
    StageRetry& retry = Only<StageRetry>(l);
    EXPECT_TRUE(retry.button->ActiveInHierarchy());
    EXPECT_EQ(Only<LevelRewards>(l).LevelCoins(), 100);
    Ref<GameManager> caught = GameManager::_instance;

    retry.BtnRetryStage();
    l.Play({BotChoice::Right});
    ASSERT_TRUE(l.StepUntil([&] { return GameManager::_instance != caught; }, 1));
    l.Frame();  // the first frame of the new load puts everything in place
    GameManager& gm = *GameManager::_instance;
    EXPECT_EQ(gm.currentSceneIndex, 2);
    EXPECT_TRUE(gm.isGameStart);
    EXPECT_FALSE(gm.gameUI->ActiveSelf());
    EXPECT_FALSE(gm.pageFailed->Owner().ActiveSelf());
    PlayerController& runner = Only<PlayerController>(l);
    EXPECT_LT(Vec3::Distance(runner.GetTransform().Position(), runner.scenePoints[0]->Position()), 0.3f);
    EnemyController& seeker = Only<EnemyController>(l);
    EXPECT_EQ(seeker.NextTargetIndex(), 2);
    EXPECT_LT(Vec3::Distance(seeker.GetTransform().Position(), seeker.targets[2]->Position()), 0.3f);
    CamManager& cam = *CamManager::_instance;
    EXPECT_TRUE(cam.IsGlidePending());
    EXPECT_LT(Vec3::Distance(cam.GetTransform().LocalPosition(), cam.localPosition_R), 0.05f);
    l.Frame();  // and the picture is taken from there, not from where the level begins
    EXPECT_LT(Vec3::Distance(Camera::Main(l.world)->GetTransform().Position(), cam.GetTransform().Position()), 0.2f);
    StageRetry& again = Only<StageRetry>(l);
    EXPECT_FALSE(again.SecondChanceLeft());
    EXPECT_FALSE(again.button->ActiveSelf());
    EXPECT_EQ(Only<LevelRewards>(l).LevelCoins(), 100);

    ASSERT_TRUE(l.StepUntil([&] { return l.bot->Outcome() == "escaped"; }));
    EXPECT_EQ(Only<LevelRewards>(l).LevelCoins(), 300);
    EXPECT_EQ(Only<LevelRewards>(l).Stars(), 2);

    Ref<GameManager> won = GameManager::_instance;
    won->BtnRestart();
    ASSERT_TRUE(l.StepUntil([&] { return GameManager::_instance != won; }, 1));
    l.Frame();
    EXPECT_EQ(GameManager::_instance->currentSceneIndex, 1);
    EXPECT_FALSE(GameManager::_instance->isGameStart);
    EXPECT_TRUE(Only<StageRetry>(l).SecondChanceLeft());
    EXPECT_TRUE(Only<StageRetry>(l).button->ActiveSelf());
    EXPECT_EQ(Only<LevelRewards>(l).LevelCoins(), 0);
}

// The stage's coins show on the HUD's counter only as the floater that pays them lands on it.
TEST(Coins, TheFloaterFliesToTheCounter_WhichTakesTheCoinsAsItLands) {
    test::BotLevel l;
    ASSERT_TRUE(l.Load(540, 960));
    l.Play({BotChoice::Right});
    l.Frame();
    LevelRewards& rewards = Only<LevelRewards>(l);
    TextLabel& count = *rewards.coinLabel;
    EXPECT_EQ(count.Text(), "0");
    ASSERT_TRUE(l.StepUntil([&] { return GameManager::_instance->currentSceneIndex == 2; }));
    auto flying = [&]() -> UIHudItem* {
        for (const auto& o : l.world.Objects())
            if (UIHudItem* item = o->GetComponent<UIHudItem>(); item && o->ActiveInHierarchy()) return item;
        return nullptr;
    };
    ASSERT_TRUE(l.StepUntil([&] { return flying() != nullptr; }, 1));
    Vec2 last;
    while (UIHudItem* item = flying()) {
        EXPECT_EQ(count.Text(), "0");
        last = item->GetComponent<UIRect>()->ScreenRect().Center();
        l.Frame();
    }
    EXPECT_EQ(count.Text(), "100");
    Vec2 counter = count.GetComponent<UIRect>()->ScreenRect().Center();
    EXPECT_LT(std::abs(last.x - counter.x) + std::abs(last.y - counter.y), 60.0f) << last.x << "," << last.y;
}

// The wardrobe buys a look with the player's coins and the runner wears it; a look too dear is
// refused and costs nothing; a look owned is worn again for nothing; the next level starts with
// the look worn.
TEST(Wardrobe, BuysWithTheCoins_AndTheRunnerWearsTheLook) {
    test::BotLevel l;
    CampaignPlay& campaign = l.world.System<CampaignPlay>();
    Progress p;
    p.coins = 300;
    campaign.Begin({"Level1", "Level2"}, 1, nullptr, p);
    ASSERT_TRUE(l.Load());
    l.Frame();
    UIWardrobe& wardrobe = Only<UIWardrobe>(l);
    ModelRenderer& body = *Only<PlayerController>(l).Owner().GetComponentInChildren<ModelRenderer>();
    EXPECT_EQ(body.model.Path(), "assets/models/runner.glb");
    wardrobe.Choose(1);  // GREEN, 150
    EXPECT_EQ(campaign.GetProgress().coins, 150);
    EXPECT_EQ(campaign.GetProgress().look, "GREEN");
    EXPECT_EQ(body.model.Path(), "assets/models/runner_green.glb");
    EXPECT_EQ(wardrobe.coinsLabel->Text(), "150");
    EXPECT_EQ(Only<LevelRewards>(l).coinLabel->Text(), "150");  // the HUD's counter too
    EXPECT_EQ(wardrobe.slots[1].status->Term(), "WORN");
    EXPECT_EQ(wardrobe.slots[1].price->Text(), "");
    wardrobe.Choose(8);  // CROWN, 800
    EXPECT_EQ(campaign.GetProgress().coins, 150);
    EXPECT_EQ(campaign.GetProgress().look, "GREEN");
    EXPECT_EQ(wardrobe.slots[8].price->Text(), "800");
    wardrobe.Choose(0);
    EXPECT_EQ(body.model.Path(), "assets/models/runner.glb");
    wardrobe.Choose(1);
    EXPECT_EQ(campaign.GetProgress().coins, 150);

    GameManager::_instance->BtnNext();
    l.Frame();
    l.Frame();
    EXPECT_EQ(Only<PlayerController>(l).Owner().GetComponentInChildren<ModelRenderer>()->model.Path(), "assets/models/runner_green.glb");
}

} // namespace
