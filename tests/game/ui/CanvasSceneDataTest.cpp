/*
 * Loads canvases written as JSON text into a test world and checks that their components work from
 * that data alone. The tests that load successfully look objects up by path, such as Canvas/Menu,
 * and move time on by hand with Step. Calls bound in the data are set off either by invoking the
 * event that holds them, without waiting for its tween, or by activating the object. The last test
 * takes the opposite case, a scene that the loader turns down with a message.
 */
#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UIRect.h"
#include "game/tween/TweenAlpha.h"
#include "game/tween/TweenScale.h"
#include "game/ui/UIHealthBar.h"
#include "game/ui/UIHudArea.h"
#include "game/ui/UIHudItem.h"
#include "game/ui/UIHudReward.h"
#include "game/ui/UIOnEnable.h"
#include "game/ui/UIPage.h"
#include "game/ui/UIPopTip.h"
#include "game/ui/UIPopTipItem.h"
#include "UiFixture.h"

using namespace hs;
using namespace hs::test;

namespace {

// A canvas written as scene data, as a level would hold it: the camera registry, the canvas
// root with its menu page, a pop-tip queue fed by an editor-bound call and a HUD area.
const char* kCanvasScene = R"({ "objects": [
    { "id": "main", "name": "Main Camera", "components": [ { "type": "Camera" } ] },
    { "id": "shot", "name": "Shot", "components": [ { "type": "VirtualCamera" } ] },
    { "name": "Cameras", "components": [
        { "type": "CameraManager", "main": "#main/Camera", "curVCamName": "Start",
          "vcams": [ { "name": "Start", "cam": "#shot/VirtualCamera" } ] } ] },
    { "id": "canvas", "name": "Canvas", "components": [
        { "type": "UIRect", "sizeDelta": [800, 600] },
        { "type": "UIGame", "pageMenu": "#menu/UIPage", "popTipGeneral": "#tip/UIPopTip", "areaHud": "#hud/UIHudArea",
          "adapterOffesetCommon": [0, 0], "adapterOffesetNotch": [0, -40] } ],
      "children": [
        { "id": "menu", "name": "Menu", "components": [ { "type": "UIPage" } ] },
        { "id": "tip", "name": "Pop Tips", "components": [
            { "type": "UIRect" },
            { "type": "UIPopTip", "addTime": 0.25, "stayTime": 2, "timeStep": 0.25, "popTipItemPrefab": "PopTip Item",
              "stepInfos": [ { "alpha": 0, "scale": 0.5, "offset": [0, -50], "stayTime": 3 },
                             { "alpha": 1, "scale": 1, "offset": [0, 0], "stayTime": 3 },
                             { "alpha": 0, "scale": 0.5, "offset": [0, 80], "stayTime": 3 } ] } ] },
        { "id": "hud", "name": "Hud", "components": [
            { "type": "UIRect" },
            { "type": "UIHudArea", "prefabInfos": [ { "type": "AddPoint", "prefab": "Hud Item" } ] } ] } ] },
    { "name": "Announce", "components": [
        { "type": "TweenAlpha", "onInComplete": [ { "target": "#tip/UIPopTip", "call": "AddPureText", "arg": "LEVEL 1 STARTS" } ] } ] }
] })";

