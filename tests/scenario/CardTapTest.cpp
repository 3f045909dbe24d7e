#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/data/SceneLoader.h"
#include "engine/platform/EventTranslator.h"
#include "engine/ui/UIEventSystem.h"
#include "engine/ui/UIRect.h"
#include "game/core/GameManager.h"
#include "game/gameplay/Card.h"
#include "game/gameplay/GameUIManager.h"
#include "game/gameplay/GameplayFixture.h"

using namespace hs;

namespace {

// How a tap reaches the window: the events SDL hands the game for one press and release.
enum class Source { Mouse, Finger, FingerWithSynthesisedMouse };

struct CardTapCase {
    const char* name;
    Source source;
    int pixelScale;  // drawable pixels per window unit
    int card;        // which card of the row is tapped, counted from 1
};
void PrintTo(const CardTapCase& c, std::ostream* os) { *os << c.name; }

SDL_Event Key(Uint32 type, SDL_Keycode k) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = k;
    return e;
}

SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event Finger(Uint32 type, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 4;
    e.tfinger.fingerId = 11;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// The shipped level in a window of the default portrait size, its input coming only as SDL
// events through the translator, stopped at the first stage's hide phase.
class CardTap : public ::testing::TestWithParam<CardTapCase> {
protected:
    static constexpr int kWindowW = 540, kWindowH = 960;

    void SetUp() override {
        SceneLoader::Install(world);
        ASSERT_TRUE(world.LoadSceneNow("Level1"));
        const int s = GetParam().pixelScale;
        events = std::make_unique<EventTranslator>(world);
        events->SetSizes(kWindowW, kWindowH, kWindowW * s, kWindowH * s);
        Frame();
        events->Handle(Key(SDL_KEYDOWN, SDLK_SPACE));
        Frame();
        events->Handle(Key(SDL_KEYUP, SDLK_SPACE));
        GameManager& gm = *GameManager::_instance;
        for (int n = 0; n < 60 * 60 && !gm.gameUI->ActiveInHierarchy(); ++n) Frame();
        ASSERT_TRUE(gm.gameUI->ActiveInHierarchy()) << "the first hide phase never opened";
        for (int n = 0; n < 30; ++n) Frame();  // let the row settle as a player would see it
    }
    void Frame() { world.Step(1.0f / 60.0f); }

    // The centre of the card with `itemIndex`, in window units with the origin top left (as SDL
    // reports the mouse) and normalised (as SDL reports a finger).
    bool CardCentre(int itemIndex, Vec2& window, Vec2& normalised) {
        std::vector<Card*> cards;
        GameManager::_instance->gameUI->GetComponentsInChildren<Card>(cards);
        for (Card* c : cards) {
            if (c->itemIndex != itemIndex) continue;
            world.System<UIEventSystem>().UpdateLayout();
            Vec2 px = c->GetComponent<UIRect>()->ScreenRect().Center();
            const float s = static_cast<float>(GetParam().pixelScale);
            window = {px.x / s, kWindowH - px.y / s};
            normalised = {px.x / (kWindowW * s), 1 - px.y / (kWindowH * s)};
            return true;
        }
        return false;
    }

    World world{WorldSettings{.dataDir = HS_TEST_DATA_DIR}};
    std::unique_ptr<EventTranslator> events;
};

TEST_P(CardTap, OneTapFromSdlEvents_IsExactlyOneCardTapOnTheCardUnderIt) {
    const CardTapCase& c = GetParam();
    Vec2 at, norm;
    ASSERT_TRUE(CardCentre(c.card, at, norm));
    const int x = static_cast<int>(at.x), y = static_cast<int>(at.y);
    std::vector<SDL_Event> tap;
    switch (c.source) {
    case Source::Mouse:
        tap = {Mouse(SDL_MOUSEBUTTONDOWN, x, y, 0), Mouse(SDL_MOUSEBUTTONUP, x, y, 0)};
        break;
    case Source::Finger:
        tap = {Finger(SDL_FINGERDOWN, norm.x, norm.y), Finger(SDL_FINGERUP, norm.x, norm.y)};
        break;
    case Source::FingerWithSynthesisedMouse:
        tap = {Finger(SDL_FINGERDOWN, norm.x, norm.y), Mouse(SDL_MOUSEBUTTONDOWN, x, y, SDL_TOUCH_MOUSEID),
               Finger(SDL_FINGERUP, norm.x, norm.y), Mouse(SDL_MOUSEBUTTONUP, x, y, SDL_TOUCH_MOUSEID)};
        break;
    }
    test::EventLog log;
    for (const SDL_Event& e : tap) events->Handle(e);
    Frame();
    Frame();  // a second frame shows nothing arrives late either

    std::vector<std::string> masks;
    for (const auto& l : log.lines)
        if (l.rfind("ShowMask(", 0) == 0) masks.push_back(l);
    EXPECT_EQ(masks, std::vector<std::string>{"ShowMask(" + std::to_string(c.card) + ")"});
    EXPECT_EQ(log.Count("ShowTransform(" + std::to_string(c.card - 1) + ")"), 1u);
    EXPECT_TRUE(GameUIManager::_instance->isSelect);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CardTap,
    ::testing::Values(CardTapCase{"MouseOnly", Source::Mouse, 1, 1}, CardTapCase{"FingerOnly", Source::Finger, 1, 3},
                      CardTapCase{"FingerWithTheMouseEventsSdlMakesFromIt", Source::FingerWithSynthesisedMouse, 1, 2},
                      CardTapCase{"MouseOnA2xHighDpiWindow", Source::Mouse, 2, 3},
                      CardTapCase{"FingerOnA2xHighDpiWindow", Source::Finger, 2, 1}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
