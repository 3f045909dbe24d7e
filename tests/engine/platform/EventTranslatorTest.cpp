/*
 * Feeds hand-built SDL events to an EventTranslator and checks what comes out in the world's
 * input, the Display's visibility listener and the translator's own flags, then checks the
 * arithmetic of FrameClock and SceneScale on plain numbers. In the input tests, events go through
 * Handle first and a world step follows before the input is read. The flags are asked of the
 * translator directly. The timing tests need neither a window nor a real clock, since frame times
 * are passed in as arguments.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "engine/platform/Display.h"
#include "engine/platform/EventTranslator.h"
#include "engine/platform/FrameClock.h"
#include "engine/platform/SceneScale.h"
#include "support/TestWorld.h"

using namespace hs;

namespace {

// Coordinates are window units counted from the top left, as SDL gives them. The default `which`
// stands for an ordinary mouse; passing SDL_TOUCH_MOUSEID marks the event as one made from a
// touch.
SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// Here x and y are fractions of the window, 0 to 1 from the top left, not pixels. The default ids
// only have to match between down and up, and differ from SDL_MOUSE_TOUCHID.
SDL_Event Finger(Uint32 type, float x, float y, SDL_TouchID touch = 7, SDL_FingerID finger = 3) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event WindowEvent(Uint8 kind) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = kind;
    return e;
}

// The window size is the unit of mouse events and the pixel size that of the drawable; their ratio
// is the high-DPI scale.
struct TapCase {
    const char* name;
    int windowW, windowH, pixelW, pixelH;
    std::vector<SDL_Event> events;
    Vec2 expected;  // drawable pixels, origin bottom left
};

// GoogleTest finds this by argument lookup and prints the case's name instead of its raw bytes.
void PrintTo(const TapCase& c, std::ostream* os) { *os << c.name; }

class Taps : public ::testing::TestWithParam<TapCase> {};

TEST_P(Taps, GiveExactlyOneDownUpPairAtTheDrawablePosition) {
    const TapCase& c = GetParam();
    test::TestWorld w;
    EventTranslator t(w.world());
    t.SetSizes(c.windowW, c.windowH, c.pixelW, c.pixelH);
    for (const SDL_Event& e : c.events) t.Handle(e);
    w.Step();
    // Moves are left out, so a case may produce them freely; only presses and releases are
    // counted.
    std::vector<PointerEvent> presses;
    for (const PointerEvent& p : w->GetInput().PointerEvents())
        if (p.kind != PointerEvent::Kind::Move) presses.push_back(p);
    // Has to be fatal, because the lines below index both entries.
    ASSERT_EQ(presses.size(), 2u);
    EXPECT_EQ(presses[0].kind, PointerEvent::Kind::Down);
    EXPECT_EQ(presses[1].kind, PointerEvent::Kind::Up);
    EXPECT_EQ(presses[0].pointerId, presses[1].pointerId);
    EXPECT_NEAR(presses[0].position.x, c.expected.x, 0.01f);
    EXPECT_NEAR(presses[0].position.y, c.expected.y, 0.01f);
}

// Each case taps the same spot. In a 200x100 window the finger's 0.25 and 0.2 are x = 50 and y =
// 20 from the top, so 100 - 20 = 80 from the bottom. With a 400x200 drawable both double before
// the flip: x = 100, y = 200 - 40 = 160.
INSTANTIATE_TEST_SUITE_P(
    Platform, Taps,
    ::testing::Values(
        TapCase{"MouseOnly", 200, 100, 200, 100,
                {Mouse(SDL_MOUSEBUTTONDOWN, 50, 20), Mouse(SDL_MOUSEBUTTONUP, 50, 20)}, {50, 80}},
        TapCase{"FingerOnly", 200, 100, 200, 100,
                {Finger(SDL_FINGERDOWN, 0.25f, 0.2f), Finger(SDL_FINGERUP, 0.25f, 0.2f)}, {50, 80}},
        // SDL follows a touch with mouse events of its own, marked SDL_TOUCH_MOUSEID.
        TapCase{"FingerWithTheMouseEventsSdlMakesFromIt", 200, 100, 200, 100,
                {Finger(SDL_FINGERDOWN, 0.25f, 0.2f), Mouse(SDL_MOUSEBUTTONDOWN, 50, 20, SDL_TOUCH_MOUSEID),
                 Finger(SDL_FINGERUP, 0.25f, 0.2f), Mouse(SDL_MOUSEBUTTONUP, 50, 20, SDL_TOUCH_MOUSEID)},
                {50, 80}},
        // And a mouse click with the touch events it makes from the mouse.
        TapCase{"MouseWithTheTouchEventsSdlMakesFromIt", 200, 100, 200, 100,
                {Mouse(SDL_MOUSEBUTTONDOWN, 50, 20), Finger(SDL_FINGERDOWN, 0.25f, 0.2f, SDL_MOUSE_TOUCHID),
                 Mouse(SDL_MOUSEBUTTONUP, 50, 20), Finger(SDL_FINGERUP, 0.25f, 0.2f, SDL_MOUSE_TOUCHID)},
                {50, 80}},
        TapCase{"MouseOnAHighDpiWindowScalesToDrawablePixels", 200, 100, 400, 200,
                {Mouse(SDL_MOUSEBUTTONDOWN, 50, 20), Mouse(SDL_MOUSEBUTTONUP, 50, 20)}, {100, 160}},
        TapCase{"FingerOnAHighDpiWindow", 200, 100, 400, 200,
                {Finger(SDL_FINGERDOWN, 0.25f, 0.2f), Finger(SDL_FINGERUP, 0.25f, 0.2f)}, {100, 160}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Visibility, MinimiseAndHideThenRestoreAndShow_CallTheListenerFalseThenTrueOnce) {
    test::TestWorld w;
    EventTranslator t(w.world());
    std::vector<bool> calls;
    w.world().System<Display>().AddVisibilityListener([&](bool v) { calls.push_back(v); });
    // Minimised and hidden arrive as a pair, as do shown and restored, yet the listener hears one
    // change for each pair.
    for (Uint8 k : {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_SHOWN, SDL_WINDOWEVENT_RESTORED})
        t.Handle(WindowEvent(k));
    EXPECT_EQ(calls, (std::vector<bool>{false, true}));
    EXPECT_TRUE(t.TakeResumed());
    // Taking the resume clears it, so one return to view is acted on once.
    EXPECT_FALSE(t.TakeResumed());
}

TEST(Keys, AltEnterTogglesFullscreenAndIsNotAKeyPress_OtherKeysReachInput) {
    test::TestWorld w;
    EventTranslator t(w.world());
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_RETURN;
    e.key.keysym.mod = KMOD_LALT;
    t.Handle(e);
    // The event is reused, so the modifier must be cleared or Space would still carry Alt.
    e.key.keysym.sym = SDLK_SPACE;
    e.key.keysym.mod = 0;
    t.Handle(e);
    w.Step();
    EXPECT_TRUE(t.TakeFullscreenToggle());
    EXPECT_FALSE(w->GetInput().GetKeyDown(Key::Return));
    EXPECT_TRUE(w->GetInput().GetKeyDown(Key::Space));
    EXPECT_EQ(EventTranslator::MapKey(SDLK_r), Key::R);
    EXPECT_EQ(EventTranslator::MapKey(SDLK_s), Key::S);
}

TEST(Keys, CtrlQQuits_EscapeAsksToLeaveFullscreenAndReachesInput_APlainQIsAKey) {
    test::TestWorld w;
    EventTranslator t(w.world());
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_q;
    t.Handle(e);
    EXPECT_FALSE(t.QuitRequested());
    e.key.keysym.sym = SDLK_ESCAPE;
    t.Handle(e);
    // Step before the Ctrl+Q below, so the Q seen in the input can only come from the plain press.
    w.Step();
    EXPECT_TRUE(w->GetInput().GetKeyDown(Key::Q));
    EXPECT_TRUE(w->GetInput().GetKeyDown(Key::Escape));
    EXPECT_TRUE(t.TakeLeaveFullscreen());
    EXPECT_FALSE(t.TakeLeaveFullscreen());
    e.key.keysym.sym = SDLK_q;
    e.key.keysym.mod = KMOD_RCTRL;
    t.Handle(e);
    EXPECT_TRUE(t.QuitRequested());
}

TEST(FrameClock, PaceWait_HoldsAnEarlyFrameToTheRefreshPeriod_AndLeavesAFullOneAlone) {
    const double period = 1.0 / 60;
    EXPECT_NEAR(FrameClock::PaceWait(0.001, period), period - 0.001, 1e-9);  // swap returned at once
    EXPECT_DOUBLE_EQ(FrameClock::PaceWait(period, period), 0);              // swap waited for the display
    EXPECT_DOUBLE_EQ(FrameClock::PaceWait(0.95 * period, period), 0);       // jitter around the refresh
    EXPECT_DOUBLE_EQ(FrameClock::PaceWait(0.05, period), 0);                // a slow frame
    EXPECT_NEAR(FrameClock::PaceWait(-0.001, period), period + 0.001, 1e-9); // begun before the deadline
}

// The same 5 seconds gives a different limit depending on the resume flag, and a negative time
// becomes zero rather than running the world backwards.
TEST(FrameClock, ClampsLongFramesAndTheFirstFrameAfterAResume) {
    EXPECT_FLOAT_EQ(FrameClock::Clamp(0.01f, false), 0.01f);
    EXPECT_FLOAT_EQ(FrameClock::Clamp(5.0f, false), FrameClock::kMaxFrameTime);
    EXPECT_FLOAT_EQ(FrameClock::Clamp(5.0f, true), FrameClock::kResumeDelta);
    EXPECT_FLOAT_EQ(FrameClock::Clamp(-1.0f, false), 0.0f);
}

// A slow frame's time reaches the world whole, in steps no longer than a long-frame step.
TEST(FrameClock, Step_SplitsASlowFrameIntoWholeStepsThenTheRest) {
    struct Case {
        float dt;
        std::vector<float> steps;
    };
    const float M = FrameClock::kMaxDelta;
    for (const Case& c : {Case{0.016f, {0.016f}}, Case{M, {M}}, Case{0.33f, {M, M, M, 0.03f}},
                          Case{FrameClock::kMaxFrameTime, std::vector<float>(FrameClock::kMaxStepsPerFrame, M)}}) {
        std::vector<float> steps;
        // A zero step ends the loop, so Step must return 0 once the frame's time is used up. For
        // 0.33 that is three steps of kMaxDelta, then 0.03, then 0.
        for (int i = 0; float s = FrameClock::Step(c.dt, i); ++i) steps.push_back(s);
        ASSERT_EQ(steps.size(), c.steps.size()) << c.dt;
        for (size_t i = 0; i < steps.size(); ++i) EXPECT_NEAR(steps[i], c.steps[i], 1e-5f) << c.dt << " step " << i;
    }
    EXPECT_EQ(FrameClock::Step(0, 0), 0.0f);
}

// Slow frames lower the scene's scale to its floor; frames on time bring it back, and a rise
// that brings slow frames back waits twice as long before the next try.
TEST(SceneScale, FollowsTheFrameTime_FallingFastRisingSlowlyAndBackingOff) {
    SceneScale s;
    const float onTime = 1.0f / 60, slow = 1.0f / 20;
    // Ten seconds on time at full size must not push the scale above 1.
    for (int i = 0; i < 600; ++i) s.Frame(onTime, 60);
    EXPECT_FLOAT_EQ(s.Scale(), 1.0f);
    float t = 0;
    while (s.Scale() > SceneScale::kLowest && t < 10) t += slow, s.Frame(slow, 60);
    EXPECT_FLOAT_EQ(s.Scale(), SceneScale::kLowest);
    EXPECT_LT(t, 3.0f);  // a few seconds at most at 20 fps
    for (int i = 0; i < 60; ++i) s.Frame(slow, 60);
    EXPECT_FLOAT_EQ(s.Scale(), SceneScale::kLowest);  // never below the floor
    // A long frame alone (a level loading) changes nothing.
    s.Frame(2.0f, 60);
    EXPECT_FLOAT_EQ(s.Scale(), SceneScale::kLowest);

    // Runs on-time frames until the scale passes `from` and returns the time that took. It
    // advances the shared `s`, so the order of calls matters; the 60 second cap ends the loop if
    // no rise comes.
    auto secondsToRise = [&](float from) {
        float waited = 0;
        while (s.Scale() <= from && waited < 60) waited += onTime, s.Frame(onTime, 60);
        return waited;
    };
    float first = secondsToRise(SceneScale::kLowest);
    EXPECT_NEAR(first, SceneScale::kRiseAfter, 0.05f);
    const float risen = s.Scale();
    // One second of slow frames straight after the rise marks it as failed, which doubles the next
    // wait.
    for (int i = 0; i < 20; ++i) s.Frame(slow, 60);  // the rise was too much
    EXPECT_LT(s.Scale(), risen);
    EXPECT_NEAR(secondsToRise(s.Scale()), 2 * SceneScale::kRiseAfter, 0.05f);
    // Steady frames on time bring it back to full size.
    for (int i = 0; i < 60 * 120; ++i) s.Frame(onTime, 60);
    EXPECT_FLOAT_EQ(s.Scale(), 1.0f);
}

} // namespace