TEST(CanvasSceneData, ALevelCanvas_LoadsAndWorksFromItsData) {
    JsonWorld w(UiDataDir());
    // The load is asserted, not just expected, because the lookups below dereference what they
    // find. The message takes the first problem only when there is one, since indexing an empty
    // list would be out of bounds.
    ASSERT_TRUE(w.LoadText(kCanvasScene)) << (w.Problems().empty() ? "" : w.Problems()[0]);
    bool menuOpened = false;
    // The listener has to be in place before the first Step: the canvas root opens its menu page
    // at the start of play, and a listener added later would miss the event.
    w.Get("Canvas/Menu").GetComponent<UIPage>()->onIn.AddListener([&] { menuOpened = true; });
    w.Step(0.125f, 2);
    EXPECT_TRUE(menuOpened);
    ASSERT_NE(UIGame::instance.Get(), nullptr);
    EXPECT_EQ(UIGame::instance->popTipGeneral.Get(), w.Get("Canvas/Pop Tips").GetComponent<UIPopTip>());

    // Invoking the event by hand runs the bound AddPureText with its constant argument, so the
    // binding is tested apart from the tween's own timing.
    w.Get("Announce").GetComponent<TweenAlpha>()->onInComplete.Invoke();
    // Two frames of 0.125 s make up the 0.25 s of addTime and stay far below the stay times of 2
    // and 3 s, so the tip is still among the active items when they are counted.
    w.Step(0.125f, 2);
    UIPopTip& tip = *w.Get("Canvas/Pop Tips").GetComponent<UIPopTip>();
    ASSERT_EQ(tip.activeItems.size(), 1u);
    EXPECT_EQ(tip.activeItems.front()->text->Text(), "LEVEL 1 STARTS");

    UIHudArea& hud = *UIGame::instance->areaHud;
    // The kind selects the entry of prefabInfos to build from. The HUD object has no children in
    // the data, so the one child found afterwards must be the floater made by this call.
    hud.Add(10, Vec2{0, 0}, UIHudArea::Type::AddPoint);
    ASSERT_EQ(hud.GetTransform().ChildCount(), 1u);
    UIHudItem* item = hud.GetTransform().Child(0)->Owner().GetComponent<UIHudItem>();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetComponent<TextLabel>()->Text(), "+ 10");
}

// A reward over a character of a 3D scene floats where the camera shows the character, wherever
// it stands in depth; with no target it shows nothing.
TEST(CanvasSceneData, AReward_FloatsOverItsTargetAsTheCameraShowsIt) {
    JsonWorld w(UiDataDir());
    ASSERT_TRUE(w.LoadText(R"({ "objects": [
        { "id": "main", "name": "Main Camera", "position": [0, 0, -10], "components": [ { "type": "Camera" } ] },
        { "name": "Cameras", "components": [ { "type": "CameraManager", "main": "#main/Camera" } ] },
        { "id": "runner", "name": "Runner", "position": [2, 1, 14] },
        { "name": "Canvas", "components": [
            { "type": "UIRect", "sizeDelta": [800, 600] }, { "type": "UIGame", "areaHud": "#hud/UIHudArea" } ],
          "children": [ { "id": "hud", "name": "Hud", "components": [
              { "type": "UIRect" }, { "type": "UIHudArea", "prefabInfos": [ { "type": "AddPoint", "prefab": "Hud Item" } ] } ] } ] },
        { "name": "Reward", "components": [ { "type": "UIHudReward", "value": 25, "target": "#runner", "sceneOffset": [0, 1, 0] } ] },
        { "name": "Nothing", "components": [ { "type": "UIHudReward" } ] } ] })"))
        << (w.Problems().empty() ? "" : w.Problems()[0]);
    w.Step();
    Transform& area = w.Get("Canvas/Hud").GetTransform();
    // The reward without a target goes first, while the area is still empty. In the other order
    // its zero could not be told apart from the floater of the second reward.
    w.Get("Nothing").GetComponent<UIHudReward>()->Show();
    EXPECT_EQ(area.ChildCount(), 0u);
    w.Get("Reward").GetComponent<UIHudReward>()->Show();
    ASSERT_EQ(area.ChildCount(), 1u);
    SceneObject& floater = area.Child(0)->Owner();
    EXPECT_EQ(floater.GetComponent<TextLabel>()->Text(), "+ 25");
    Vec2 at = floater.GetComponent<UIRect>()->AnchoredPosition();
    // The expected place is the runner's position plus sceneOffset: (2, 1, 14) + (0, 1, 0) = (2,
    // 2, 14).
    Vec2 over = UIGame::instance->WorldToCanvas({2, 2, 14});
    EXPECT_NEAR(at.x, over.x, 1e-3f);
    EXPECT_NEAR(at.y, over.y, 1e-3f);
    // Guards against dropping the depth. The camera stands at z -10, so the runner is 24 units
    // away, while a point at z 0 is only 10 away and appears 2.4 times as far from the centre. The
    // two positions must therefore differ clearly, here by more than 10 canvas units.
    EXPECT_GT(std::abs(at.x - UIGame::instance->WorldToCanvas({2, 2, 0}).x), 10) << "placed as if the runner stood at z 0";
}

