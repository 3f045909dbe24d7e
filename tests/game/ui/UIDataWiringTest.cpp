/*
 * Loads a canvas, a page and a button from JSON and checks that the data alone joins them: a tap
 * on the button raises PointerClick, whose entry calls In on the page. Scene puts a key name into
 * the shared text, so one test loads a valid key and the other a name the loader must refuse.
 */
#include <gtest/gtest.h>

#include "engine/services/Haptics.h"
#include "engine/ui/UIEventSystem.h"
#include "game/ui/UIButton.h"
#include "game/ui/UIPage.h"
#include "support/JsonWorld.h"

using namespace hs;

namespace {

// A button whose click opens a page, both written as scene data.
const char* kScene = R"({ "objects": [
  { "id": "canvas", "name": "Canvas", "components": [ { "type": "Canvas" }, { "type": "UIRect" } ],
    "children": [
      { "id": "page", "name": "Page", "active": false, "components": [
          { "type": "UIRect" },
          { "type": "UIPage", "activeWhenIn": true, "delayIn": 0.25, "audioIn": "assets/audio/jingle.json" } ] },
      { "name": "Button", "components": [
          { "type": "UIRect", "sizeDelta": [400, 200] }, { "type": "Image" },
          { "type": "UIButton", "audioClick": "assets/audio/click.json", "hapticType": "Success", "altKey": "%KEY%",
            "PointerClick": [ { "target": "#page/UIPage", "call": "In" } ] } ] } ] } ] })";

std::string Scene(const std::string& key) {
    std::string s = kScene;
    // The 5 is the length of "%KEY%". The placeholder must stay in the text, since replace throws
    // when find returns npos.
    s.replace(s.find("%KEY%"), 5, key);
    return s;
}

TEST(UIDataWiring, ButtonClickBoundToAPage_OpensIt) {
    test::JsonWorld w;
    ASSERT_TRUE(w.LoadText(Scene("Return"))) << (w.Problems().empty() ? "" : w.Problems()[0]);
    auto* button = w.Get("Canvas/Button").GetComponent<UIButton>();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->altKey, Key::Return);
    EXPECT_TRUE(button->audioClick);
    auto& events = w->System<UIEventSystem>();
    events.UpdateLayout();
    events.Feed({PointerEvent::Kind::Down, {270, 480}, 0});
    events.Feed({PointerEvent::Kind::Up, {270, 480}, 0});
    ASSERT_EQ(Haptics::Of(w.world()).Requests().size(), 1u);
    EXPECT_EQ(Haptics::Of(w.world()).Requests()[0].type, HapticTypes::Success);
    UIPage* page = w.Get("Canvas/Page").GetComponent<UIPage>();
    // The page begins inactive in the data and is active as soon as the click is handled, before
    // its delay has run.
    EXPECT_TRUE(page->Owner().ActiveSelf());
    // Two frames of 0.125 s add up to exactly the 0.25 s of delayIn, with no rounding to fall
    // short.
    w.Step(0.125f, 2);
    EXPECT_TRUE(page->State());
}

TEST(UIDataWiring, UnknownKeyName_IsRefusedNamingTheField) {
    test::JsonWorld w;
    EXPECT_FALSE(w.LoadText(Scene("Spacebar")));
    ASSERT_FALSE(w.Problems().empty());
    // The first problem must give both the field and the rejected value, so a data author can find
    // the entry.
    EXPECT_NE(w.Problems()[0].find("altKey"), std::string::npos) << w.Problems()[0];
    EXPECT_NE(w.Problems()[0].find("Spacebar"), std::string::npos) << w.Problems()[0];
}

} // namespace
