/*
 * Feeds pointer and key input to UI buttons in a test world and checks which events they raise, in
 * what order, and which haptics and sounds go with them. ButtonFixture serves both the plain
 * button and the switch: its listeners write to one log, and counts taken inside the pointer-down
 * listener show what had already happened by then. The ripple tests have their own fixture, where
 * a tap starts tweens that advance with the world's steps. Fed pointer events take effect at once,
 * while queued keys need a world step before their events can be checked.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/SceneObject.h"
#include "engine/data/Resources.h"
#include "engine/data/SceneLoader.h"
#include "engine/services/Haptics.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/UIEventSystem.h"
#include "engine/ui/UIRect.h"
#include "game/audio/AudioData.h"
#include "game/audio/AudioManager.h"
#include "game/audio/AudioUnit.h"
#include "game/tween/TweenAlpha.h"
#include "game/tween/TweenScale.h"
#include "game/ui/UIButton.h"
#include "game/ui/UIButtonSwitch.h"
#include "game/ui/UIClickCircle.h"
#include "game/ui/UIClickCircleArea.h"
#include "support/TestWorld.h"

using namespace hs;

namespace {

// The test world's screen is 540×960 pixels under a 1080×1920 canvas: two canvas units a pixel.
const Vec2 kCentre{270, 480};

// A canvas holding one button of 400×200 units at its centre; each of the button's events
// writes its name into `log`, and pointer down also notes what the haptics and the sound
// manager had seen by then.
template <class Button>
class ButtonFixture : public ::testing::Test {
protected:
    void SetUp() override {
        SceneObject& canvas = w.Create("Canvas");
        canvas.AddComponent<Canvas>();
        SceneObject& o = w.Create("Button", &canvas);
        o.AddComponent<UIRect>().sizeDelta = {400, 200};
        o.AddComponent<Image>();
        button = &o.AddComponent<Button>();
        // The parentheses make this 4000 samples of value 6000; braces would make a vector of two
        // elements.
        click->clips = {AssetRef<AudioClip>(AudioClip::FromSamples("click", std::vector<int16_t>(4000, 6000), 1, 1000))};
        button->audioClick = AssetRef<AudioData>(click);
        button->hapticType = HapticTypes::LightImpact;
        Log(button->PointerEnter, "enter");
        Log(button->PointerExit, "exit");
        Log(button->PointerUp, "up");
        Log(button->PointerClick, "click");
        Log(button->PointerClickDouble, "double");
        Log(button->PointerMove, "move");
        // The counts are taken inside the event because reading them after the tap could not tell
        // whether the pulse and the sound came first.
        button->PointerDown.AddListener([this] {
            log.push_back("down");
            hapticsAtDown = Haptics::Of(w.world()).Requests().size();
            playsAtDown = Plays();
        });
        events = &w->System<UIEventSystem>();
        // Tests feed pointer events before any world step, so the layout has to be brought up to
        // date by hand for the button to be found under the pointer.
        events->UpdateLayout();
    }
    // The name is captured by value, since the parameter is gone by the time the event is raised.
    void Log(EditorEvent& e, std::string name) { e.AddListener([this, name] { log.push_back(name); }); }
    int Plays() {
        int n = 0;
        // Adds 0 or 1 per unit and skips empty slots. This counts the units that hold the click
        // sound now, not the plays over time.
        for (auto& u : AudioManager::Instance(w.world()).audioUnits) n += u && u->GetAudioData() == click.get();
        return n;
    }
    // No world time passes between the two events or between successive calls, so repeated taps
    // count as quick ones.
    void Tap(Vec2 at = kCentre) {
        events->Feed({PointerEvent::Kind::Down, at, 0});
        events->Feed({PointerEvent::Kind::Up, at, 0});
    }

    test::TestWorld w{WorldSettings{.dataDir = HS_TEST_DATA_DIR}};
    Button* button = nullptr;
    UIEventSystem* events = nullptr;
    std::shared_ptr<AudioData> click = std::make_shared<AudioData>();
    std::vector<std::string> log;
    // Overwritten on each pointer down, so after several taps these describe the last one.
    size_t hapticsAtDown = 0;
    int playsAtDown = 0;
};

using UIButtonTest = ButtonFixture<UIButton>;
using UIButtonSwitchTest = ButtonFixture<UIButtonSwitch>;

using Lines = std::vector<std::string>;

TEST_F(UIButtonTest, Tap_PulsesAndClicksBeforeThePointerDownEvent) {
    Tap();
    // No move was fed first: the press itself brings the pointer onto the button, hence the
    // leading "enter".
    EXPECT_EQ(log, (Lines{"enter", "down", "up", "click"}));
    ASSERT_EQ(Haptics::Of(w.world()).Requests().size(), 1u);
    EXPECT_EQ(Haptics::Of(w.world()).Requests()[0].type, HapticTypes::LightImpact);
    EXPECT_EQ(hapticsAtDown, 1u);
    EXPECT_EQ(playsAtDown, 1);

    // Unset sound and pattern none: the pulse is still requested (the service makes nothing).
    button->audioClick.Reset();
    button->hapticType = HapticTypes::None;
    Tap();
    EXPECT_EQ(Haptics::Of(w.world()).Requests().size(), 2u);
    // Still the single vibration of the first tap, although there are now two requests.
    EXPECT_TRUE(Haptics::Of(w.world()).Vibrations().size() == 1u);
    // The one unit counted is left from the first tap; the second added none.
    EXPECT_EQ(Plays(), 1);
}

TEST_F(UIButtonTest, QuickClicks_OnlyTheSecondIsADoubleClick) {
    Tap();
    Tap();
    Tap();
    // "enter" comes once because the pointer never leaves. The second tap adds "double" after its
    // own "click", and the third starts a new count instead of pairing with the second.
    EXPECT_EQ(log, (Lines{"enter", "down", "up", "click", "down", "up", "click", "double", "down", "up", "click"}));
}

TEST_F(UIButtonTest, ExitAndMove_InvokeTheirEventsOnly) {
    events->Feed({PointerEvent::Kind::Move, kCentre, 0});
    // At two units a pixel the button covers 200×100 pixels around the centre, x 170 to 370 and y
    // 430 to 530, so this point is outside it.
    events->Feed({PointerEvent::Kind::Move, {10, 10}, 0});
    // A directional move goes to the selected object, so the button must be selected first. The
    // "move" in the log comes from this and not from the pointer's movement.
    events->SetSelected(&button->Owner());
    events->FeedMove(MoveDirection::Left);
    EXPECT_EQ(log, (Lines{"enter", "exit", "move"}));
    EXPECT_TRUE(Haptics::Of(w.world()).Requests().empty());
}

TEST_F(UIButtonTest, AltKey_StandsInForThePointer) {
    // With no key, pressing keys does nothing.
    w.Tap(Key::Space);
    w.Step();
    EXPECT_TRUE(log.empty());

    button->altKey = Key::Return;
    w.Tap(Key::Space);  // another key
    w.Step();
    EXPECT_TRUE(log.empty());

    // Press and release are queued in separate frames, so the frames between can show that a held
    // key doesn't repeat the event.
    w->GetInput().QueueKey(Key::Return, true);
    w.Step();
    // The key raises neither "enter" nor, on release, "click"; it brings only the down and up
    // events, with the pulse and sound of a press.
    EXPECT_EQ(log, (Lines{"down"}));
    EXPECT_EQ(Haptics::Of(w.world()).Requests().size(), 1u);
    EXPECT_EQ(Plays(), 1);
    w.Step();
    EXPECT_EQ(log, (Lines{"down"}));  // held
    w->GetInput().QueueKey(Key::Return, false);
    w.Step();
    EXPECT_EQ(log, (Lines{"down", "up"}));

    // Pressed and released within one frame: down, then up, in that frame.
    log.clear();
    w->GetInput().QueueKey(Key::Return, true);
    w->GetInput().QueueKey(Key::Return, false);
    w.Step();
    EXPECT_EQ(log, (Lines{"down", "up"}));
}

TEST_F(UIButtonSwitchTest, PointerDownOrAltKey_FlipsTheState) {
    int ons = 0, offs = 0;
    button->On.AddListener([&] { ++ons; });
    button->Off.AddListener([&] { ++offs; });
    Tap();
    EXPECT_TRUE(button->State());
    EXPECT_EQ(ons, 1);
    EXPECT_EQ(hapticsAtDown, 1u);
    EXPECT_EQ(playsAtDown, 1);

    // The second flip comes from the key. The log below gains "down" and "up" but no "click", so
    // flipping can't depend on a click.
    button->altKey = Key::Return;
    w.Tap(Key::Return);
    w.Step();  // the release
    EXPECT_FALSE(button->State());
    EXPECT_EQ(offs, 1);
    EXPECT_EQ(Haptics::Of(w.world()).Requests().size(), 2u);
    EXPECT_EQ(Plays(), 2);
    EXPECT_EQ(log, (Lines{"enter", "down", "up", "click", "down", "up"}));
}

TEST_F(UIButtonSwitchTest, OnListenerSwitchingOff_ReportsOffTwice) {
    Lines order;
    button->On.AddListener([&] {
        order.push_back("on");
        button->SetState(false);
    });
    button->Off.AddListener([&] { order.push_back("off"); });
    button->SetState(true);
    // The nested SetState(false) raises the first "off". The second comes from the outer
    // SetState(true), which carries on after its On listeners with the state already false.
    EXPECT_EQ(order, (Lines{"on", "off", "off"}));
    EXPECT_FALSE(button->State());

    order.clear();
    button->SetState(false);  // unchanged, reported again
    EXPECT_EQ(order, (Lines{"off"}));
}

TEST(UIButtonSwitchStartTest, StartValue_IsAppliedOnEveryEnableAndBeforeTheFirstFrame) {
    test::TestWorld w{WorldSettings{.dataDir = HS_TEST_DATA_DIR}};
    SceneObject& o = w.Create("Switch");
    // Inactive while StartValue and the listener are attached, so the activation below is the
    // first enable and finds both in place.
    o.SetActive(false);
    auto& s = o.AddComponent<UIButtonSwitch>();
    int calls = 0, ons = 0;
    s.StartValue = [&] {
        ++calls;
        return true;
    };
    s.On.AddListener([&] { ++ons; });
    o.SetActive(true);
    EXPECT_EQ(calls, 1);
    w.Step();
    // One call came from the enable and one from the first frame. On was raised both times,
    // although the second left the state unchanged.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(ons, 2);
    EXPECT_TRUE(s.State());
    s.SetEnabled(false);
    s.SetEnabled(true);
    EXPECT_EQ(calls, 3);

    // Without a start value the switch keeps its state.
    s.StartValue = nullptr;
    // The opposite of what StartValue last returned, so a leftover start value would show up after
    // the re-enable.
    s.SetState(false);
    s.SetEnabled(false);
    s.SetEnabled(true);
    EXPECT_FALSE(s.State());
}

// A full-screen click area with its ripple: a canvas-group fade from 0 to 1 and a growth from
// 0.2 to 1, each over half a second.
class UIClickCircleAreaTest : public ::testing::Test {
protected:
    void SetUp() override {
        SceneObject& canvas = w.Create("Canvas");
        canvas.AddComponent<Canvas>();
        SceneObject& a = w.Create("Area", &canvas);
        auto& r = a.AddComponent<UIRect>();
        // Anchors in opposite corners with no extra size stretch the area over the whole canvas,
        // so a tap at any point of the screen lands on it.
        r.SetAnchors({0, 0}, {1, 1});
        r.SetSizeDelta({0, 0});
        a.AddComponent<Image>();
        area = &a.AddComponent<UIClickCircleArea>();
        SceneObject& c = w.Create("Ripple", &a);
        c.AddComponent<UIRect>().sizeDelta = {120, 120};
        group = &c.AddComponent<CanvasGroup>();
        fade = &c.AddComponent<TweenAlpha>();
        fade->valueIn = 1;
        fade->valueOut = 0;
        grow = &c.AddComponent<TweenScale>();
        grow->valueIn = Vec3::One();
        grow->valueOut = Vec3(0.2f, 0.2f, 0.2f);
        // The casts give the list a single element type; two different pointer types would not
        // compile here.
        for (TweenBase* t : {static_cast<TweenBase*>(fade), static_cast<TweenBase*>(grow)}) {
            t->timeIn = t->timeOut = 0.5f;
            t->startState = false;
        }
        ripple = &c.AddComponent<UIClickCircle>();
        ripple->tweenAlpha = fade;
        ripple->tweenScale = grow;
        area->clickCircle = ripple;
        // Runs the first frame, so each test begins with the tweens settled at their out values.
        w.Step();
    }
    void Down(Vec2 at) {
        w->System<UIEventSystem>().Feed({PointerEvent::Kind::Down, at, 0});
        w->System<UIEventSystem>().Feed({PointerEvent::Kind::Up, at, 0});
    }
    // World position, which the tests compare directly with the pointer's pixel position.
    Vec3 RippleAt() const { return ripple->GetTransform().Position(); }

    test::TestWorld w{WorldSettings{.dataDir = HS_TEST_DATA_DIR}};
    UIClickCircleArea* area = nullptr;
    UIClickCircle* ripple = nullptr;
    CanvasGroup* group = nullptr;
    TweenAlpha* fade = nullptr;
    TweenScale* grow = nullptr;
};

TEST_F(UIClickCircleAreaTest, TwoQuickTaps_TheRippleJumpsAndRestartsFromItsOutValues) {
    EXPECT_FLOAT_EQ(group->alpha, 0);
    Down({100, 200});
    EXPECT_NEAR(RippleAt().x, 100, 1e-3f);
    EXPECT_NEAR(RippleAt().y, 200, 1e-3f);
    EXPECT_FLOAT_EQ(ripple->GetTransform().LocalPosition().z, 0);
    w.Step(0.1f, 3);
    float grown = group->alpha;
    // After 0.3 of 0.5 s a linear tween would be at 0.6, and the scale at 0.2 + 0.8 × 0.6 = 0.68.
    // Passing 0.7 in both needs an easing that runs ahead of linear.
    EXPECT_GT(grown, 0.7f);
    EXPECT_GT(ripple->GetTransform().LocalScale().x, 0.7f);

    Down({400, 700});
    EXPECT_NEAR(RippleAt().x, 400, 1e-3f);
    EXPECT_NEAR(RippleAt().y, 700, 1e-3f);
    EXPECT_FLOAT_EQ(group->alpha, 0);  // back at the out values at once
    EXPECT_NEAR(ripple->GetTransform().LocalScale().x, 0.2f, 1e-5f);
    // A short frame, so the restarted fade is above 0 but still below where the first tap had
    // brought it.
    w.Step(0.02f);
    EXPECT_LT(group->alpha, grown);
    EXPECT_GT(group->alpha, 0);
    // 0.62 s since the second tap, past the 0.5 s both tweens take.
    w.Step(0.1f, 6);
    EXPECT_FLOAT_EQ(group->alpha, 1);
    EXPECT_FLOAT_EQ(ripple->GetTransform().LocalScale().x, 1);

    ASSERT_EQ(Haptics::Of(w.world()).Requests().size(), 2u);
    EXPECT_EQ(Haptics::Of(w.world()).Requests()[1].type, HapticTypes::Selection);
}

TEST_F(UIClickCircleAreaTest, WithoutARipple_OnlyPulses) {
    // With an empty reference the tap must still pulse, and the ripple object, though still in the
    // scene, must stay hidden.
    area->clickCircle = Ref<UIClickCircle>();
    Down({100, 200});
    EXPECT_EQ(Haptics::Of(w.world()).Requests().size(), 1u);
    EXPECT_FLOAT_EQ(group->alpha, 0);

    // A ripple without its tweens shows nothing either.
    area->clickCircle = ripple;
    ripple->tweenAlpha = Ref<TweenAlpha>();
    ripple->tweenScale = Ref<TweenScale>();
    Down({100, 200});
    w.Step(0.1f, 3);
    EXPECT_FLOAT_EQ(group->alpha, 0);
    // One pulse for each tap, whether or not a ripple could be shown.
    EXPECT_EQ(Haptics::Of(w.world()).Requests().size(), 2u);
}

} // namespace
