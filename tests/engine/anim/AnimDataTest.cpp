/*
 * Loads small JSON scenes and checks what reaches the components: animator state, curve keys and
 * emitter settings, or the problem lines when the loader refuses a scene. The fixture first writes
 * one good and one broken controller under a scratch folder. A test then opens a JsonWorld on that
 * folder, loads its scene text, and reads components by object name. Where a load must succeed,
 * the first entry of Problems() becomes the failure message.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/anim/Animator.h"
#include "engine/anim/Curve.h"
#include "engine/data/Reflect.h"
#include "engine/render/ParticleEmitter.h"
#include "support/JsonWorld.h"
#include "support/Scratch.h"

using namespace hs;
namespace fs = std::filesystem;

namespace {

// Holds a curve field, as effect components do.
class CurveHolder : public Component {
public:
    // The default of 7 matches nothing in the scenes below, so a load that left the field
    // untouched would fail the value checks.
    Curve curve = Curve::Constant(7);
};
// The strings given here are the ones scene text must use: "CurveHolder" as the type and "curve"
// as the field.
HS_COMPONENT(CurveHolder) { type.Field("curve", &CurveHolder::curve); }

// Running is reached only through IsRun, with a 0.1 s fade, so a test can tell the start state
// from the result of setting the parameter.
const char* kController = R"({ "type": "AnimatorController",
  "parameters": [ { "name": "IsRun" } ],
  "layers": [ { "defaultState": "Idle",
    "states": [ { "name": "Idle", "clip": "Idle" }, { "name": "Running", "clip": "Running", "length": 0.8 } ],
    "transitions": [ { "from": "Idle", "to": "Running", "duration": 0.1,
                       "conditions": [ { "parameter": "IsRun", "isTrue": true } ] } ] } ] })";

class AnimData : public ::testing::Test {
protected:
    // Data root handed to JsonWorld; scenes name controllers relative to it.
    fs::path dir;
    void SetUp() override {
        dir = test::ScratchDir("anim-data");
        // An ofstream does not create folders, so this has to come before the two writes.
        fs::create_directories(dir / "assets/anim");
        std::ofstream(dir / "assets/anim/runner.json") << kController;
        // Sprint is the one thing wrong here. The exit time is needed because a transition with
        // neither condition nor exit time is a problem of its own.
        std::ofstream(dir / "assets/anim/broken.json")
            << R"({ "type": "AnimatorController", "layers": [ { "states": [ { "name": "Idle" } ],
                    "transitions": [ { "from": "Idle", "to": "Sprint", "hasExitTime": true } ] } ] })";
    }
};

TEST_F(AnimData, AnimatorRunsAControllerAssetOrAnInlineOne) {
    test::JsonWorld w(dir.string());
    // Seeker's condition leaves out isTrue and still passes on a parameter that defaults to true,
    // so an omitted isTrue asks for true. Its duration of 0 switches without a fade.
    ASSERT_TRUE(w.LoadText(R"({ "objects": [
      { "name": "Runner", "components": [ { "type": "Animator", "controller": "assets/anim/runner.json" } ] },
      { "name": "Seeker", "components": [ { "type": "Animator",
          "parameters": [ { "name": "IsWalk", "defaultValue": true } ],
          "layers": [ { "states": [ { "name": "Idle", "clip": "Idle" }, { "name": "Walking", "clip": "Walk" } ],
                        "transitions": [ { "anyState": true, "to": "Walking", "duration": 0,
                                           "conditions": [ { "parameter": "IsWalk" } ] } ] } ] } ] } ] })"))
        << (w.Problems().empty() ? "" : w.Problems().front());
    auto* runner = w.Get("Runner").GetComponent<Animator>();
    auto* seeker = w.Get("Seeker").GetComponent<Animator>();
    EXPECT_EQ(runner->CurrentClipName(), "Idle");
    runner->SetBool("IsRun", true);
    // Exactly the length of the fade, by whose end the target clip has to be current.
    w.Run(0.1f);
    EXPECT_EQ(runner->CurrentClipName(), "Running");
    // The state is called Walking but its clip is Walk, which shows that the clip name is returned
    // and not the state name.
    EXPECT_EQ(seeker->CurrentClipName(), "Walk");
}

TEST_F(AnimData, ABrokenControllerRefusesTheSceneNamingTheFileAndField) {
    test::JsonWorld w(dir.string());
    EXPECT_FALSE(w.LoadText(R"({ "objects": [
      { "name": "Runner", "components": [ { "type": "Animator", "controller": "assets/anim/broken.json" } ] } ] })"));
    std::string all;
    // Joined into one text so that the search does not depend on the number or order of problems.
    for (const std::string& p : w.Problems()) all += p + "\n";
    // The path points into the controller file, not into the scene that refers to it.
    EXPECT_NE(all.find("assets/anim/broken.json: /layers/0/transitions/0/to: no state \"Sprint\""), std::string::npos) << all;
}

TEST_F(AnimData, CurveFieldsReadKeysInBothShapes) {
    test::JsonWorld w(dir.string());
    // Three spellings of a key: a pair of time and value, an object with named fields, and four
    // numbers that include the tangents.
    ASSERT_TRUE(w.LoadText(R"({ "objects": [ { "name": "Fx", "components": [ { "type": "CurveHolder",
        "curve": [ [0, 0], { "time": 1, "value": 2, "inTangent": 0, "outTangent": 0 }, [2, 0, 0, 0] ] } ] } ] })"))
        << (w.Problems().empty() ? "" : w.Problems().front());
    const Curve& c = w.Get("Fx").GetComponent<CurveHolder>()->curve;
    ASSERT_EQ(c.Keys().size(), 3u);
    EXPECT_FLOAT_EQ(c.Evaluate(1), 2);
    // Halfway from 2 at time 1 to 0 at time 2, with flat tangents on both sides, lies the mean, 1.
    EXPECT_FLOAT_EQ(c.Evaluate(1.5f), 1);
    // A pair leaves its tangents unset, which is not the same as 0: a flat tangent would bend the
    // segment.
    EXPECT_FALSE(c.Keys()[0].outTangent.has_value());
}

TEST_F(AnimData, BadCurveKeysAreRefusedWithTheirPath) {
    test::JsonWorld w(dir.string());
    // Key 0 is good and the other three are bad in different ways. The misspelled field is
    // intended, and 1e39 is a valid double but exceeds the largest float, about 3.4e38. One load
    // has to report all three.
    EXPECT_FALSE(w.LoadText(R"({ "objects": [ { "name": "Fx", "components": [ { "type": "CurveHolder",
        "curve": [ [0, 0], [1], { "time": 2, "vaule": 1 }, [3, 1e39] ] } ] } ] })"));
    std::string all;
    for (const std::string& p : w.Problems()) all += p + "\n";
    EXPECT_NE(all.find("/curve/1: expected [time, value]"), std::string::npos) << all;
    EXPECT_NE(all.find("/curve/2/vaule: unknown key field"), std::string::npos) << all;
    EXPECT_NE(all.find("/curve/3: value 1e+39 for the value is out of range"), std::string::npos) << all;
}

TEST_F(AnimData, ParticleEmitterFieldsLoad) {
    test::JsonWorld w(dir.string());
    // With a rate of 0 only the burst emits, so the count after one step is exactly 12.
    ASSERT_TRUE(w.LoadText(R"({ "objects": [ { "name": "Fx", "components": [ { "type": "ParticleEmitter",
        "looping": false, "emissionRate": 0, "bursts": [ { "time": 0, "count": 12 } ], "shape": "Sphere",
        "simulationSpace": "World", "startColor": "#ff000080" } ] } ] })"))
        << (w.Problems().empty() ? "" : w.Problems().front());
    auto* e = w.Get("Fx").GetComponent<ParticleEmitter>();
    EXPECT_EQ(e->shape, ParticleShape::Sphere);
    w.Step();
    EXPECT_EQ(e->ParticleCount(), 12u);  // played on awake
    // The last two hex digits are alpha: 0x80 is 128, and 128 / 255 is about 0.502.
    EXPECT_NEAR(e->Particles()[0].color.a, 128.0f / 255.0f, 1e-3f);
}

} // namespace
