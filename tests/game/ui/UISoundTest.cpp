/*
 * Checks that pop tips and HUD floaters hand their sound to the audio manager when they start to
 * show. Each test builds its widgets in code inside the fixture's world, triggers one, and then
 * reads the descriptors held by the manager's units. The sound is loaded through that world's
 * resources, so the world member has to be declared, and thus built, before it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UIRect.h"
#include "game/audio/AudioManager.h"
#include "game/audio/AudioUnit.h"
#include "game/tween/TweenAlpha.h"
#include "game/tween/TweenPosition.h"
#include "game/tween/TweenScale.h"
#include "game/ui/UIHudItem.h"
#include "game/ui/UIPopTip.h"
#include "game/ui/UIPopTipItem.h"
#include "support/JsonWorld.h"

using namespace hs;
using namespace hs::test;

namespace {

// The shipped sound manager and sounds, with pop tips and floaters built in code.
class UISoundTest : public ::testing::Test {
protected:
    // The descriptors given to the voices the sound manager has handed out.
    std::vector<const AudioData*> Played() {
        std::vector<const AudioData*> r;
        for (const Ref<AudioUnit>& u : AudioManager::Instance(w.world()).audioUnits)
            if (u && u->GetAudioData()) r.push_back(u->GetAudioData());
        return r;
    }
    // Both widget kinds get this same set of parts. The tests call it before adding the widget
    // itself, so its siblings already exist by then.
    static void AddTweens(SceneObject& o) {
        o.AddComponent<UIRect>();
        o.AddComponent<CanvasGroup>();
        o.AddComponent<TweenAlpha>();
        o.AddComponent<TweenScale>();
        o.AddComponent<TweenPosition>();
    }

    JsonWorld w;
    AssetRef<AudioData> pop = w.GetResources().Load<AudioData>("assets/audio/pop.json");
};

TEST_F(UISoundTest, PopTip_PlaysTheItemsSoundEachTimeItIsTakenForATip) {
    ASSERT_TRUE(pop);
    SceneObject& area = w.Create("Area");
    area.AddComponent<UIRect>();
    UIPopTip& tip = area.AddComponent<UIPopTip>();
    tip.stepInfos = {{0, 1, {0, 0}, 0.1f}, {1, 1, {0, 10}, 0.1f}, {0, 1, {0, 20}, 0.1f}};
    SceneObject& o = w.Create("Item", &area);
    AddTweens(o);
    UIPopTipItem& item = o.AddComponent<UIPopTipItem>();
    item.audioIn = pop;
    // The pool is filled by hand, so the item whose sound is changed further down is the one the
    // tips take.
    tip.idleItems.emplace_back(&item);

    tip.AddPureText("a");
    w.Step(0.125f);
    EXPECT_EQ(Played(), (std::vector<const AudioData*>{pop.Get()}));
    w.Step(0.125f, 2);  // it times out and goes back to the pool
    // The second half relies on this item being free again, so the test stops here if it is still
    // out.
    ASSERT_EQ(tip.idleItems.size(), 1u);
    // Another sound on the pooled item tells its second play from the first.
    AssetRef<AudioData> click = w.GetResources().Load<AudioData>("assets/audio/click.json");
    ASSERT_TRUE(click);
    item.audioIn = click;
    tip.AddPureText("b");
    w.Step(0.125f);
    std::vector<const AudioData*> played = Played();
    // Searched for instead of compared as a whole list, since a voice may still hold the first
    // sound.
    EXPECT_NE(std::find(played.begin(), played.end(), click.Get()), played.end());
}

TEST_F(UISoundTest, HudFloater_PlaysItsSoundWhenItStartsAndSkipsAnUnsetOne) {
    ASSERT_TRUE(pop);
    SceneObject& a = w.Create("Floater A");
    AddTweens(a);
    UIHudItem& withSound = a.AddComponent<UIHudItem>();
    withSound.audio = pop;
    withSound.In();
    EXPECT_EQ(Played(), (std::vector<const AudioData*>{pop.Get()}));

    SceneObject& b = w.Create("Floater B");
    AddTweens(b);
    b.AddComponent<UIHudItem>().In();
    // The one entry is floater A's; B has no sound set and must add none.
    EXPECT_EQ(Played().size(), 1u);
}

} // namespace
