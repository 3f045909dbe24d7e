/*
 * Plays the hide phase: activating the game UI starts a countdown, taps choose a card, and when
 * time runs out the UI switches itself off and announces one of three outcomes. SetUp builds the
 * UI under the fixture's inactive root; OpenPhase sets the stage and then activates it, which
 * fills the cards and starts the timer. Taps set correctHide and swap the masks, while an event
 * log records the broadcasts. A new phase needs the previous one closed first, by running out the
 * time or by deactivating the UI.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UIEventSystem.h"
#include "engine/ui/UIRect.h"
#include "game/gameplay/Card.h"
#include "game/gameplay/GameUIManager.h"
#include "GameplayFixture.h"

using namespace hs;

namespace {

// The hide-phase UI of the fixture's level: a canvas with a countdown slider and three cards
// side by side, right cards {2, 1, 3}. Nothing of it is created before the first stage stop.
class HidePhaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        SceneObject& ui = *f.gameUI;
        ui.AddComponent<Canvas>().referenceResolution = {540, 960};
        ui.AddComponent<UIRect>();
        SceneObject& bar = f.w.Create("TimeBar", &ui);
        bar.AddComponent<UIRect>();
        slider = &bar.AddComponent<Slider>();
        slider->value = 1;
        manager = &ui.AddComponent<GameUIManager>();
        manager->hideTime = 0.5f;
        manager->timeSlider = slider;
        for (int i = 0; i < 3; ++i) {
            SceneObject& c = f.w.Create("Card" + std::to_string(i + 1), &ui);
            auto& rect = c.AddComponent<UIRect>();
            rect.anchoredPosition = {-150.0f + 150.0f * i, -300};
            rect.sizeDelta = {120, 160};
            c.AddComponent<Image>();
            SceneObject& pic = f.w.Create("Picture", &c);
            pic.AddComponent<UIRect>();
            SceneObject& label = f.w.Create("Name", &c);
            label.AddComponent<UIRect>();
            SceneObject& mask = f.w.Create("Mask", &c);
            mask.AddComponent<UIRect>();
            auto& card = c.AddComponent<Card>();
            card.itemIndex = i + 1;
            card.img = &pic.AddComponent<Image>();
            card.name = &label.AddComponent<TextLabel>();
            card.mask = &mask;
            cards[i] = &card;
            manager->cards.emplace_back(&card);
        }
        for (int stage = 0; stage < 3; ++stage)
            for (int i = 0; i < 3; ++i) {
                auto sprite = AssetRef<Sprite>(std::make_shared<Sprite>());
                sprites[stage][i] = sprite;
                std::string n = "S" + std::to_string(stage + 1) + "C" + std::to_string(i + 1);
                (stage == 0 ? manager->sprite_1 : stage == 1 ? manager->sprite_2 : manager->sprite_3).push_back(sprite);
                (stage == 0 ? manager->name_1 : stage == 1 ? manager->name_2 : manager->name_3).push_back(n);
            }
        // Deactivating the UI in a level that has not started announces nothing, so the outcome
        // tests need this flag set.
        f.gm->isGameStart = true;
    }

    // The runner's stage stop.
    void OpenPhase(int stage) {
        // The stage must be set before the UI goes active, because activation uses it to pick
        // pictures, names, tints and hide time.
        f.gm->currentSceneIndex = stage;
        f.gameUI->SetActive(true);
    }
    void Tap(int card) { cards[card - 1]->OnPointerClick(PointerEventData{}); }
    std::string Masks() {
        std::string s;
        for (Card* c : cards) s += c->mask->ActiveSelf() ? '1' : '0';
        return s;
    }
    std::string Outcomes() {
        std::string s;
        for (const auto& l : log.lines)
            if (l == "EnemyRunToNextPoint" || l == "WrongHide" || l == "NotHide") s += (s.empty() ? "" : ",") + l;
        return s;
    }

    test::GameplayFixture f;
    test::EventLog log;
    GameUIManager* manager = nullptr;
    Slider* slider = nullptr;
    Card* cards[3] = {};
    AssetRef<Sprite> sprites[3][3];
};

TEST(HidePhaseRegistration, SceneDataSetsTheEditorFieldsInOrderAtTheirDefaults) {
    // The defaults are compared as text, so 0 and 0.0 differ and a field's kind is pinned along
    // with its value. No methods are listed, so neither type may expose one.
    test::ExpectRegistrations({
        {"GameUIManager",
         {"hideTime", "isSelect", "timeSlider", "cards", "sprite_1", "name_1", "sprite_2", "name_2", "sprite_3", "name_3",
          "laterStages", "stageHideTimes", "stageTints", "exitLead", "onPhaseEnding", "countdownTicks", "onCountdownTick"},
         R"({"cards":[],"countdownTicks":0,"exitLead":0.0,"hideTime":0.0,"isSelect":false,"laterStages":[],"name_1":[],"name_2":[],)"
         R"("name_3":[],"onCountdownTick":[],"onPhaseEnding":[],"sprite_1":[],"sprite_2":[],"sprite_3":[],"stageHideTimes":[],)"
         R"("stageTints":[],"timeSlider":null})"},
        {"Card", {"itemIndex", "img", "name", "mask"}, R"({"img":null,"itemIndex":0,"mask":null,"name":null})"},
    });
}

// A stage of colours gives each card its disguise's colour for the phase; a stage without
// (no entry, or an empty one) leaves every card in the template's own colours.
TEST_F(HidePhaseTest, StageTints_ColourTheCardsOfTheirStageOnly) {
    const Color red{0.95f, 0.22f, 0.2f, 1}, blue{0.25f, 0.45f, 1, 1};
    // Entry 0 belongs to stage 1: here it is empty, stage 2 has colours and stage 3 has no entry.
    // Stages 1 and 3 are opened after stage 2, so a tint left over from it would show.
    manager->stageTints = {{}, {{red, blue, red}}};
    auto tints = [&] {
        std::vector<Color> t;
        for (Card* c : cards) t.push_back(c->Tint());
        return t;
    };
    OpenPhase(2);
    EXPECT_EQ(tints(), (std::vector<Color>{red, blue, red}));
    f.gameUI->SetActive(false);
    for (int stage : {1, 3}) {
        OpenPhase(stage);
        EXPECT_EQ(tints(), std::vector<Color>(3, Color::Clear())) << "stage " << stage;
        f.gameUI->SetActive(false);
    }
}

// 0.25 and 0.5 are exact in binary, so the second frame leaves the timer at exactly 0 and the
// phase stays open. The third takes it below 0: the UI closes, NotHide goes out, and timer and bar
// are reset.
TEST_F(HidePhaseTest, Countdown_EndsOnTheFirstFrameBelowZeroAndExactlyZeroStaysOpen) {
    OpenPhase(1);
    f.w.Step(0.25f);
    EXPECT_FLOAT_EQ(slider->Value(), 0.5f);
    f.w.Step(0.25f);
    EXPECT_EQ(manager->HideTimer(), 0.0f);
    EXPECT_TRUE(f.gameUI->ActiveSelf());
    EXPECT_EQ(slider->Value(), 0.0f);
    EXPECT_EQ(Outcomes(), "");
    f.w.Step(0.25f);
    EXPECT_FALSE(f.gameUI->ActiveSelf());
    EXPECT_EQ(Outcomes(), "NotHide");
    // Ready for the next stage: full timer, full bar.
    EXPECT_FLOAT_EQ(manager->HideTimer(), 0.5f);
    EXPECT_FLOAT_EQ(slider->Value(), 1.0f);
}

// With frames of 0.05 s the event is due about 0.3 s into the 0.5 s phase and 0.1 s into the 0.3 s
// one. The timer is compared within one frame, since the lead may be passed between two frames.
TEST_F(HidePhaseTest, PhaseEnding_FiresOnceAtTheLeadBeforeTheEnd_OfEveryPhaseWhateverItsLength) {
    manager->exitLead = 0.2f;
    manager->stageHideTimes = {0.5f, 0.3f};
    std::vector<float> firedAt;
    manager->onPhaseEnding.AddListener([&] { firedAt.push_back(manager->HideTimer()); });
    for (int stage : {1, 2}) {
        firedAt.clear();
        OpenPhase(stage);
        while (f.gameUI->ActiveSelf()) f.w.Step(0.05f);
        ASSERT_EQ(firedAt.size(), 1u) << "stage " << stage;
        EXPECT_NEAR(firedAt[0], 0.2f, 0.05f) << "stage " << stage;
    }
}

// A tick as each of the last whole seconds begins, as many as the phase has; none without ticks.
TEST_F(HidePhaseTest, CountdownTicks_OneAsEachOfTheLastSecondsBegins_AsManyAsThePhaseHas) {
    struct Case {
        float phase;
        int ticks;
        std::vector<float> leftAt;  // the timer when each tick fired
    };
    // A phase of 3 s still ticks for 3, on its first frame, because that second begins with the
    // phase; 2.5 s never has three whole seconds left, so it ticks at 2 and 1. A count of 1 keeps
    // just the last second.
    for (const Case& c : {Case{5, 3, {3, 2, 1}}, Case{3, 3, {3, 2, 1}}, Case{2.5f, 3, {2, 1}}, Case{0.5f, 3, {}},
                          Case{5, 1, {1}}, Case{5, 0, {}}}) {
        SCOPED_TRACE(testing::Message() << c.phase << " s, " << c.ticks << " ticks");
        manager->countdownTicks = c.ticks;
        manager->stageHideTimes = {c.phase};
        std::vector<float> leftAt;
        // The listener of the case before captured a vector that no longer exists, so it must go
        // before the next phase runs.
        manager->onCountdownTick.RemoveAllListeners();
        manager->onCountdownTick.AddListener([&] { leftAt.push_back(manager->HideTimer()); });
        OpenPhase(1);
        while (f.gameUI->ActiveSelf()) f.w.Step(0.1f);
        ASSERT_EQ(leftAt.size(), c.leftAt.size());
        for (size_t i = 0; i < leftAt.size(); ++i) {
            EXPECT_LE(leftAt[i], c.leftAt[i] + 1e-4f) << "tick " << i;
            EXPECT_GT(leftAt[i], c.leftAt[i] - 0.101f) << "tick " << i;  // on the first frame at or past it
        }
    }
}

TEST_F(HidePhaseTest, Countdown_StandsStillAtTimeScaleZero) {
    OpenPhase(1);
    f.w->SetTimeScale(0);
    f.w.Run(3.0f);
    EXPECT_TRUE(f.gameUI->ActiveSelf());
    EXPECT_FLOAT_EQ(manager->HideTimer(), 0.5f);
}

struct OutcomeCase {
    const char* name;
    std::vector<int> taps;  // cards tapped at stage 1, whose right card is 2
    bool correctHideBefore;
    const char* outcome;
};
void PrintTo(const OutcomeCase& c, std::ostream* os) { *os << c.name; }

class HidePhaseOutcome : public HidePhaseTest, public ::testing::WithParamInterface<OutcomeCase> {};

// The choice is judged when the phase ends: with no card tapped the result is NotHide even if
// correctHide was left true; otherwise correctHide picks between the other two. It is set after
// opening, so the phase start cannot replace it, and 0.6 s runs past the 0.5 s phase.
TEST_P(HidePhaseOutcome, EndOfPhase_AnnouncesTheOutcomeAndClearsTheChoice) {
    const OutcomeCase& c = GetParam();
    OpenPhase(1);
    f.gm->correctHide = c.correctHideBefore;
    for (int t : c.taps) Tap(t);
    f.w.Run(0.6f);
    EXPECT_EQ(Outcomes(), c.outcome);
    EXPECT_FALSE(f.gm->correctHide);
    EXPECT_FALSE(manager->isSelect);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HidePhaseOutcome,
    ::testing::Values(OutcomeCase{"RightCard", {2}, false, "EnemyRunToNextPoint"},
                      OutcomeCase{"WrongCard", {1}, false, "WrongHide"},
                      OutcomeCase{"NoCardWhateverCorrectHideHeld", {}, true, "NotHide"},
                      OutcomeCase{"RightThenWrong_LastTapDecides", {2, 3}, false, "WrongHide"},
                      OutcomeCase{"WrongThenRight_LastTapDecides", {3, 2}, false, "EnemyRunToNextPoint"}),
    [](const auto& info) { return std::string(info.param.name); });

// The tapped card loses its mask and the others get theirs, hence 101 after card 2. ShowMask
// counts cards from 1 and ShowTransform from 0. The log listens from before the opening, so its
// two lines also show that opening broadcasts none of the recorded events.
TEST_F(HidePhaseTest, Tap_BroadcastsMaskThenDisguiseAndSwapsTheMasks) {
    OpenPhase(2);
    Tap(2);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"ShowMask(2)", "ShowTransform(1)"}));
    EXPECT_EQ(Masks(), "101");
    EXPECT_FALSE(f.gm->correctHide);  // stage 2's right card is 1
    Tap(1);
    EXPECT_EQ(Masks(), "011");
    EXPECT_TRUE(f.gm->correctHide);
    EXPECT_TRUE(manager->isSelect);
}

TEST_F(HidePhaseTest, TapOnAnotherCard_PutsTheEarlierCardBackToItsScaleAtOnce) {
    OpenPhase(1);
    Vec3 origin = cards[0]->GetTransform().LocalScale();
    Tap(1);
    f.w.Step(0.1f);
    ASSERT_NE(cards[0]->GetTransform().LocalScale(), origin);  // in the middle of its punch
    // No frame runs between this tap and the check, so the scale has to be restored inside the tap
    // and not by the running animation.
    Tap(2);
    EXPECT_EQ(cards[0]->GetTransform().LocalScale(), origin);
}

TEST_F(HidePhaseTest, PhaseStart_FillsTheCardsWithTheStagesPicturesAndNames) {
    OpenPhase(3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(cards[i]->img->sprite, sprites[2][i]);
        EXPECT_EQ(cards[i]->name->Text(), "S3C" + std::to_string(i + 1));
        EXPECT_FALSE(cards[i]->mask->ActiveSelf());
    }
    f.w.Run(0.6f);
    // A stage number outside 1 to 3 leaves the cards as they were.
    OpenPhase(4);
    EXPECT_EQ(cards[0]->img->sprite, sprites[2][0]);
    EXPECT_EQ(cards[0]->name->Text(), "S3C1");
}

// The bar is measured against the stage's own time: 0.125 s left of 0.25 s shows 0.5, where the
// level's 0.5 s would show 0.75. The next 0.125 s brings exactly 0, which stays open, so 0.01 s
// more is needed to close.
TEST_F(HidePhaseTest, AStagesOwnHideTime_SetsItsCountdownAndTheBar_OthersKeepTheLevelsTime) {
    manager->stageHideTimes = {0.5f, 0.25f};
    OpenPhase(2);
    f.w.Step(0.125f);
    EXPECT_NEAR(slider->value, 0.5f, 1e-5f);
    f.w.Step(0.125f);
    f.w.Step(0.01f);
    EXPECT_FALSE(f.gameUI->ActiveSelf());
    // Stage 3 has no entry: the level's 0.5 s, from the timer the end of stage 2 reset.
    OpenPhase(3);
    f.w.Step(0.25f);
    EXPECT_NEAR(slider->value, 0.5f, 1e-5f);
    EXPECT_TRUE(f.gameUI->ActiveSelf());
}

TEST_F(HidePhaseTest, StagesPastTheThird_TakeTheirPicturesAndNamesFromTheLevelsLaterStages) {
    GameUIManager::StageCards fourth, fifth;
    for (int i = 0; i < 3; ++i) {
        fourth.sprites.push_back(sprites[0][i]);
        fourth.names.push_back("S4C" + std::to_string(i + 1));
        fifth.sprites.push_back(sprites[1][i]);
        fifth.names.push_back("S5C" + std::to_string(i + 1));
    }
    // Entry 0 is stage 4 and entry 1 is stage 5. They borrow the sprites of stages 1 and 2, which
    // is why the check reads sprites[stage - 4].
    manager->laterStages = {fourth, fifth};
    for (int stage : {4, 5}) {
        OpenPhase(stage);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(cards[i]->img->sprite, sprites[stage - 4][i]);
            EXPECT_EQ(cards[i]->name->Text(), "S" + std::to_string(stage) + "C" + std::to_string(i + 1));
        }
        f.w.Run(0.6f);
    }
    // A stage without an entry keeps what the cards showed, as stage 4 did without the list.
    OpenPhase(6);
    EXPECT_EQ(cards[2]->name->Text(), "S5C3");
}

TEST_F(HidePhaseTest, StageDataShorterThanTheRow_LeavesTheCardBlankAndCountsNoTapAsRight) {
    manager->sprite_2.pop_back();
    manager->name_2.pop_back();
    // One entry covers stage 1, so stage 2 has no right card. correctHide is set to true before
    // the tap to show that the tap itself clears it.
    f.gm->correctShifter = {2};
    OpenPhase(2);
    EXPECT_EQ(cards[1]->name->Text(), "S2C2");
    EXPECT_EQ(cards[2]->img->sprite, AssetRef<Sprite>());
    EXPECT_EQ(cards[2]->name->Text(), "");
    f.gm->correctHide = true;
    Tap(1);
    EXPECT_FALSE(f.gm->correctHide);  // no right card is set for this stage
    EXPECT_TRUE(manager->isSelect);
}

// Closing early in a level not yet started skips both the announcement and the reset that a
// finished phase makes. 0.25 s is left, so after reopening 0.3 s is enough to end it.
TEST_F(HidePhaseTest, DeactivatedBeforeTheLevelStarted_AnnouncesNothingAndKeepsItsState) {
    f.gm->isGameStart = false;
    OpenPhase(1);
    f.w.Step(0.25f);
    f.gameUI->SetActive(false);
    EXPECT_EQ(Outcomes(), "");
    EXPECT_TRUE(manager->IsCountingDown());
    EXPECT_FLOAT_EQ(manager->HideTimer(), 0.25f);
    EXPECT_FLOAT_EQ(slider->Value(), 0.5f);
    // Enabling starts a phase without resetting the timer: it counts on from where it stood.
    f.gameUI->SetActive(true);
    EXPECT_FLOAT_EQ(manager->HideTimer(), 0.25f);
    f.w.Step(0.3f);
    EXPECT_FALSE(f.gameUI->ActiveSelf());
}

TEST_F(HidePhaseTest, FirstFrame_HidesEveryMaskEvenWhenTheStageFillsNoCard) {
    OpenPhase(4);
    ASSERT_EQ(Masks(), "111");  // as placed: no stage pictures went in
    f.w.Step();
    EXPECT_EQ(Masks(), "000");
}

TEST_F(HidePhaseTest, DestroyedCard_StopsListeningAndTheOthersStillSwapMasks) {
    OpenPhase(1);
    f.w.Step();
    size_t before = EventCenter::ListenerCount(EventDefine::ShowMask);
    // The card leaves the bus at once, with no frame in between. Masks() cannot be used from here
    // on, because it would read the card that is gone.
    f.w->Destroy(cards[2]->Owner());
    EXPECT_EQ(EventCenter::ListenerCount(EventDefine::ShowMask), before - 1);
    Tap(1);
    EXPECT_FALSE(cards[0]->mask->ActiveSelf());
    EXPECT_TRUE(cards[1]->mask->ActiveSelf());
}

TEST_F(HidePhaseTest, DestroyedInTheMiddleOfAPhase_AnnouncesNothing) {
    OpenPhase(1);
    f.w.Step(0.25f);
    // The level has started and 0.25 s is left, yet destroying the UI must not count as the end of
    // a phase. The manager, slider and card pointers dangle afterwards, so the check reads the log
    // alone.
    f.w->Destroy(*f.gameUI);
    EXPECT_EQ(Outcomes(), "");
}

TEST_F(HidePhaseTest, TapThroughTheEventSystem_ReachesTheCardAndThePunchEndsAtTheOriginalScale) {
    OpenPhase(1);
    Vec3 origin = cards[0]->GetTransform().LocalScale();
    auto& events = f.w->System<UIEventSystem>();
    // No frame has run since the UI opened, so the layout is brought up to date by hand before the
    // card's centre is read.
    events.UpdateLayout();
    Vec2 at = cards[0]->GetComponent<UIRect>()->ScreenRect().Center();
    events.Feed({PointerEvent::Kind::Down, at, 0});
    events.Feed({PointerEvent::Kind::Up, at, 0});
    EXPECT_EQ(log.Count("ShowMask(1)"), 1u);
    EXPECT_EQ(log.Count("ShowTransform(0)"), 1u);
    f.w.Step(0.1f);
    EXPECT_NE(cards[0]->GetTransform().LocalScale(), origin);
    // With the step before, this makes 0.6 s, which also runs past the 0.5 s phase, so the scale
    // must be back even though the UI closes meanwhile.
    f.w.Step(0.1f, 5);
    EXPECT_EQ(cards[0]->GetTransform().LocalScale(), origin);
}

} // namespace
