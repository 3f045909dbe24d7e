/*
 * Drives tweens that animate one float on a neighbouring component, a sound source's pitch or an
 * outline's width, by stepping a test world in quarter-second frames and reading the result back.
 * A target is added before its tween, and one frame is run so that the start state is written
 * before In or Out is called. Two cases leave the target out to show that state and events do not
 * depend on it. The closing suite loads components from JSON and reads their fields through the
 * shared base type.
 */
#include <gtest/gtest.h>

#include "engine/audio/SoundSource.h"
#include "engine/render/Outline.h"
#include "game/tween/TweenAudioPitch.h"
#include "game/tween/TweenOutlineWidth.h"
#include "game/tween/TweenOriginFloat.h"
#include "support/JsonWorld.h"
#include "support/TestWorld.h"

using namespace hs;

namespace {

struct OriginCase {
    bool relative, multiplier;
    float outPitch, inPitch;  // with origin 1.2, valueOut 1, valueIn 2
};

TEST(ScalarTweenTest, OriginModes_RelativeWinsOverMultiplier_NeitherIsAbsolute) {
    // With neither flag the values are absolute, 1 and 2. Relative adds the origin: 1.2 + 1 = 2.2
    // and 1.2 + 2 = 3.2. Multiplier scales it: 1.2 * 1 = 1.2 and 1.2 * 2 = 2.4. Both flags
    // together must give the relative row, not the product.
    const OriginCase cases[] = {
        {false, false, 1, 2}, {true, false, 2.2f, 3.2f}, {false, true, 1.2f, 2.4f}, {true, true, 2.2f, 3.2f}};
    for (const OriginCase& c : cases) {
        test::TestWorld w;
        SceneObject& o = w.Create("Voice");
        auto& source = o.AddComponent<SoundSource>();
        source.pitch = 1.2f;
        auto& t = o.AddComponent<TweenAudioPitch>();
        t.relative = c.relative;
        t.multiplier = c.multiplier;
        w.Step(0.25f);
        EXPECT_NEAR(source.pitch, c.outPitch, 1e-5f);
        t.In();
        w.Step(0.25f);
        EXPECT_NEAR(source.pitch, c.inPitch, 1e-5f);
        // Moved by other means: the origin stays what it was found to be.
        source.pitch = 5;
        // In the relative row this must give 1.2 + 1 = 2.2 again; an origin read afresh would give
        // 6.
        t.Out();
        w.Step(0.25f);
        EXPECT_NEAR(source.pitch, c.outPitch, 1e-5f);
    }
}

TEST(ScalarTweenTest, OutWithoutAnOutsideOutDuration_LastsTimeOut) {
    test::TestWorld w;
    auto& t = w.Create("Voice").AddComponent<TweenAudioPitch>();
    t.timeOut = 1;
    // Only the in direction gets a function, so In ends after one frame while Out needs the four
    // frames of timeOut.
    t.externalTimeIn = ExternalTimeDelegate([] { return 0.25f; });
    int in = 0, out = 0;
    t.onInComplete.AddListener([&] { ++in; });
    t.onOutComplete.AddListener([&] { ++out; });
    w.Step(0.25f);
    t.In();
    w.Step(0.25f);
    EXPECT_EQ(in, 1);
    t.Out();
    w.Step(0.25f, 3);
    EXPECT_EQ(out, 0);
    w.Step(0.25f);
    EXPECT_EQ(out, 1);
}

TEST(ScalarTweenTest, WithoutASoundSource_EventsStillRun) {
    test::TestWorld w;
    auto& t = w.Create("Mute").AddComponent<TweenAudioPitch>();
    // Multiplier asks for an origin, and here there is no source to read one from.
    t.multiplier = true;
    int in = 0;
    t.onInComplete.AddListener([&] { ++in; });
    w.Step(0.25f);
    t.In();
    w.Step(0.25f);
    EXPECT_EQ(in, 1);
}

class OutlineWidthTest : public ::testing::Test {
protected:
    void SetUp() override {
        SceneObject& o = w.Create("Prop");
        outline = &o.AddComponent<Outline>();
        t = &o.AddComponent<TweenOutlineWidth>();
        // Two frames each way, so one step lands in the middle of a tween.
        t->timeIn = t->timeOut = 0.5f;
        w.Step(0.25f);
    }
    test::TestWorld w;
    Outline* outline = nullptr;
    TweenOutlineWidth* t = nullptr;
};

TEST_F(OutlineWidthTest, Defaults_EffectOnWhileInOrMoving_OffOnceOut) {
    // Switched off by hand so that the check after In can only pass if In itself switches it on,
    // before any frame runs.
    outline->SetEnabled(false);
    EXPECT_FLOAT_EQ(outline->width, 0);
    t->In();
    EXPECT_TRUE(outline->Enabled());
    w.Step(0.25f, 2);
    EXPECT_FLOAT_EQ(outline->width, 1);
    EXPECT_TRUE(outline->Enabled());
    outline->SetEnabled(false);
    t->Out();
    EXPECT_TRUE(outline->Enabled());  // on again for the way out
    w.Step(0.25f);
    EXPECT_TRUE(outline->Enabled());
    w.Step(0.25f);
    EXPECT_FLOAT_EQ(outline->width, 0);
    EXPECT_FALSE(outline->Enabled());
}

TEST_F(OutlineWidthTest, Chained_TheInEventSeesTheOutTweenAlreadyRunning) {
    t->triggerOutWhenInComplete = true;
    // Starts as true so that the test also fails if the listener is never called.
    bool stateAtEvent = true;
    t->onInComplete.AddListener([&] { stateAtEvent = t->State(); });
    t->In();
    w.Step(0.25f, 2);
    EXPECT_FALSE(stateAtEvent);
    w.Step(0.25f);
    EXPECT_LT(outline->width, 1);
}

TEST(ScalarTweenTest, OutlineWidthWithoutAnOutline_ChangesStateWithoutFailing) {
    test::TestWorld w;
    auto& t = w.Create("Bare").AddComponent<TweenOutlineWidth>();
    int out = 0;
    t.onOutComplete.AddListener([&] { ++out; });
    w.Step(0.25f);
    // The tween already rests out after the first frame, so the forced call is used to make it
    // play and fire its event.
    t.ForceOut();
    w.Step(0.25f);
    EXPECT_EQ(out, 1);
}

} // namespace

