/*
 * Drives three HUD widgets and checks what they write to their neighbours: a scene anchor moves
 * its rect over a world target, a health bar feeds a slider, and a life counter sets a label and
 * pulses an icon. The anchor tests use the shared UI fixture, whose camera turns viewport points
 * into world positions; the others need just a plain test world. The anchor and the pulse need
 * stepped frames to move, while the bar and the counter are checked straight after their setters.
 */
#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UIRect.h"
#include "game/tween/TweenScale.h"
#include "game/ui/UIHealthBar.h"
#include "game/ui/UILifeCounter.h"
#include "game/ui/UISceneAnchor.h"
#include "UiFixture.h"

using namespace hs;
using namespace hs::test;

namespace {

TEST(UISceneAnchor, EveryFrame_StandsOverTheTargetWithBothOffsets) {
    struct Case {
        const char* name;
        float vx, vy;      // where the target is seen
        bool toCorner;     // sceneOffset carries it from there to the top-right of the view
        Vec2 uiOffset;
        Vec2 expected;
    };
    // Canvas positions count from the centre of the 800 x 600 root, so viewport (1, 1) is (400,
    // 300). A ui offset of (5, -5) on top of that gives (405, 295).
    const Case cases[] = {
        {"centre, no offsets", 0.5f, 0.5f, false, {0, 0}, {0, 0}},
        {"corner", 1, 1, false, {0, 0}, {UiFixture::kW / 2, UiFixture::kH / 2}},
        {"scene offset to the corner, ui offset", 0.5f, 0.5f, true, {5, -5}, {UiFixture::kW / 2 + 5, UiFixture::kH / 2 - 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiFixture f;
        SceneObject& target = f.w.Create("Target");
        target.GetTransform().SetPosition(f.ViewPoint(c.vx, c.vy));
        SceneObject& marker = f.w.Create("Marker", f.canvas);
        marker.AddComponent<UIRect>();
        UISceneAnchor& anchor = marker.AddComponent<UISceneAnchor>();
        anchor.target = &target.GetTransform();
        // Both points lie on the z = 0 plane, so adding their difference to the target's position
        // lands exactly on the corner point.
        if (c.toCorner) anchor.sceneOffset = f.ViewPoint(1, 1) - f.ViewPoint(c.vx, c.vy);
        anchor.uiOffset = c.uiOffset;
        f.w.Step();
        ExpectVec2(marker.GetComponent<UIRect>()->anchoredPosition, c.expected);
        ExpectVec2(anchor.UIPos(), c.expected);
    }
}

TEST(UISceneAnchor, FollowsAMovingTargetAndHoldsStillOnceItIsGone) {
    UiFixture f;
    SceneObject& target = f.w.Create("Target");
    target.GetTransform().SetPosition(f.ViewPoint(0.5f, 0.5f));
    SceneObject& marker = f.w.Create("Marker", f.canvas);
    UIRect& rect = marker.AddComponent<UIRect>();
    rect.SetAnchoredPosition(Vec2{7, 7});
    UISceneAnchor& anchor = marker.AddComponent<UISceneAnchor>();
    f.w.Step();
    ExpectVec2(rect.anchoredPosition, {7, 7});  // no target: nothing moves

    anchor.target = &target.GetTransform();
    f.w.Step();
    ExpectVec2(rect.anchoredPosition, {0, 0});
    target.GetTransform().SetPosition(f.ViewPoint(0, 0));
    f.w.Step();
    ExpectVec2(rect.anchoredPosition, {-UiFixture::kW / 2, -UiFixture::kH / 2});
    f.w->Destroy(target);
    // Two frames, so that an update runs without the target even if its removal waits for the end
    // of a frame.
    f.w.Step(1.0f / 60, 2);
    ExpectVec2(rect.anchoredPosition, {-UiFixture::kW / 2, -UiFixture::kH / 2});
}

TEST(UIHealthBar, Value_IsKeptClampedWhileTheSliderGetsTheWrittenValue) {
    struct Case {
        float write, readBack, slider;
    };
    // The slider runs from 0 to 2, so what it is handed shows past 1.
    const Case cases[] = {{1.5f, 1.0f, 1.5f}, {-0.2f, 0.0f, 0.0f}, {0.4f, 0.4f, 0.4f}, {2.5f, 1.0f, 2.0f}};
    TestWorld w;
    SceneObject& o = w.Create("Health");
    o.AddComponent<UIRect>();
    Slider& slider = o.AddComponent<Slider>();
    // With this range a write of 2.5 reads back as 1 from the bar but leaves the slider at 2, its
    // own upper bound.
    slider.maxValue = 2;
    UIHealthBar& bar = o.AddComponent<UIHealthBar>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.write);
        bar.SetValue(c.write);
        EXPECT_FLOAT_EQ(bar.Value(), c.readBack);
        EXPECT_FLOAT_EQ(slider.Value(), c.slider);
    }
}

// A counter whose icon pulses from scale 0.5 to 1 over 1 s, linearly.
class LifeCounterTest : public ::testing::Test {
protected:
    void SetUp() override {
        SceneObject& o = w.Create("Lives");
        label = &o.AddComponent<TextLabel>();
        // The icon is a child with its own transform, so the pulse does not scale the label on the
        // parent.
        SceneObject& i = w.Create("Icon", &o);
        icon = &i.AddComponent<TweenScale>();
        icon->valueOut = Vec3{0.5f, 0.5f, 0.5f};
        icon->valueIn = Vec3{1, 1, 1};
        icon->timeIn = 1;
        icon->easeIn = Ease::Linear;
        counter = &o.AddComponent<UILifeCounter>();
        counter->text = label;
        counter->icon = icon;
    }
    float IconScale() const { return icon->GetTransform().LocalScale().x; }

