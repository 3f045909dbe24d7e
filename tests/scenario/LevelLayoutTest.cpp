/*
 * Measures the level's UI in screen pixels at six window sizes and fails where parts overlap, run
 * off the screen or hide the figures the player should see. Each test gets a freshly loaded world,
 * steps it to one moment (the start, the hide phase or a result page), then compares UI rectangles
 * with a box projected through the main camera. The display size is set before the scene loads.
 * The bot's plan decides which page a run ends on.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UIRect.h"
#include "game/core/GameManager.h"
#include "BotLevel.h"

using namespace hs;
using app::BotChoice;

namespace {

// The phone held upright (tall and ordinary), a tablet either way, a square window and a wide
// one: the shipped level's UI must fit each of them.
struct Screen {
    const char* name;
    int width, height;
};
void PrintTo(const Screen& s, std::ostream* os) { *os << s.name; }

// Rectangles that miss each other arrive with negative sides, and two negatives would multiply to
// a positive area: -10 by -10 must count as 0, not 100.
float Area(const Rect& r) { return std::max(0.0f, r.width) * std::max(0.0f, r.height); }
// Left unclamped: for x spans 0 to 10 and 20 to 30 the width is 10 - 20 = -10, so callers test the
// sign or go through Area.
Rect Intersection(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, x1 - x0, y1 - y0};
}
bool Overlap(const Rect& a, const Rect& b) {
    Rect i = Intersection(a, b);
    return i.width > 0 && i.height > 0;
}

class LevelLayout : public ::testing::TestWithParam<Screen>, protected test::BotLevel {
protected:
    void SetUp() override { ASSERT_TRUE(Load(GetParam().width, GetParam().height)); }
    Rect ScreenRect(const std::string& path) { return Get(path).GetComponent<UIRect>()->ScreenRect(); }
    Rect Whole() const { return {0, 0, float(GetParam().width), float(GetParam().height)}; }
    // Where a standing (or fallen) character is drawn: the box round its body's extremes.
    Rect Character(const std::string& path) {
        const Camera& cam = *Camera::Main(world);
        Vec3 base = Get(path).GetTransform().Position();
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        // Three heights, each 0.35 out along both ground axes, so the box keeps the body's width
        // whichever way the camera looks.
        for (float dy : {0.1f, 0.9f, 1.7f})
            for (Vec3 d : {Vec3{-0.35f, dy, 0}, Vec3{0.35f, dy, 0}, Vec3{0, dy, -0.35f}, Vec3{0, dy, 0.35f}}) {
                Vec3 s = cam.WorldToScreenPoint(base + d);
                x0 = std::min(x0, s.x), y0 = std::min(y0, s.y), x1 = std::max(x1, s.x), y1 = std::max(y1, s.y);
            }
        return {x0, y0, x1 - x0, y1 - y0};
    }
    // Every pair of `paths` is apart, each lies inside the frame, and none covers more than a
    // sliver of `character`.
    void ExpectApartAndClearOf(const std::vector<std::string>& paths, const Rect& character, const char* what) {
        for (size_t i = 0; i < paths.size(); ++i) {
            Rect a = ScreenRect(paths[i]);
            Rect inside = Intersection(a, Whole());
            EXPECT_NEAR(Area(inside), Area(a), 1.0f) << paths[i] << " runs off the screen";
            for (size_t j = i + 1; j < paths.size(); ++j) EXPECT_FALSE(Overlap(a, ScreenRect(paths[j]))) << paths[i] << " and " << paths[j];
            // Beside a 100 by 200 pixel character a part must cover less than 2000 square pixels.
            // An empty character box fails too, since 0 is not below 0.
            EXPECT_LT(Area(Intersection(a, character)), 0.1f * Area(character)) << paths[i] << " covers " << what;
        }
    }
};

TEST_P(LevelLayout, Start_TheHintAndStartButtonAreApartAndLeaveTheRunnerInView) {
    Frame();
    Rect runner = Character("Runner");
    // A runner outside the screen would meet no UI part and pass the cover check unseen, so that
    // is ruled out first.
    ASSERT_GT(Area(Intersection(runner, Whole())), 0.9f * Area(runner)) << "the runner is off the screen";
    ExpectApartAndClearOf({"StartUI/Hint", "StartUI/SubHint", "StartUI/StartButton"}, runner, "the runner");
}

TEST_P(LevelLayout, HidePhase_TitleBarAndCardsAreApart_TheCardRowTakesAtMostAFifth) {
    Play({BotChoice::None});
    GameManager* gm = nullptr;
    ASSERT_TRUE(StepUntil([&] { return (gm = GameManager::_instance.Get()) && gm->gameUI && gm->gameUI->ActiveInHierarchy(); }));
    Frame();
    Rect runner = Character("Runner");
    std::vector<std::string> parts{"GameUI/Title", "GameUI/TimeBar", "GameUI/Card1", "GameUI/Card2", "GameUI/Card3"};
    ExpectApartAndClearOf(parts, runner, "the runner");
    // A tapped card swells by a fifth for a moment, a tenth of its width each side: even then
    // it keeps off its neighbours.
    for (int i = 1; i <= 2; ++i) {
        Rect a = ScreenRect("GameUI/Card" + std::to_string(i)), b = ScreenRect("GameUI/Card" + std::to_string(i + 1));
        // For a card 100 wide the gap must exceed 10. Cards out of left-to-right order give a
        // negative gap and fail.
        EXPECT_GT(b.x - (a.x + a.width), 0.1f * a.width) << "cards " << i << " and " << i + 1;
    }
    float row = 0;
    for (int i = 1; i <= 3; ++i) row += Area(ScreenRect("GameUI/Card" + std::to_string(i)));
    EXPECT_LE(row / Area(Whole()), 0.2f);
    // At 540 by 960 this card must be 108 to 288 pixels high; at 1280 by 720, 144 to 216.
    Rect card = ScreenRect("GameUI/Card1");
    EXPECT_LE(card.height / Whole().height, 0.3f);
    // Big enough to tap: a fair part of the screen's shorter side.
    EXPECT_GE(card.height, 0.2f * std::min(Whole().width, Whole().height)) << "cards too small to tap";
}

struct Outcome {
    const char* page;
    const char* button;
    BotChoice choice;
};

TEST_P(LevelLayout, ResultPages_BannerAndButtonAreApartAndLeaveTheCatchOrTheCarInView) {
    for (Outcome o : {Outcome{"PageFailed", "RetryButton", BotChoice::Wrong}, Outcome{"PageFailed", "RetryButton", BotChoice::None},
                      Outcome{"PageSucceeded", "NextButton", BotChoice::Right}}) {
        SCOPED_TRACE(std::string(o.page) + (o.choice == BotChoice::None ? " without a card" : ""));
        // SetUp loads only once, so each outcome reloads to start afresh. The page is looked up
        // after this, in the scene now being played.
        ASSERT_TRUE(world.LoadSceneNow("Level1"));
        Play({o.choice, o.choice, o.choice});
        SceneObject& page = Get(o.page);
        // An active page may still be fading in, so its alpha must be nearly full before its parts
        // are measured.
        ASSERT_TRUE(StepUntil([&] { return page.ActiveSelf() && CanvasGroup::EffectiveAlpha(page) > 0.99f; }, 120))
            << "the page never came fully in";
        std::vector<std::string> parts{std::string(o.page) + "/Banner", std::string(o.page) + "/" + o.button};
        if (o.choice == BotChoice::Right) {
            ExpectApartAndClearOf(parts, Character("Vehicle"), "the car");
        } else {
            ExpectApartAndClearOf(parts, Character("Runner"), "the caught runner");
            ExpectApartAndClearOf(parts, Character("Seeker"), "the seeker");
        }
    }
}

// The names become test name suffixes, which take only letters, digits and underscores, hence
// 9x19_5 for 9 by 19.5.
INSTANTIATE_TEST_SUITE_P(Screens, LevelLayout,
                         ::testing::Values(Screen{"TallPhone9x19_5", 540, 1170}, Screen{"Phone9x16", 540, 960}, Screen{"Tablet3x4", 720, 960},
                                           Screen{"Square", 720, 720}, Screen{"Tablet4x3", 960, 720}, Screen{"Wide16x9", 1280, 720}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
