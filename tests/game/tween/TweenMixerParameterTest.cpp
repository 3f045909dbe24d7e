/*
 * Loads a one-object scene from JSON text, drives its tween with In and Out, and reads the
 * parameter back through the mixer asset, which comes from the same world's resources as the
 * component's path. Scene takes the parameter name, so one test can use a name the mixer exposes
 * and the other one it lacks.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/AudioMixer.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "game/tween/TweenMixerParameter.h"
#include "support/JsonWorld.h"

namespace hs {
namespace {

std::string Scene(const std::string& name, const std::string& parameter) {
    // Both strings are pasted in unescaped, so a quote or backslash in either would break the
    // JSON.
    return R"({ "objects": [ { "name": ")" + name + R"(", "components": [ { "type": "TweenMixerParameter",
        "audioMixer": "assets/audio/Main Mixer.json", "parameter": ")" + parameter + R"(",
        "valueIn": -9, "valueOut": 0, "timeIn": 0.4, "timeOut": 0.8 } ] } ] })";
}

// The music's dip: the exposed parameter goes down on In and back on Out, and a level loaded
// after one left it down starts with it up again.
TEST(TweenMixerParameter, InAndOutMoveTheExposedParameter_ANewLevelStartsFromItsOutValue) {
    test::JsonWorld w;
    ASSERT_TRUE(w.LoadText(Scene("Duck", "Music Ducking"))) << (w.Problems().empty() ? "" : w.Problems()[0]);
    auto mixer = w.GetResources().Load<AudioMixer>("assets/audio/Main Mixer.json");
    ASSERT_TRUE(mixer);
    auto db = [&] {
        // Starts at 1, outside the tween's -9 to 0, so a failed read can't pass for a real value.
        float v = 1;
        EXPECT_TRUE(mixer->GetFloat("Music Ducking", v));
        return v;
    };
    w.Step();
    EXPECT_FLOAT_EQ(db(), 0);
    w.Get("Duck").GetComponent<TweenMixerParameter>()->In();
    // Halfway through timeIn (0.2 of 0.4 s); the loose bounds below leave the easing open.
    w.Run(0.2f);
    EXPECT_LT(db(), -1);
    EXPECT_GT(db(), -9);
    w.Run(0.3f);
    EXPECT_FLOAT_EQ(db(), -9);
    float music = 1;
    ASSERT_TRUE(mixer->GetFloat("Music Volume", music));
    EXPECT_FLOAT_EQ(music, 0);  // the player's music volume is another fader
    w.Get("Duck").GetComponent<TweenMixerParameter>()->Out();
    w.Run(1);
    EXPECT_FLOAT_EQ(db(), 0);

    w.Get("Duck").GetComponent<TweenMixerParameter>()->In();
    w.Run(1);
    // The parameter is still at -9 here, as no Out was called.
    ASSERT_TRUE(w.LoadText(Scene("Next", "Music Ducking")));
    w.Step();
    EXPECT_FLOAT_EQ(db(), 0);
}

TEST(TweenMixerParameter, AParameterTheMixerDoesNotExpose_IsOneLineNamingTheObject) {
    // Created before the world so that lines logged during loading are counted too.
    LogCapture log;
    test::JsonWorld w;
    ASSERT_TRUE(w.LoadText(Scene("Duck", "Musik Ducking")));
    w.Step();
    w.Get("Duck").GetComponent<TweenMixerParameter>()->In();
    w.Run(1);
    // Still one line after loading, In and a second of frames, so the message doesn't repeat per
    // frame.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains("Duck: TweenMixerParameter: parameter: \"Musik Ducking\"")) << log.Lines()[0];
}

} // namespace
} // namespace hs