// The small widgets as a level would hold them: an anchor over a target, and a health bar and
// a life counter driven by editor-bound calls with constant arguments.
const char* kWidgetScene = R"({ "objects": [
    { "id": "main", "name": "Main Camera", "position": [0, 0, -10], "components": [ { "type": "Camera" } ] },
    { "name": "Cameras", "components": [ { "type": "CameraManager", "main": "#main/Camera" } ] },
    { "id": "target", "name": "Target", "position": [0, 0, 0] },
    { "name": "Canvas", "components": [ { "type": "UIRect", "sizeDelta": [800, 600] }, { "type": "UIGame" } ],
      "children": [
        { "name": "Marker", "components": [
            { "type": "UIRect" },
            { "type": "UISceneAnchor", "target": "#target", "sceneOffset": [0, 0, 0], "uiOffset": [12, -3] } ] },
        { "id": "health", "name": "Health", "components": [ { "type": "UIRect" }, { "type": "Slider" }, { "type": "UIHealthBar" } ] },
        { "id": "lives", "name": "Lives", "components": [
            { "type": "TextLabel" },
            { "type": "UILifeCounter", "text": "#lives/TextLabel", "icon": "#icon/TweenScale" } ],
          "children": [ { "id": "icon", "name": "Icon", "components": [ { "type": "TweenScale", "valueOut": [0.5, 0.5, 0.5] } ] } ] } ] },
    { "name": "Hit", "components": [ { "type": "TweenAlpha", "onInComplete": [
        { "target": "#health/UIHealthBar", "call": "SetValue", "arg": 0.25 },
        { "target": "#lives/UILifeCounter", "call": "SetCount", "arg": 2 } ] } ] }
] })";

TEST(CanvasSceneData, SmallWidgets_LoadAndWorkFromTheirData) {
    JsonWorld w(UiDataDir());
    ASSERT_TRUE(w.LoadText(kWidgetScene)) << (w.Problems().empty() ? "" : w.Problems()[0]);
    w.Step(0.125f);
    // The target lies on the camera's axis and projects to the canvas centre, which is (0, 0) in
    // canvas units. With no scene offset, only uiOffset remains: (12, -3).
    EXPECT_NEAR(w.Get("Canvas/Marker").GetComponent<UIRect>()->anchoredPosition.x, 12, 1e-3f);
    EXPECT_NEAR(w.Get("Canvas/Marker").GetComponent<UIRect>()->anchoredPosition.y, -3, 1e-3f);

    // One event carries two calls on different components, one with a fractional argument and one
    // with a whole number. The results are read without another Step, so both calls must take
    // effect at once.
    w.Get("Hit").GetComponent<TweenAlpha>()->onInComplete.Invoke();
    EXPECT_FLOAT_EQ(w.Get("Canvas/Health").GetComponent<UIHealthBar>()->Value(), 0.25f);
    // The bar passes its value on to the slider on the same object, so both have to read 0.25.
    EXPECT_FLOAT_EQ(w.Get("Canvas/Health").GetComponent<Slider>()->Value(), 0.25f);
    EXPECT_EQ(w.Get("Canvas/Lives").GetComponent<TextLabel>()->Text(), "2");
}

