/*
 * Checks that a slider keeps its value in range, shows it through the fill's anchors and follows
 * the pointer while it may. SliderScene builds a canvas with a group, a track and a fill, and the
 * tests either set the value directly or feed pointer events in screen pixels to the
 * UIEventSystem.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UIEventSystem.h"
#include "support/TestWorld.h"

using namespace hs;

namespace {

// Slider 0..10 spanning 400×40 px centred on the 540×960 screen; its fill stretches from the
// left edge of the track.
struct SliderScene {
    test::TestWorld w;
    Slider* slider = nullptr;
    UIRect* fill = nullptr;
    CanvasGroup* group = nullptr;
    SliderScene() {
        auto& canvas = w.Create("Canvas");
        canvas.AddComponent<Canvas>();
        group = &canvas.AddComponent<CanvasGroup>();
        auto& s = w.Create("Slider", &canvas);
        // Canvas units are half a pixel here, so 800 by 80 gives the 400 by 40 px track, from x 70
        // to 470 around the screen's centre.
        s.AddComponent<UIRect>().sizeDelta = {800, 80};
        s.AddComponent<Image>();
        auto& f = w.Create("Fill", &s);
        fill = &f.AddComponent<UIRect>();
        fill->anchorMin = {0, 0};
        fill->anchorMax = {1, 1};
        // With no size of its own the fill takes its extent from the anchors alone, so moving
        // anchorMax.x is enough to resize it.
        fill->sizeDelta = {0, 0};
        slider = &s.AddComponent<Slider>();
        slider->maxValue = 10;
        slider->fillRect = Ref<UIRect>(fill);
    }
};

struct ValueCase {
    const char* name;
    float set;
    bool wholeNumbers;
    float expected;
};
// GoogleTest finds this by argument type and prints the case's name in failures instead of its raw
// bytes.
void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }

class SliderValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(SliderValue, IsKeptInRangeAndMovesTheFill) {
    SliderScene s;
    s.slider->wholeNumbers = GetParam().wholeNumbers;
    s.slider->SetValue(GetParam().set);
    EXPECT_FLOAT_EQ(s.slider->Value(), GetParam().expected);
    EXPECT_FLOAT_EQ(s.fill->anchorMax.x, GetParam().expected / 10);
    EXPECT_FLOAT_EQ(s.fill->anchorMin.x, 0);
    // The fill's right edge on screen: track from 70 to 470 px.
    EXPECT_NEAR(s.fill->ScreenRect().width, 400 * GetParam().expected / 10, 1e-3f);
}

// The names become part of the test names, so they must be unique and made of letters, digits or
// underscores. A value that is not a number ends up at the minimum.
INSTANTIATE_TEST_SUITE_P(Table, SliderValue,
                         ::testing::Values(ValueCase{"Inside", 2.5f, false, 2.5f},
                                           ValueCase{"BelowMin", -5, false, 0},
                                           ValueCase{"AboveMax", 12, false, 10},
                                           ValueCase{"NotANumber", std::nanf(""), false, 0},
                                           ValueCase{"WholeRoundsUp", 2.6f, true, 3},
                                           ValueCase{"WholeAboveMax", 10.4f, true, 10}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Slider, ValueWrittenInDataIsClampedWhenEnabledAndReportsChangesOnly) {
    SliderScene s;
    s.slider->value = 40;  // as the loader writes it
    // Writing the field directly skips the clamping in SetValue; switching the object off and on
    // enables the slider again, which clamps 40 to 10.
    s.slider->Owner().SetActive(false);
    s.slider->Owner().SetActive(true);
    EXPECT_FLOAT_EQ(s.slider->Value(), 10);
    EXPECT_FLOAT_EQ(s.fill->anchorMax.x, 1);
    std::vector<float> changes;
    s.slider->onValueChanged = [&](float v) { changes.push_back(v); };
    // 11 is clamped to 10, the value already held, so no change is reported.
    s.slider->SetValue(11);
    s.slider->SetValue(4);
    EXPECT_EQ(changes, (std::vector<float>{4}));
}

TEST(Slider, PointerSetsTheValueOnlyWhileInteractable) {
    SliderScene s;
    auto& events = s.w->System<UIEventSystem>();
    // (370 - 70) / 400 is 0.75, which on the range 0 to 10 gives 7.5. The move to 170 gives 0.25
    // and so 2.5.
    events.Feed({PointerEvent::Kind::Down, {370, 480}, 0});  // three quarters along the track
    EXPECT_NEAR(s.slider->Value(), 7.5f, 1e-4f);
    events.Feed({PointerEvent::Kind::Move, {170, 480}, 0});  // dragged
    EXPECT_NEAR(s.slider->Value(), 2.5f, 1e-4f);
    // Ends the drag, so the next press starts afresh.
    events.Feed({PointerEvent::Kind::Up, {170, 480}, 0});

    s.group->interactable = false;
    // The track's right end would set 10, so an unchanged 2.5 shows the press was ignored.
    events.Feed({PointerEvent::Kind::Down, {470, 480}, 0});
    EXPECT_NEAR(s.slider->Value(), 2.5f, 1e-4f);
    events.Feed({PointerEvent::Kind::Up, {470, 480}, 0});
    // Switched back on, so that the slider's own flag alone blocks the next press.
    s.group->interactable = true;
    s.slider->interactable = false;
    events.Feed({PointerEvent::Kind::Down, {470, 480}, 0});
    EXPECT_NEAR(s.slider->Value(), 2.5f, 1e-4f);
}

} // namespace
