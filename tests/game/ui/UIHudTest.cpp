#include <gtest/gtest.h>

#include <string>

#include "engine/core/SceneObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UIRect.h"
#include "game/ui/UIHudArea.h"
#include "game/ui/UIHudItem.h"
#include "UiFixture.h"

using namespace hs;
using namespace hs::test;

namespace {

// The HUD area on the canvas root, spawning "Hud Item": steps A (alpha 0.2, scale 0.5, offset
// (0, 0), Linear, 0.25 s), B (1, 1.5, (0, 40), InQuad, 0.5 s) and C (0, 1, (0, 100), OutBounce,
// 9 s), with a relative position tween. Frames of 0.125 s keep the sums exact.
class HudTest : public ::testing::Test {
protected:
    static constexpr float kDt = 0.125f;

    void SetUp() override {
        SceneObject& o = f.w.Create("Hud", f.canvas);
        o.AddComponent<UIRect>();
        area = &o.AddComponent<UIHudArea>();
        Use("Hud Item");
    }
    void Use(const char* templateName) { area->prefabInfos = {{UIHudArea::Type::AddPoint, TemplateRef(templateName)}}; }
    // Spawns at the world point seen at viewport (vx, vy) and returns the floater.
    UIHudItem* Spawn(int value, float vx = 0.5f, float vy = 0.5f) {
        Vec3 p = f.ViewPoint(vx, vy);
        area->Add(value, Vec2{p.x, p.y}, UIHudArea::Type::AddPoint);
        Transform& t = area->GetTransform();
        return t.ChildCount() ? t.Child(t.ChildCount() - 1)->Owner().GetComponent<UIHudItem>() : nullptr;
    }
    static float Alpha(UIHudItem& i) { return i.GetComponent<CanvasGroup>()->alpha; }
    static float Scale(UIHudItem& i) { return i.GetTransform().LocalScale().x; }
    static Vec2 Pos(UIHudItem& i) { return i.GetComponent<UIRect>()->anchoredPosition; }

    UiFixture f;
    UIHudArea* area = nullptr;
};

TEST_F(HudTest, Add_LabelsTheFloaterWithThePlusSignAndTheNumber) {
    const std::pair<int, const char*> cases[] = {{25, "+ 25"}, {0, "+ 0"}, {-7, "+ -7"}};
    for (const auto& [value, label] : cases) {
        SCOPED_TRACE(label);
        UIHudItem* item = Spawn(value);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->Point(), value);
        EXPECT_EQ(item->GetComponent<TextLabel>()->Text(), label);
    }
}