    TestWorld w;
    TextLabel* label = nullptr;
    TweenScale* icon = nullptr;
    UILifeCounter* counter = nullptr;
};

TEST_F(LifeCounterTest, Count_PulsesTheIconOnlyWhenItDrops) {
    struct Case {
        int from, to;
        bool pulses;
    };
    // The last row shows that the count is not held at zero: it goes to -1 and still pulses.
    const Case cases[] = {{3, 2, true}, {2, 2, false}, {2, 5, false}, {1, 0, true}, {0, -1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        // This call can pulse by itself: the third row leaves 5 and the fourth starts from 1.
        // Forcing the rest state and waiting 1.5 s, longer than the 1 s pulse, keeps that out of
        // the check.
        counter->SetCount(c.from);
        icon->ForceSetState(true);  // the icon at rest, full size
        w.Step(0.5f, 3);
        counter->SetCount(c.to);
        EXPECT_EQ(counter->Count(), c.to);
        EXPECT_EQ(label->Text(), std::to_string(c.to));
        // No frame has run since the drop, so a pulse shows as its starting scale of 0.5.
        EXPECT_FLOAT_EQ(IconScale(), c.pulses ? 0.5f : 1.0f);
    }
}

TEST_F(LifeCounterTest, TwoDropsWithinThePulse_RestartItFromTheOutScale) {
    counter->SetCount(3);
    counter->SetCount(2);
    w.Step(0.25f, 2);
    // Half of the 1 s pulse has passed: 0.5 + 0.5 * 0.5 = 0.75.
    EXPECT_FLOAT_EQ(IconScale(), 0.75f);
    counter->SetCount(1);
    EXPECT_FLOAT_EQ(IconScale(), 0.5f);
    w.Step(0.25f, 2);
    EXPECT_FLOAT_EQ(IconScale(), 0.75f);  // a fresh second, not the rest of the first
    w.Step(0.25f, 2);
    EXPECT_FLOAT_EQ(IconScale(), 1.0f);
}

} // namespace
