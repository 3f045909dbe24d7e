/*
 * Drives a UIPage through opening and closing in a stepped test world and checks when its state,
 * events, sounds and active flag change. The fixture gives the page one sound per direction and
 * counts its onIn and onOut calls, so a test calls In, Out or SetState, advances whole frames,
 * then reads the counters, the state and the voices held by the audio manager. Delays run on
 * scaled world time, so nothing completes until frames are stepped. The start-up test builds a
 * world of its own because it must configure the page before the object becomes active.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/SceneObject.h"
#include "engine/data/Resources.h"
#include "game/audio/AudioData.h"
#include "game/audio/AudioManager.h"
#include "game/audio/AudioUnit.h"
#include "game/ui/UIPage.h"
#include "support/TestWorld.h"

using namespace hs;

namespace {

// Frames of an eighth of a second: every delay below is a whole number of them, exactly.
constexpr float kDt = 0.125f;

std::shared_ptr<AudioData> Sound(const char* name) {
    auto d = std::make_shared<AudioData>();
    // 4000 samples on one channel at 1000 per second last 4 s, or 32 frames, longer than the tests
    // that count voices run.
    d->clips = {AssetRef<AudioClip>(AudioClip::FromSamples(name, std::vector<int16_t>(4000, 6000), 1, 1000))};
    return d;
}

// A page with counters on its events and a sound per direction.
class UIPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        page = &w.Create("Page").AddComponent<UIPage>();
        page->audioIn = AssetRef<AudioData>(soundIn);
        page->audioOut = AssetRef<AudioData>(soundOut);
        page->onIn.AddListener([this] { ++ins; });
        page->onOut.AddListener([this] { ++outs; });
    }
    // How many voices were given the descriptor (each play takes a voice of its own while the
    // four-second clip lasts).
    int Plays(const std::shared_ptr<AudioData>& d) {
        int n = 0;
        // An empty slot adds 0 and a voice holding this descriptor adds 1. The comparison is by
        // address, so the two sounds stay distinct although their samples are equal.
        for (auto& u : AudioManager::Instance(w.world()).audioUnits) n += u && u->GetAudioData() == d.get();
        return n;
    }
    void Frames(int n) { w.Step(kDt, n); }

    test::TestWorld w{WorldSettings{.dataDir = HS_TEST_DATA_DIR}};
    UIPage* page = nullptr;
    std::shared_ptr<AudioData> soundIn = Sound("in"), soundOut = Sound("out");
    int ins = 0, outs = 0;
};

TEST_F(UIPageTest, InWithZeroDelay_CompletesOnALaterFrame) {
    page->In();
    EXPECT_FALSE(page->State());
    EXPECT_EQ(ins, 0);
    EXPECT_EQ(Plays(soundIn), 0);
    Frames(1);
    EXPECT_TRUE(page->State());
    EXPECT_EQ(ins, 1);
    EXPECT_EQ(Plays(soundIn), 1);
    EXPECT_EQ(Plays(soundOut), 0);
}

TEST_F(UIPageTest, InAndOut_CompleteAfterTheirOwnDelays) {
    page->delayIn = 0.5f;
    page->delayOut = 0.25f;
    page->In();
    // The delay of 0.5 s is four frames: after three, 0.375 s have passed and the page is still
    // closed.
    Frames(3);
    EXPECT_FALSE(page->State());
    EXPECT_EQ(ins, 0);
    Frames(1);
    EXPECT_TRUE(page->State());
    EXPECT_EQ(ins, 1);
    page->Out();
    Frames(1);
    EXPECT_TRUE(page->State());
    EXPECT_EQ(outs, 0);
    Frames(1);
    EXPECT_FALSE(page->State());
    EXPECT_EQ(outs, 1);
    EXPECT_EQ(Plays(soundOut), 1);
    EXPECT_TRUE(page->Owner().ActiveSelf());  // no disactiveWhenOut
}

TEST_F(UIPageTest, OutBeforeTheOpeningEnds_AbandonsIt) {
    page->delayIn = 0.5f;
    page->delayOut = 0.375f;
    page->In();
    Frames(2);
    page->Out();
    bool everOpen = false;
    int framesToOut = 0;
    // The cap of 40 frames ends the loop if onOut never fires, so the test fails instead of
    // hanging.
    while (outs == 0 && framesToOut < 40) {
        Frames(1);
        ++framesToOut;
        everOpen |= page->State();
    }
    // The abandoned opening had 0.25 s left when Out was called; another full second shows that it
    // does not fire late.
    Frames(8);
    EXPECT_EQ(ins, 0);
    EXPECT_EQ(Plays(soundIn), 0);
    EXPECT_FALSE(everOpen);
    EXPECT_EQ(outs, 1);
    EXPECT_EQ(framesToOut, 3);  // delayOut from the Out call
}

TEST_F(UIPageTest, DisactiveWhenOut_DeactivatesLaterUnlessOpenedAgain) {
    page->disactiveWhenOut = true;
    page->delayDisactive = 0.5f;
    page->In();
    Frames(1);
    page->Out();
    Frames(1);
    EXPECT_FALSE(page->State());
    EXPECT_EQ(outs, 1);
    // The 0.5 s count from the completed Out, not from the call: the object is still active after
    // three more frames and inactive after the fourth.
    Frames(3);
    EXPECT_TRUE(page->Owner().ActiveSelf());
    Frames(1);
    EXPECT_FALSE(page->Owner().ActiveSelf());

    // Again, but opened while the deactivation is pending: the object stays active.
    page->Owner().SetActive(true);
    page->Out();
    // The first frame completes the Out and the second uses 0.125 s of the 0.5 s, so In arrives
    // with the deactivation still pending. The 16 frames below run well past its due time.
    Frames(2);
    page->In();
    Frames(16);
    EXPECT_TRUE(page->Owner().ActiveSelf());
    EXPECT_TRUE(page->State());
}

TEST_F(UIPageTest, WritingState_StoresAtOnceAndRunsInOrOutEvenWhenUnchanged) {
    page->delayIn = 0.25f;
    page->delayOut = 0.25f;
    page->SetState(true);
    EXPECT_TRUE(page->State());
    Frames(2);
    EXPECT_EQ(ins, 1);

    page->SetState(true);  // already open: opens again
    Frames(1);
    EXPECT_EQ(ins, 1);
    Frames(1);
    EXPECT_EQ(ins, 2);
    // The first clip is still playing, so the second opening took another voice and both count.
    EXPECT_EQ(Plays(soundIn), 2);

    page->SetState(false);
    EXPECT_FALSE(page->State());  // before delayOut
    Frames(2);
    EXPECT_EQ(outs, 1);

    page->In();
    Frames(2);
    page->Out();  // a direct Out leaves the state open until the delay ends
    Frames(1);
    EXPECT_TRUE(page->State());
    Frames(1);
    EXPECT_FALSE(page->State());
}

TEST_F(UIPageTest, InactivePage_OpensOnlyWithActiveWhenIn_AndIsLeftAloneWithoutAWord) {
    page->Owner().SetActive(false);
    LogCapture log;
    page->In();
    Frames(4);
    EXPECT_FALSE(page->Owner().ActiveSelf());
    EXPECT_EQ(ins, 0);

    page->activeWhenIn = true;
    page->Out();  // Out never activates, whatever activeWhenIn says
    Frames(4);
    EXPECT_FALSE(page->Owner().ActiveSelf());
    EXPECT_EQ(outs, 0);
    // The streamed front() is evaluated only when the check fails, so it is not called on an empty
    // list.
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();  // the expected case, not a fault

    page->In();
    // Activation happens inside the In call, while the state and onIn wait for the next frame.
    EXPECT_TRUE(page->Owner().ActiveSelf());
    Frames(1);
    EXPECT_TRUE(page->State());
    EXPECT_EQ(ins, 1);
}

TEST_F(UIPageTest, DeactivatingThePage_AbandonsWhatIsPending) {
    page->delayIn = 0.25f;
    page->In();
    page->Owner().SetActive(false);
    // No frame runs between the two calls, so it is the deactivation itself that drops the pending
    // opening, and reactivating does not resume it.
    page->Owner().SetActive(true);
    Frames(8);
    EXPECT_EQ(ins, 0);
    EXPECT_FALSE(page->State());
}

TEST_F(UIPageTest, TimeScaleZero_HoldsTheDelays) {
    page->delayIn = 0.25f;
    page->In();
    w->SetTimeScale(0);
    // At normal scale 20 frames would be 2.5 s, ten times the delay. Afterwards the full two
    // frames are still needed.
    Frames(20);
    EXPECT_EQ(ins, 0);
    w->SetTimeScale(1);
    Frames(2);
    EXPECT_EQ(ins, 1);
}

TEST(UIPageStartTest, TriggerInOnStart_InvokesOnInOnlyBeforeTheFirstFrame) {
    test::TestWorld w;
    SceneObject& o = w.Create("Page");
    // Keeping the object inactive lets the fields and the listener be set before the page can
    // start.
    o.SetActive(false);
    auto& page = o.AddComponent<UIPage>();
    page.triggerInOnStart = true;
    // The five frames stepped here total 0.625 s, so a call to onIn cannot come from an opening
    // that waited 5 s.
    page.delayIn = 5;
    int ins = 0;
    page.onIn.AddListener([&] { ++ins; });
    o.SetActive(true);
    EXPECT_EQ(ins, 0);
    w.Step(kDt);
    EXPECT_EQ(ins, 1);  // no delay
    EXPECT_FALSE(page.State());
    w.Step(kDt, 4);
    EXPECT_EQ(ins, 1);
}

} // namespace
