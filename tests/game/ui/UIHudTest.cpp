#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UIRect.h"
#include "game/ui/UIHudArea.h"
#include "game/ui/UIHudItem.h"
#include "support/CountingAllocatorDefinitions.h"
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
    // Off screen and back with the area: inactive and no longer its child.
    bool BackInArea(const Ref<UIHudItem>& i) const {
        return i && !i->Owner().ActiveSelf() && i->GetTransform().Parent() == nullptr && area->IdleCount() > 0;
    }
    // Played out: destroyed, or back with an area that recycles its floaters.
    bool Ended(const Ref<UIHudItem>& i) const { return area->enableRecycle ? BackInArea(i) : !i; }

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
    EXPECT_FALSE(Ended(item));
    EXPECT_FLOAT_EQ(Alpha(*item), 0.0f);  // at C: the last transition is over, the floater stays
    f.w.Step(kDt);  // 0.75 s: the sum of A's and B's times; C's 9 s plays no part
    EXPECT_TRUE(Ended(item));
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
        EXPECT_FALSE(Ended(item));
        f.w.Step(kDt);
        EXPECT_TRUE(Ended(item));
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

// What a floater shows frame by frame, from where it was placed.
struct Track {
    std::vector<float> alpha, scale;
    std::vector<Vec2> offset;
};

TEST_F(HudTest, AFloaterThatHasPlayed_IsShownAgain_JustAsANewOneWouldBe) {
    area->enableRecycle = true;
    auto play = [&](int value, float vx, float vy, Vec2 at, Track& t) {
        Ref<UIHudItem> item = Spawn(value, vx, vy);
        for (int frame = 0; frame < 8 && item->Owner().ActiveSelf(); ++frame) {
            t.alpha.push_back(Alpha(*item));
            t.scale.push_back(Scale(*item));
            t.offset.push_back(Pos(*item) - at);
            f.w.Step(kDt);
        }
        return item;
    };
    Track first, again;
    Ref<UIHudItem> built = play(5, 1, 1, {UiFixture::kW / 2, UiFixture::kH / 2}, first);
    ASSERT_TRUE(BackInArea(built));
    size_t objects = f.w->Objects().size();
    // Elsewhere on the canvas: the steps are offsets from the new place, not the old one.
    Ref<UIHudItem> shown = Spawn(8);
    EXPECT_EQ(shown.Get(), built.Get());
    EXPECT_EQ(shown->GetTransform().Parent(), &area->GetTransform());
    EXPECT_EQ(shown->GetComponent<TextLabel>()->Text(), "+ 8");
    f.w.Step(kDt);  // let it end; then play it once more, recorded
    f.w.Step(kDt, 6);
    play(8, 0.5f, 0.5f, {0, 0}, again);
    EXPECT_EQ(f.w->Objects().size(), objects) << "a floater was built or destroyed";
    ASSERT_EQ(again.alpha.size(), first.alpha.size());
    for (size_t i = 0; i < first.alpha.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        EXPECT_FLOAT_EQ(again.alpha[i], first.alpha[i]);
        EXPECT_FLOAT_EQ(again.scale[i], first.scale[i]);
        ExpectVec2(again.offset[i], first.offset[i]);
    }
}

TEST_F(HudTest, FloatersOnScreenTogether_AreEachTheirOwn_AndTheNewestIsDrawnOnTop) {
    area->enableRecycle = true;
    Ref<UIHudItem> a = Spawn(1);
    f.w.Step(kDt);
    Ref<UIHudItem> b = Spawn(2);
    ASSERT_NE(a.Get(), b.Get());
    f.w.Step(kDt, 6);
    ASSERT_TRUE(BackInArea(a) && BackInArea(b));
    EXPECT_EQ(area->IdleCount(), 2u);
    // Shown again in the other order: each goes over the ones already showing.
    Ref<UIHudItem> c = Spawn(3);
    Ref<UIHudItem> d = Spawn(4);
    Transform& t = area->GetTransform();
    ASSERT_EQ(t.ChildCount(), 2u);
    EXPECT_EQ(t.Child(0), &c->GetTransform());
    EXPECT_EQ(t.Child(1), &d->GetTransform());
    EXPECT_TRUE((c.Get() == a.Get() && d.Get() == b.Get()) || (c.Get() == b.Get() && d.Get() == a.Get()));
    EXPECT_EQ(area->IdleCount(), 0u);
    // A third at once is built: more are on screen than ever before.
    Ref<UIHudItem> e = Spawn(5);
    EXPECT_TRUE(e.Get() != a.Get() && e.Get() != b.Get());
    EXPECT_EQ(t.ChildCount(), 3u);
}

