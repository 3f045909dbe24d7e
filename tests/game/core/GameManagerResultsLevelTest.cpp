/*
 * Plays the shipped Level1 from its start page to a result page through queued pointer and key
 * events, then checks what that page's button does. Tap turns an element's screen rectangle into a
 * press and release, and PlayUntilTheOutcome steps frames and picks cards until GameManager raises
 * an outcome flag. Time moves only through world.Step, so waits given in seconds are turned into
 * frame counts. The controller is reached through GameManager::_instance, which a reload replaces,
 * so a reference taken before a reload must not be used after it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/data/SceneLoader.h"
#include "engine/services/Analytics.h"
#include "engine/ui/UIEventSystem.h"
#include "engine/ui/UIRect.h"
#include "game/core/CampaignPlay.h"
#include "game/core/GameManager.h"
#include "game/gameplay/Card.h"
#include "game/ui/UIPage.h"
#include "support/Scratch.h"

using namespace hs;

namespace {

// The waits below multiply seconds by 60 to get frames, so changing this step means changing them
// too.
constexpr float kDt = 1.0f / 60.0f;

// The shipped level played by taps alone: every press goes through the world's input and the
// UI event system, as a finger's would.
class ShippedLevelResults : public ::testing::Test {
protected:
    void SetUp() override {
        SceneLoader::Install(world);
        ASSERT_TRUE(world.LoadSceneNow("Level1"));
    }

    // Throws rather than returning null, so a renamed object fails the test with its path in the
    // message.
    SceneObject& Get(const std::string& path) {
        SceneObject* o = world.Find(path);
        if (!o) throw std::runtime_error("no " + path);
        return *o;
    }
    // Reads _instance afresh on each call, which is why the same call reaches the new controller
    // after a reload.
    GameManager& gm() { return *GameManager::_instance; }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(kDt);
    }
    // Layout is brought up to date first, because the press is aimed at the centre of the current
    // rectangle. Down and up are both queued before the single frame, so the whole click lands in
    // one step. The element must have a UIRect.
    void Tap(SceneObject& element) {
        world.System<UIEventSystem>().UpdateLayout();
        Vec2 at = element.GetComponent<UIRect>()->ScreenRect().Center();
        world.GetInput().QueuePointer({PointerEvent::Kind::Down, at, 0});
        world.GetInput().QueuePointer({PointerEvent::Kind::Up, at, 0});
        Frames(1);
    }
    // Plays each hide phase with the right card, or the wrong one at the first stage, until an
    // outcome flag is set.
    void PlayUntilTheOutcome(bool right) {
        // The 7200 rounds, at least two minutes of game time, keep a level that never ends from
        // hanging the test; the caller's check of the flag then fails.
        for (int n = 0; n < 120 * 60 && !gm().isGameFailed && !gm().isGameSucceeded; ++n) {
            Frames(1);
            if (!gm().gameUI->ActiveInHierarchy() || tapped_ == gm().currentSceneIndex) continue;
            // The stage is read after this wait, so the card chosen belongs to the stage at the
            // moment of the tap.
            Frames(30);
            int stage = gm().currentSceneIndex;
            int card = gm().correctShifter[static_cast<size_t>(stage - 1)];
            // Gives a card that differs from the right one in every case: 1 becomes 2, while 2 or
            // 3 becomes 1.
            if (!right) card = card == 1 ? 2 : 1;
            std::vector<Card*> cards;
            gm().gameUI->GetComponentsInChildren<Card>(cards);
            for (Card* c : cards)
                if (c->itemIndex == card) Tap(c->Owner());
            tapped_ = stage;
        }
    }
    std::vector<std::string> Reported() {
        std::vector<std::string> r;
        for (const auto& e : Analytics::Of(world).Events()) r.push_back(std::string(Analytics::StatusName(e.status)) + " " + e.progression);
        return r;
    }

    World world{WorldSettings{.dataDir = HS_TEST_DATA_DIR,
                              .analyticsPath = (test::ScratchDir("level-results") / "analytics.jsonl").string()}};
    // The stage last tapped, so each stage gets one round of taps. Stages count from 1, so 0
    // matches none of them.
    int tapped_ = 0;
};

struct ResultCase {
    const char* name;
    bool rightCards;
    const char* page;
    const char* otherPage;
    const char* button;
    const char* reported;
    bool fireworks;
};
void PrintTo(const ResultCase& c, std::ostream* os) { *os << c.name; }

class LevelResult : public ShippedLevelResults, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(LevelResult, StartButtonTapped_OutcomePageOpens_ItsButtonReloadsTheLevel) {
    const ResultCase& c = GetParam();
    Frames(5);
    EXPECT_FALSE(gm().isGameStart);
    Tap(Get("StartUI/StartButton"));
    EXPECT_TRUE(gm().isGameStart);
    // The page fades out before it goes.
    Frames(2 + static_cast<int>(Get("StartUI").GetComponent<UIPage>()->delayDisactive * 60));
    EXPECT_FALSE(Get("StartUI").ActiveSelf()) << "the start page stays over the level";

    PlayUntilTheOutcome(c.rightCards);
    ASSERT_TRUE(c.rightCards ? gm().isGameSucceeded : gm().isGameFailed);
    UIPage& page = *Get(c.page).GetComponent<UIPage>();
    // The page is shown at once and comes in after its beat.
    Frames(3);
    EXPECT_TRUE(page.Owner().ActiveSelf());
    Frames(static_cast<int>(page.delayIn * 60));
    EXPECT_TRUE(page.State());
    EXPECT_FALSE(Get(c.otherPage).ActiveSelf());
    EXPECT_EQ(Get("Fireworks").ActiveSelf(), c.fireworks);
    // One more second, so that an outcome reported twice would show up in the list.
    Frames(60);
    EXPECT_EQ(Reported(), std::vector<std::string>{c.reported});

    const uint64_t loads = world.SceneLoadCount();
    Ref<GameManager> played = GameManager::_instance;
    Tap(Get(std::string(c.page) + "/" + c.button));
    EXPECT_EQ(world.SceneLoadCount(), loads + 1);
    // The Ref turns false once its object is gone, which proves the old controller was destroyed
    // and not merely reset.
    EXPECT_FALSE(played);
    ASSERT_TRUE(GameManager::_instance);
    EXPECT_FALSE(gm().isGameStart || gm().isGameOver);
    EXPECT_TRUE(Get("StartUI").ActiveSelf());
    EXPECT_FALSE(Get(c.page).ActiveSelf());
    EXPECT_FALSE(Get("Fireworks").ActiveSelf());
}

INSTANTIATE_TEST_SUITE_P(
    Shipped, LevelResult,
    ::testing::Values(
        ResultCase{"Escape", true, "PageSucceeded", "PageFailed", "NextButton", "complete CPILevel", true},
        ResultCase{"Catch", false, "PageFailed", "PageSucceeded", "RetryButton", "fail CPILevel", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShippedLevelResults, Space_StillStartsTheLevelAndClosesTheStartPage) {
    Frames(5);
    world.GetInput().QueueKey(Key::Space, true);
    Frames(1);
    EXPECT_TRUE(gm().isGameStart);
    world.GetInput().QueueKey(Key::Space, false);
    // The release, the page's closing, its fade and its deactivation.
    Frames(3 + static_cast<int>(Get("StartUI").GetComponent<UIPage>()->delayDisactive * 60));
    EXPECT_FALSE(Get("StartUI").ActiveSelf());
}

// Fingers on NEXT together, or a tape with presses in one frame: the campaign moves on once.
TEST_F(ShippedLevelResults, NextPressedSeveralTimesInOneFrame_MovesTheCampaignOnOnce) {
    CampaignPlay& campaign = world.System<CampaignPlay>();
    // No progress file is passed, so the level reached is checked through GetProgress below.
    campaign.Begin({"Level1", "Level2", "Level3", "Level4", "Level5"}, 1, nullptr, Progress{});
    Frames(5);
    Tap(Get("StartUI/StartButton"));
    PlayUntilTheOutcome(true);
    UIPage& page = *Get("PageSucceeded").GetComponent<UIPage>();
    Frames(3 + static_cast<int>(page.delayIn * 60) + 60);
    ASSERT_TRUE(page.State());
    world.System<UIEventSystem>().UpdateLayout();
    Vec2 at = Get("PageSucceeded/NextButton").GetComponent<UIRect>()->ScreenRect().Center();
    // Two fingers at once, then the first again: three presses, each a click of the button.
    for (int finger : {0, 1}) world.GetInput().QueuePointer({PointerEvent::Kind::Down, at, finger});
    for (int finger : {0, 1}) world.GetInput().QueuePointer({PointerEvent::Kind::Up, at, finger});
    world.GetInput().QueuePointer({PointerEvent::Kind::Down, at, 0});
    world.GetInput().QueuePointer({PointerEvent::Kind::Up, at, 0});
    Frames(1);
    // Counting every click would have moved the campaign three levels on, from Level1 to Level4.
    EXPECT_EQ(world.ActiveSceneName(), "Level2");
    EXPECT_EQ(campaign.LevelNumber(), 2);
    EXPECT_EQ(campaign.GetProgress().reached, 2);
}

} // namespace
