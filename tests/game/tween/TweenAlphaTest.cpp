/*
 * Tests the alpha fade: which components take the value, how it behaves with default fields, and
 * how its events chain. A canvas group on the object takes the alpha alone; without one, the image
 * and the sprite renderer both take it, and with no target the tween still keeps time. The last
 * two cases build their objects from JSON, one linking two tweens by an event and one that must
 * fail to load.
 */
#include <gtest/gtest.h>

#include "engine/render/SpriteRenderer.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "game/tween/TweenAlpha.h"
#include "support/JsonWorld.h"

using namespace hs;

namespace {

// Says which components one test object receives.
struct Targets {
    bool group, image, sprite;
};

TEST(TweenAlphaTest, ValueWrite_CanvasGroupTakesPrecedence_ImageAndSpriteBothTakeItWithout) {
    const Targets cases[] = {{true, true, false}, {false, true, true}, {true, false, true}};
    for (const Targets& c : cases) {
        test::TestWorld w;
        SceneObject& o = w.Create("Fade");
        auto* group = c.group ? &o.AddComponent<CanvasGroup>() : nullptr;
        auto* image = c.image ? &o.AddComponent<Image>() : nullptr;
        auto* sprite = c.sprite ? &o.AddComponent<SpriteRenderer>() : nullptr;
        // Three different colour channels, so the comparison below also proves that only alpha was
        // written.
        if (image) image->color = Color{0.2f, 0.4f, 0.6f, 1};
        auto& t = o.AddComponent<TweenAlpha>();
        // Writes straight to the targets; no frame is needed.
        t.SetValue(0.3f);
        if (group) {
            EXPECT_FLOAT_EQ(group->alpha, 0.3f);
        }
        if (image) {
            EXPECT_EQ(image->color, (Color{0.2f, 0.4f, 0.6f, group ? 1.0f : 0.3f}));
        }
        if (sprite) {
            EXPECT_FLOAT_EQ(sprite->color.a, group ? 1.0f : 0.3f);
        }
    }
}

TEST(TweenAlphaTest, Defaults_ShowAlphaOneFromTheFirstFrameAndFadeOutOverOneSecond) {
    test::TestWorld w;
    SceneObject& o = w.Create("Fade");
    auto& group = o.AddComponent<CanvasGroup>();
    // Neither the in nor the out value, so the 1 read after a frame must have come from the start
    // state.
    group.alpha = 0.5f;
    auto& t = o.AddComponent<TweenAlpha>();
    w.Step(0.25f);
    EXPECT_TRUE(t.State());
    EXPECT_FLOAT_EQ(group.alpha, 1);
    t.Switch();
    w.Step(0.5f / 2, 2);
    // Halfway through the second, OutCubic has covered 1 - 0.5^3 = 0.875 of the way, which leaves
    // an alpha of 0.125.
    EXPECT_NEAR(group.alpha, 1 - EaseValue(Ease::OutCubic, 0.5f), 1e-4f);
    w.Step(0.25f, 2);
    EXPECT_FLOAT_EQ(group.alpha, 0);
    t.Switch();
    // The state flips inside the call, before the fade has moved.
    EXPECT_TRUE(t.State());
}

TEST(TweenAlphaTest, WithoutAnyTarget_RunsAsATimerWithItsEvents) {
    test::TestWorld w;
    auto& t = w.Create("Timer").AddComponent<TweenAlpha>();
    t.triggerOutWhenInComplete = true;
    int in = 0, out = 0;
    t.onInComplete.AddListener([&] { ++in; });
    t.onOutComplete.AddListener([&] { ++out; });
    w.Step(0.25f);
    // Already in from the first frame, so only the forced call plays the in tween. Its end starts
    // the out tween, which needs four frames of its own; that is why out is still 0 at the first
    // check.
    t.ForceIn();
    w.Step(0.25f, 4);
    EXPECT_EQ(in, 1);
    EXPECT_EQ(out, 0);
    w.Step(0.25f, 4);
    EXPECT_EQ(out, 1);
}

TEST(TweenAlphaTest, TargetDestroyed_IsSkippedAndTheTweenStillCompletes) {
    test::TestWorld w;
    SceneObject& o = w.Create("Fade");
    auto& group = o.AddComponent<CanvasGroup>();
    auto& image = o.AddComponent<Image>();
    auto& t = o.AddComponent<TweenAlpha>();
    int out = 0;
    t.onOutComplete.AddListener([&] { ++out; });
    w.Step(0.25f);
    // Destroyed after the first frame has already written to it, so the tween must look for its
    // target again and not hold on to the group.
    w->DestroyImmediate(group);
    t.Out();
    w.Step(0.25f, 4);
    EXPECT_EQ(out, 1);
    EXPECT_FLOAT_EQ(image.color.a, 0);  // with the group gone the image is the target
}

TEST(TweenAlphaTest, SceneData_SetsFieldsAndWiresEventsToAnotherTween) {
    test::JsonWorld w;
    // A starts in at 0.8 and fades out in two frames. Its onOutComplete names object b by id and
    // calls ForceIn on that object's TweenAlpha, while B waits in the out state.
    ASSERT_TRUE(w.LoadText(R"({ "objects": [
        { "id": "a", "name": "A", "components": [
            { "type": "CanvasGroup" },
            { "type": "TweenAlpha", "valueIn": 0.8, "timeOut": 0.5, "easeOut": "Linear", "startState": true,
              "disactiveWhenOut": true,
              "onOutComplete": [ { "target": "#b/TweenAlpha", "call": "ForceIn" } ] } ] },
        { "id": "b", "name": "B", "components": [
            { "type": "CanvasGroup" },
            { "type": "TweenAlpha", "startState": false, "timeIn": 0.5, "easeIn": "Linear" } ] } ] })"))
        << ::testing::PrintToString(w.Problems());
    w.Step(0.25f);
    SceneObject& a = w.Get("A");
    SceneObject& b = w.Get("B");
    EXPECT_FLOAT_EQ(a.GetComponent<CanvasGroup>()->alpha, 0.8f);
    EXPECT_FLOAT_EQ(b.GetComponent<CanvasGroup>()->alpha, 0);
    a.GetComponent<TweenAlpha>()->Out();
    w.Step(0.25f, 2);
    // A has switched itself off in the same frame, and the event has still reached B.
    EXPECT_FALSE(a.ActiveSelf());
    EXPECT_TRUE(b.GetComponent<TweenAlpha>()->State());
    w.Step(0.25f);
    // One frame of B's 0.5 seconds, linear from 0 to 1, is half the way.
    EXPECT_NEAR(b.GetComponent<CanvasGroup>()->alpha, 0.5f, 1e-4f);
}

TEST(TweenAlphaTest, SceneData_UnknownEaseIsRefused) {
    test::JsonWorld w;
    // The misspelled name must fail the load and leave a problem entry; falling back to a default
    // ease would hide the mistake.
    EXPECT_FALSE(w.LoadText(R"({ "objects": [ { "name": "A", "components": [
        { "type": "TweenAlpha", "easeIn": "OutCubicc" } ] } ] })"));
    EXPECT_FALSE(w.Problems().empty());
}

} // namespace