namespace {

// The origin-relative members share their field list through their base; each must still read
// every one of them from scene data.
TEST(OriginFloatFields, EveryMemberReadsTheSharedFieldsFromSceneData) {
    for (const char* type : {"TweenAudioPitch", "TweenAudioVolume", "TweenPPVWeight"}) {
        hs::test::JsonWorld w;
        // The two numbers differ, so a mix-up of valueIn and valueOut would show.
        std::string scene = std::string(R"({"objects":[{"name":"a","components":[{"type":")") + type +
                            R"(","valueIn":0.25,"valueOut":0.75,"relative":true,"multiplier":true,)"
                            R"("activeWhenIn":true,"disactiveWhenOut":true,"destroyWhenOut":true}]}]})";
        ASSERT_TRUE(w.LoadText(scene)) << type << ": " << (w.Problems().empty() ? "" : w.Problems()[0]);
        // Looked up by the base type, which lets one set of checks serve the three members.
        auto* t = w.Get("a").GetComponent<hs::TweenOriginFloat>();
        ASSERT_NE(t, nullptr) << type;
        EXPECT_FLOAT_EQ(t->valueIn, 0.25f) << type;
        EXPECT_FLOAT_EQ(t->valueOut, 0.75f) << type;
        EXPECT_TRUE(t->relative && t->multiplier) << type;
        EXPECT_TRUE(t->activeWhenIn && t->disactiveWhenOut && t->destroyWhenOut) << type;
    }
}

}  // namespace
