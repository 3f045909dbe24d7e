// The shipped level's UI moving from its own data: the hide phase comes in and goes out
// around every countdown without ever taking a card out of reach, and the alert over the
// seeker pops in on a find and leaves after the catch.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/ui/CanvasGroup.h"
#include "game/core/GameManager.h"
#include "game/tween/TweenScale.h"
#include "BotLevel.h"

using namespace hs;
using app::BotChoice;

namespace {

class LevelUiMotion : public ::testing::Test, protected test::BotLevel {
protected:
    void SetUp() override { ASSERT_TRUE(Load()); }
};

// The first level's phases last 5 s; the last level's 3 s, so the exit cannot be timed for one
// length.
class HidePhaseMotion : public ::testing::TestWithParam<const char*>, protected test::BotLevel {};

TEST_P(HidePhaseMotion, ComesInAndGoesOutAtEveryStage_TheCardsStayTappableThroughout) {
    ASSERT_TRUE(Load(0, 0, GetParam()));
    Play({BotChoice::Right});
    SceneObject& ui = Get("GameUI");
    SceneObject& card = Get("GameUI/Card2");
    Transform& title = Get("GameUI/Title").GetTransform();
    Transform& bar = Get("GameUI/TimeBar").GetTransform();
    const int stages = static_cast<int>(GameManager::_instance->correctShifter.size());
    for (int stage = 1; stage <= stages; ++stage) {
        SCOPED_TRACE("stage " + std::to_string(stage));
        ASSERT_TRUE(StepUntil([&] { return ui.ActiveSelf(); })) << "no hide phase";
        ASSERT_EQ(GameManager::_instance->currentSceneIndex, stage);
        EXPECT_LT(CanvasGroup::EffectiveAlpha(card), 0.5f) << "no fade in";
        EXPECT_LT(title.LocalScale().x, 0.5f) << "\"HIDE!\" does not pop";
        EXPECT_LT(bar.LocalScale().x, 0.5f) << "the bar does not open";
        // A tap is refused where the alpha is 0: on no frame of the phase may a card be there.
        float lowest = 1, last = 1;
        int frames = 0;
        while (ui.ActiveSelf() && frames++ < 10 * 60) {
            if (frames == 25) {
                EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(card), 1);
                EXPECT_FLOAT_EQ(title.LocalScale().x, 1);
                EXPECT_FLOAT_EQ(bar.LocalScale().x, 1);
            }
            last = CanvasGroup::EffectiveAlpha(card);
            lowest = std::min(lowest, last);
            Frame();
        }
        ASSERT_FALSE(ui.ActiveSelf()) << "the phase never ended";
        EXPECT_GT(lowest, 0) << "a card could not be tapped on some frame";
        EXPECT_LT(last, 0.25f) << "no exit before the phase ended";
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, HidePhaseMotion, ::testing::Values("Level1", "Level12"));

TEST_F(LevelUiMotion, Alert_PopsInOverTheSeekerOnTheFind_AndLeavesAfterTheCatch) {
    Play({BotChoice::Wrong});
    SceneObject& alert = Get("HUD/Alert");
    TweenScale& pop = *alert.GetComponent<TweenScale>();
    auto shown = [&] { return alert.ActiveInHierarchy() && alert.GetTransform().LocalScale().x > 0.01f; };
    bool early = false;
    ASSERT_TRUE(StepUntil([&] {
        bool found = false;
        for (const auto& l : bot->Lines()) found = found || l.find("finds the hiding spot") != std::string::npos;
        early = early || (!found && shown());
        return found;
    })) << "no find";
    EXPECT_FALSE(early) << "the alert was up before the find";
    EXPECT_TRUE(alert.ActiveSelf()) << "no alert on the find";
    EXPECT_TRUE(pop.State());
    ASSERT_TRUE(StepUntil([&] { return bot->Outcome() == "caught"; }, 10)) << "not caught";
    EXPECT_TRUE(pop.State());
    EXPECT_NEAR(alert.GetTransform().LocalScale().x, 1, 1e-3f);
    ASSERT_TRUE(StepUntil([&] { return !alert.ActiveSelf(); }, 2)) << "the alert stays after the catch";
    EXPECT_FALSE(pop.State());
}

} // namespace
