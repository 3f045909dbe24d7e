/*
 * Drives GameManager through key taps, button calls and scene reloads, and checks the flags,
 * events and campaign progress that follow. A code-built scene source makes the same four objects
 * at each load, so reloads can be counted and give a fresh controller. The controller is reached
 * through its static instance, which points at a new object after a reload, and a listener on the
 * event bus notes how many loads had happened when the chase started. The last test reads the
 * controller's fields from JSON instead.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/ui/TextLabel.h"
#include "game/core/CampaignPlay.h"
#include "game/core/EventCenter.h"
#include "game/core/GameManager.h"
#include "game/ui/UIPopTip.h"
#include "support/JsonWorld.h"
#include "support/TestWorld.h"

using namespace hs;

namespace {

struct CodeBlueprint : SceneBlueprint {};

// A scene source that builds the level controller and its hide-phase UI from code, so the
// reload path runs without the data layer.
class CodeScenes : public SceneSource {
public:
    int builds = 0;
    std::shared_ptr<const SceneBlueprint> Prepare(const std::string&) override {
        return std::make_shared<CodeBlueprint>();
    }
    void Build(World& world, const SceneBlueprint&) override {
        ++builds;
        World::Construction pass(world);
        SceneObject& ui = world.CreateObject("GameUI");
        SceneObject& gm = world.CreateObject("GameManager");
        auto& controller = gm.AddComponent<GameManager>();
        // The fields are filled after AddComponent, yet the controller hides gameUI as part of its
        // creation, so its start-up has to come after these assignments and not inside
        // AddComponent.
        controller.gameUI = &ui;
        SceneObject& label = world.CreateObject("LevelLabel");
        controller.levelLabel = &label.AddComponent<TextLabel>();
        SceneObject& tips = world.CreateObject("Tips");
        // Tips wait in the queue for the test to read them.
        (controller.levelTip = &tips.AddComponent<UIPopTip>())->addTime = 1000;
        pass.AddRoot(ui);
        pass.AddRoot(gm);
        pass.AddRoot(label);
        pass.AddRoot(tips);
    }
};

// Counts ChaseStart broadcasts and records the scene loads seen at each one.
struct ChaseCounter {
    std::vector<uint64_t> loadsAtBroadcast;
    World* world = nullptr;
    void OnChase() { loadsAtBroadcast.push_back(world->SceneLoadCount()); }
};

class GameManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto s = std::make_unique<CodeScenes>();
        // The world takes ownership of the source; this raw pointer is kept for reading the build
        // count and must not outlive the world.
        scenes = s.get();
        w->SetSceneSource(std::move(s));
        ASSERT_TRUE(w->LoadSceneNow("Level"));
        counter.world = &w.world();
        EventCenter::AddListener(EventDefine::ChaseStart, CallBack<>::Connect<&ChaseCounter::OnChase>(&counter));
    }
    void TearDown() override {
        // The bus is static and outlives the test, so a listener left behind would point at a
        // destroyed counter. The callback is built again from the same method and object to match
        // the registered one.
        EventCenter::RemoveListener(EventDefine::ChaseStart, CallBack<>::Connect<&ChaseCounter::OnChase>(&counter));
    }
    // Looked up afresh at each call, because a reload replaces the controller and a kept reference
    // would dangle.
    GameManager& gm() { return *GameManager::_instance; }

    test::TestWorld w;
    CodeScenes* scenes = nullptr;
    ChaseCounter counter;
};

TEST_F(GameManagerTest, Creation_HidesTheHideUiAndPublishesTheInstance) {
    ASSERT_TRUE(GameManager::_instance);
    EXPECT_FALSE(w.Get("GameUI").ActiveSelf());
    EXPECT_EQ(gm().currentSceneIndex, 1);
    EXPECT_FALSE(gm().isGameStart);
}

// Starting is not blocked in a level that already runs: tap, button and tap again give three
// broadcasts.
TEST_F(GameManagerTest, SpaceOrStartButton_StartsEveryTimeItIsPressed) {
    w.Tap(Key::Space);
    EXPECT_TRUE(gm().isGameStart);
    EXPECT_EQ(counter.loadsAtBroadcast.size(), 1u);
    gm().BtnStart();
    w.Tap(Key::Space);
    EXPECT_EQ(counter.loadsAtBroadcast.size(), 3u);
}

TEST_F(GameManagerTest, R_ReloadsTheActiveSceneWithFreshState) {
    Ref<GameManager> first = GameManager::_instance;
    first->isGameStart = true;
    first->currentSceneIndex = 3;
    w.Tap(Key::R);
    EXPECT_EQ(scenes->builds, 2);
    EXPECT_EQ(w->ActiveSceneName(), "Level");
    EXPECT_FALSE(first);
    ASSERT_TRUE(GameManager::_instance);
    EXPECT_EQ(gm().currentSceneIndex, 1);
    EXPECT_FALSE(gm().isGameStart);
}

// Both keys go down in one frame. The start is broadcast while the load count is still 1, then the
// reload brings it to 2; the start flag was set on the old controller, so the new one reads false.
TEST_F(GameManagerTest, SpaceAndRInOneFrame_BroadcastsTheStartBeforeReloading) {
    w->GetInput().QueueKey(Key::Space, true);
    w->GetInput().QueueKey(Key::R, true);
    w.Step();
    ASSERT_EQ(counter.loadsAtBroadcast.size(), 1u);
    EXPECT_EQ(counter.loadsAtBroadcast[0], 1u);  // still the first scene
    EXPECT_EQ(w->SceneLoadCount(), 2u);
    EXPECT_FALSE(gm().isGameStart);
}

TEST_F(GameManagerTest, RestartAndNextButtons_ReloadTheLevel) {
    gm().BtnRestart();
    EXPECT_EQ(scenes->builds, 2);
    gm().BtnNext();
    EXPECT_EQ(scenes->builds, 3);
    // Alone, the level is level 1.
    w.Step();
    EXPECT_EQ(w.Get("LevelLabel").GetComponent<TextLabel>()->Text(), "1");
    EXPECT_EQ(w.Get("Tips").GetComponent<UIPopTip>()->WaitingCount(), 1u);
}

TEST_F(GameManagerTest, InACampaign_NextLoadsTheNextLevel_RestartTheSame_AfterTheLastTheFirstSaysTheCampaignIsComplete) {
    CampaignPlay& campaign = w->System<CampaignPlay>();
    campaign.Begin({"A", "B"}, 1, nullptr, Progress{});
    ASSERT_TRUE(w->LoadSceneNow("A"));
    w.Step();
    // The objects are looked up at each call, since the label and tips of the previous scene are
    // gone after a reload.
    auto label = [&] { return w.Get("LevelLabel").GetComponent<TextLabel>()->Text(); };
    auto tips = [&] { return w.Get("Tips").GetComponent<UIPopTip>()->WaitingCount(); };
    EXPECT_EQ(label(), "1");
    EXPECT_EQ(tips(), 1u);

    gm().BtnRestart();
    w.Step();
    EXPECT_EQ(w->ActiveSceneName(), "A");
    // The step after setting the flag is where the win gets recorded and progress moves from A to
    // B, so it has to come before BtnNext.
    gm().isGameSucceeded = true;
    w.Step();
    EXPECT_EQ(campaign.GetProgress(), (Progress{2, {"A"}, "B"}));
    gm().BtnNext();
    w.Step();
    EXPECT_EQ(w->ActiveSceneName(), "B");
    EXPECT_EQ(label(), "2");
    w.Tap(Key::R);
    w.Step();
    EXPECT_EQ(w->ActiveSceneName(), "B");

    // Winning the last level wraps round: progress goes back to 1 and A while both levels stay
    // listed, so BtnNext loads A again.
    gm().isGameSucceeded = true;
    w.Step();
    gm().BtnNext();
    w.Step();
    EXPECT_EQ(w->ActiveSceneName(), "A");
    EXPECT_EQ(label(), "1");
    EXPECT_EQ(tips(), 2u);  // the campaign's end, then the level
    EXPECT_EQ(campaign.GetProgress(), (Progress{1, {"A", "B"}, "A"}));
}

// Every public field of the controller is scene data; the ones a scene leaves out keep the
// defaults a new controller has.
TEST(GameManagerSceneData, PublicFields_AreReadFromTheScene_AndLeftOutOnesKeepTheirDefaults) {
    test::JsonWorld w;
    ASSERT_TRUE(w.LoadText(R"({ "objects": [
        { "id": "ui", "name": "GameUI" },
        { "name": "Set", "components": [ { "type": "GameManager", "currentSceneIndex": 3,
            "correctShifter": [2, 1, 3], "correctHide": true, "isGameStart": true, "isGameFailed": true,
            "isGameSucceeded": true, "isGameOver": true, "gameUI": "#ui" } ] },
        { "name": "Plain", "components": [ { "type": "GameManager" } ] } ] })"))
        << ::testing::PrintToString(w.Problems());
    // The values in the scene differ from those of a new controller, so a field that is not read
    // shows up here.
    const GameManager& set = *w.Get("Set").GetComponent<GameManager>();
    EXPECT_EQ(set.currentSceneIndex, 3);
    EXPECT_EQ(set.correctShifter, (std::vector<int>{2, 1, 3}));
    EXPECT_TRUE(set.correctHide && set.isGameStart && set.isGameFailed && set.isGameSucceeded && set.isGameOver);
    EXPECT_FALSE(w.Get("GameUI").ActiveSelf());

    const GameManager& plain = *w.Get("Plain").GetComponent<GameManager>();
    EXPECT_EQ(plain.currentSceneIndex, 1);
    EXPECT_TRUE(plain.correctShifter.empty());
    EXPECT_FALSE(plain.correctHide || plain.isGameStart || plain.isGameFailed || plain.isGameSucceeded || plain.isGameOver);
    EXPECT_EQ(GameManager::_instance.Get(), &plain);  // the last one made
}

} // namespace