TEST_F(HudTest, Add_PlacesTheFloaterOverTheWorldPointAtStepZeroBeforeReturning) {
    struct Case {
        const char* name;
        float vx, vy;
        Vec2 canvas;
    };
    const Case cases[] = {
        {"view centre", 0.5f, 0.5f, {0, 0}},
        {"top right of the view", 1, 1, {UiFixture::kW / 2, UiFixture::kH / 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UIHudItem* item = Spawn(1, c.vx, c.vy);
        ASSERT_NE(item, nullptr);
        ExpectVec2(Pos(*item), c.canvas);  // step A's offset is (0, 0) from there
        EXPECT_FLOAT_EQ(Alpha(*item), 0.2f);
        EXPECT_FLOAT_EQ(Scale(*item), 0.5f);
        EXPECT_EQ(item->Owner().GetTransform().Parent(), &area->GetTransform());
    }
}

TEST_F(HudTest, Transitions_UseTheEarlierStepsTimeAndEasing_AndTheFloaterEndsAfterTheirSum) {
    Ref<UIHudItem> item = Spawn(5, 1, 1);
    ASSERT_TRUE(item);
    const Vec2 origin{UiFixture::kW / 2, UiFixture::kH / 2};
    f.w.Step(kDt);  // half of A to B, linear
    EXPECT_FLOAT_EQ(Alpha(*item), 0.6f);
    EXPECT_FLOAT_EQ(Scale(*item), 1.0f);
    ExpectVec2(Pos(*item), origin + Vec2{0, 20});
    f.w.Step(kDt);  // 0.25 s: A's wait ends and B to C begins inside this frame
    // A tween started inside a frame moves by that frame's time: a quarter of B's 0.5 s, InQuad(0.25) = 0.0625.
    EXPECT_FLOAT_EQ(Alpha(*item), 1.0f - 0.0625f);
    f.w.Step(kDt, 2);  // three quarters of 0.5 s: InQuad(0.75) = 0.5625
    EXPECT_FLOAT_EQ(Alpha(*item), 1.0f - 0.5625f);
    EXPECT_FLOAT_EQ(Scale(*item), 1.5f - 0.5f * 0.5625f);
    ExpectVec2(Pos(*item), origin + Vec2{0, 40 + 60 * 0.5625f});
    f.w.Step(kDt);  // 0.625 s
    EXPECT_TRUE(item);
    EXPECT_FLOAT_EQ(Alpha(*item), 0.0f);  // at C: the last transition is over, the floater stays
    f.w.Step(kDt);  // 0.75 s: the sum of A's and B's times; C's 9 s plays no part
    EXPECT_FALSE(item);
}

TEST_F(HudTest, Floater_EndsOnTheFirstFrameAfterTheSumOfItsStepTimes_AtAnyFrameRate) {
    struct Case {
        const char* name;
        float dt;
        int frames;  // the first frame by which 0.2 s + 0.5 s have passed
    };
    const Case cases[] = {{"60 fps", 1.0f / 60, 42}, {"30 fps", 1.0f / 30, 21}, {"144 fps", 1.0f / 144, 101},
                          {"frames that overshoot a step", 0.15f, 5}};
    f.w.Step(0.3f, 300);  // a world clock far from zero rounds coarser
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject& o = f.w.Create("Floater", &area->Owner());
        UIHudItem& item = o.AddComponent<UIHudItem>();
        item.stepInfos = {{0.2f, 1, {}, Ease::Linear, 0.2f}, {1, 1, {}, Ease::Linear, 0.5f}, {0, 1, {}, Ease::Linear, 9}};
        Ref<UIHudItem> ref = &item;
        item.In();
        f.w.Step(c.dt, c.frames - 1);
        EXPECT_TRUE(ref);
        f.w.Step(c.dt);
        EXPECT_FALSE(ref);
    }
}

TEST_F(HudTest, TimeScaleZero_TheRealTimeWaitsStillEndTheFloater) {
    struct Case {
        const char* templateName;
        float alphaAfterOneFrame;
    };
    const Case cases[] = {
        {"Hud Item", 0.6f},         // tweens on real time move
        {"Hud Item Scaled", 0.2f},  // tweens on scaled time stand still
    };
    f.w->SetTimeScale(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templateName);
        Use(c.templateName);
        Ref<UIHudItem> item = Spawn(1);
        ASSERT_TRUE(item);
        f.w.Step(kDt);
        EXPECT_FLOAT_EQ(Alpha(*item), c.alphaAfterOneFrame);
        f.w.Step(kDt, 4);
        EXPECT_TRUE(item);
        f.w.Step(kDt);
        EXPECT_FALSE(item);
    }
}

TEST_F(HudTest, Add_WithoutATemplateForTheKind_SpawnsNothing) {
    const char* cases[] = {"no entry", "entry without a template"};
    for (const char* c : cases) {
        SCOPED_TRACE(c);
        if (std::string(c) == "no entry") area->prefabInfos.clear();
        else area->prefabInfos = {{UIHudArea::Type::AddPoint, TemplateRef()}};
        EXPECT_EQ(Spawn(3), nullptr);
        EXPECT_EQ(area->GetTransform().ChildCount(), 0u);
    }
}

TEST_F(HudTest, FewerThanTwoSteps_TheFloaterEndsAtOnce) {
    Use("Hud Item One Step");
    Ref<UIHudItem> item = Spawn(3);
    ASSERT_TRUE(item);  // the destruction waits for the end of the call that asked for it
    EXPECT_EQ(RunningSequenceCount(*item), 0u);
    f.w.Step(kDt);
    EXPECT_FALSE(item);
}

} // namespace