// An area from data, on a canvas with a camera; `fields` are the area's own beyond its table.
std::unique_ptr<test::JsonWorld> AreaWorld(const std::string& fields) {
    auto w = std::make_unique<test::JsonWorld>(UiDataDir());
    EXPECT_TRUE(w->LoadText(R"({ "objects": [
        { "id": "main", "name": "Main Camera", "components": [ { "type": "Camera" } ] },
        { "name": "Cameras", "components": [ { "type": "CameraManager", "main": "#main/Camera" } ] },
        { "name": "Canvas", "components": [ { "type": "UIRect", "sizeDelta": [800, 600] }, { "type": "UIGame", "areaHud": "#hud/UIHudArea" } ],
          "children": [ { "id": "hud", "name": "Hud", "components": [
              { "type": "UIRect" }, { "type": "UIHudArea", "prefabInfos": [ { "type": "AddPoint", "prefab": "Hud Item" } ])" +
                            fields + R"( } ] } ] } ] })"))
        << (w->Problems().empty() ? "" : w->Problems()[0]);
    return w;
}

size_t FloatersIn(test::JsonWorld& w) {
    size_t n = 0;
    for (const auto& o : w->Objects()) n += o->Name() == "Hud Item" ? 1 : 0;
    return n;
}

// An area whose data asks for nothing more: nothing is built with it, each floater is built by
// its Add, destroys its scene object when it has played, and the area keeps no list of them.
TEST(HudArea, AnAreaThatAsksForNothingMore_BuildsEachFloaterWhenShown_AndEachDestroysItself) {
    auto w = AreaWorld("");
    UIHudArea& area = *(*w).Get("Canvas/Hud").GetComponent<UIHudArea>();
    EXPECT_EQ(FloatersIn(*w), 0u);
    for (int round = 0; round < 2; ++round) {
        area.AddAt(1, Vec2{10, 20}, UIHudArea::Type::AddPoint);
        area.AddAt(2, Vec2{30, 20}, UIHudArea::Type::AddPoint);
        EXPECT_EQ(FloatersIn(*w), 2u);
        ASSERT_EQ(area.GetTransform().ChildCount(), 2u);
        Ref<SceneObject> first(area.GetTransform().Child(0)->Owner());
        w->Step(0.125f, 7);
        EXPECT_FALSE(first);
        EXPECT_EQ(FloatersIn(*w), 0u);
        EXPECT_EQ(area.IdleCount(), 0u);
    }
}

// A level's area asks for its floaters to be built with it and recycled: they are built with
// it, not when the first stage pays out, and showing one builds nothing.
TEST(HudArea, ALevelsArea_BuildsItsFloatersWithIt_AndShowingOneBuildsNothing) {
    auto made = AreaWorld(R"(, "prebuiltFloaters": 3, "enableRecycle": true)");
    test::JsonWorld& w = *made;
    UIHudArea& area = *w.Get("Canvas/Hud").GetComponent<UIHudArea>();
    EXPECT_EQ(area.IdleCount(), 3u);
    EXPECT_EQ(area.GetTransform().ChildCount(), 0u);
    w.Step(0.125f, 2);

    auto showAndPlayOut = [&](int value) {
        area.AddAt(value, Vec2{10, 20}, UIHudArea::Type::AddPoint);
        w.Step(0.125f, 7);
    };
    showAndPlayOut(1);  // warm: the floater's components start on their first frame live
    size_t objects = w->Objects().size();
    size_t before = test::AllocationCount();
    showAndPlayOut(2);
    size_t allocations = test::AllocationCount() - before;
    EXPECT_EQ(w->Objects().size(), objects);
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(area.IdleCount(), 3u);

    // The idle ones belong to no parent: they go with the area.
    std::vector<Ref<SceneObject>> idle;
    for (const auto& o : w->Objects())
        if (o->Name() == "Hud Item") idle.emplace_back(*o);
    ASSERT_EQ(idle.size(), 3u);
    w->Destroy(area.Owner());
    w.Step(0.125f);
    for (const Ref<SceneObject>& o : idle) EXPECT_FALSE(o);
}

// Built ahead but not recycled: each prebuilt floater is shown once, then goes as any floater.
TEST(HudArea, PrebuiltWithoutRecycling_EachIsShownOnceAndThenDestroyed) {
    auto w = AreaWorld(R"(, "prebuiltFloaters": 2)");
    UIHudArea& area = *(*w).Get("Canvas/Hud").GetComponent<UIHudArea>();
    EXPECT_EQ(FloatersIn(*w), 2u);
    area.AddAt(1, Vec2{10, 20}, UIHudArea::Type::AddPoint);
    EXPECT_EQ(area.IdleCount(), 1u);
    EXPECT_EQ(FloatersIn(*w), 2u);  // the shown one was built ahead
    w->Step(0.125f, 7);
    EXPECT_EQ(FloatersIn(*w), 1u);
    EXPECT_EQ(area.IdleCount(), 1u);
}

TEST_F(HudTest, FewerThanTwoSteps_TheFloaterEndsAtOnce) {
    Use("Hud Item One Step");
    // Its destruction is asked for inside the call that showed it, and done with that frame.
    Ref<UIHudItem> item = Spawn(3);
    ASSERT_TRUE(item);
    f.w.Step(kDt);
    EXPECT_FALSE(item);
    EXPECT_EQ(area->IdleCount(), 0u);
    // Recycled, it is back with the area before the call returns.
    area->enableRecycle = true;
    EXPECT_EQ(Spawn(3), nullptr);
    EXPECT_EQ(area->IdleCount(), 1u);
}

} // namespace