// A block that code shows and hides directly, never through a page: each activation plays its
// entrance, a fade with a pop of its child, and the fade chains into a timed exit. The first
// activation also creates the tweens it plays.
const char* kShownBlockScene = R"({ "objects": [
    { "id": "block", "name": "Block", "active": false, "components": [
        { "type": "CanvasGroup" },
        { "type": "UIOnEnable", "onEnable": [ { "target": "#block/TweenAlpha", "call": "ForceIn" },
                                              { "target": "#title/TweenScale", "call": "ForceIn" } ] },
        { "type": "TweenAlpha", "timeIn": 0.25, "timeOut": 0.25, "easeIn": "Linear", "easeOut": "Linear",
          "startState": false, "delayOut": 0.5, "triggerOutWhenInComplete": true } ],
      "children": [ { "id": "title", "name": "Title", "components": [
          { "type": "TweenScale", "valueIn": [1, 1, 1], "valueOut": [0, 0, 1], "timeIn": 0.25, "easeIn": "Linear" } ] } ] }
] })";

TEST(CanvasSceneData, UIOnEnable_PlaysTheEntranceAtEveryActivation) {
    JsonWorld w(UiDataDir());
    ASSERT_TRUE(w.LoadText(kShownBlockScene)) << (w.Problems().empty() ? "" : w.Problems()[0]);
    SceneObject& block = w.Get("Block");
    w.Step(0.125f);
    // The second round shows that the entrance replays. Nothing tweens the title back out, so it
    // still has scale 1 from the first round, and the zero expected right after activation can
    // only come from a rewind.
    for (int shown = 1; shown <= 2; ++shown) {
        SCOPED_TRACE("activation " + std::to_string(shown));
        block.SetActive(true);
        const CanvasGroup& group = *block.GetComponent<CanvasGroup>();
        Transform& title = w.Get("Block/Title").GetTransform();
        TweenScale& pop = *title.Owner().GetComponent<TweenScale>();
        // Read before any frame has run: ForceIn puts both tweens at their out values within the
        // activation itself, so the block never shows a stale frame.
        EXPECT_FLOAT_EQ(group.alpha, 0);
        EXPECT_FLOAT_EQ(title.LocalScale().x, 0);
        // Half of the 0.25 s entrance; with linear easing both values stand at 0.5.
        w.Step(0.125f);
        EXPECT_NEAR(group.alpha, 0.5f, 1e-4f);
        EXPECT_NEAR(title.LocalScale().x, 0.5f, 1e-4f);
        // The entrance ends with the first of these frames, at 0.25 s. The second falls inside the
        // 0.5 s delay before the exit, so the alpha still reads 1.
        w.Step(0.125f, 2);
        EXPECT_FLOAT_EQ(group.alpha, 1);
        EXPECT_FLOAT_EQ(title.LocalScale().x, 1);
        EXPECT_TRUE(pop.State());
        // The exit needs 0.5 s of delay and 0.25 s of fade, 0.75 s from the end of the entrance.
        // One frame of that has already passed, and six more bring it to 0.875 s, which leaves one
        // frame to spare.
        w.Step(0.125f, 6);
        EXPECT_FLOAT_EQ(group.alpha, 0) << "the exit did not follow";
        // Without this the next SetActive(true) would change nothing and onEnable would not run
        // again.
        block.SetActive(false);
    }
}

TEST(CanvasSceneData, AMisspeltFloaterKind_IsRefusedNamingTheField) {
    JsonWorld w(UiDataDir());
    // The kind AddPoints differs by one letter from the valid AddPoint. The load has to fail as a
    // whole, not fall back to some default kind.
    EXPECT_FALSE(w.LoadText(R"({ "objects": [ { "name": "Hud", "components": [
        { "type": "UIHudArea", "prefabInfos": [ { "type": "AddPoints", "prefab": "Hud Item" } ] } ] } ] })"));
    ASSERT_FALSE(w.Problems().empty());
    // The problem gives the path to the value: the field, the index of the entry in its array,
    // then the key inside that entry.
    EXPECT_NE(w.Problems()[0].find("prefabInfos/0/type"), std::string::npos) << w.Problems()[0];
}

} // namespace
