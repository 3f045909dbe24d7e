// What scene data sees of each tween component: its fields with their defaults, and the
// operations other components' editor-bound events may call.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/data/Reflect.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "game/tween/TweenAlpha.h"
#include "game/tween/TweenColor.h"
#include "game/tween/TweenPosition.h"
#include "support/JsonWorld.h"

using namespace hs;

namespace {

// What one tween type should offer to scene data. `defaults` is the inside of a JSON object
// without its braces, because the test may have to put shared fields in front of it.
struct Registration {
    const char* type;
    std::string defaults;  // every field scene data may set, at the value of a new component
    // The full set, inherited operations included. The order is free, since both lists are sorted
    // before they are compared.
    std::vector<std::string> methods;
};
void PrintTo(const Registration& r, std::ostream* os) { *os << r.type; }

// The fields every member carries, told once.
std::string Common(const std::string& own) {
    // The shared part ends in a comma, so `own` must hold at least one field for the result to
    // parse.
    return R"("delayIn":0.0,"delayOut":0.0,"easeIn":"OutCubic","easeOut":"OutCubic","onInComplete":[],)"
           R"("onOutComplete":[],"state":false,)" + own;
}

// The operations every row of the table has; rows with more add them through Plus.
const std::vector<std::string> kContract = {"In", "Out", "ForceIn", "ForceOut", "ForceSetState", "SetState"};
// For the types whose durations can be set by an event. Having timeIn and timeOut fields is not
// enough: TweenAlpha, TweenColor, TweenRotation and TweenScale have both fields, but neither
// setter.
const std::vector<std::string> kWithTimes = {"In", "Out", "ForceIn", "ForceOut", "ForceSetState", "SetState",
                                             "SetTimeIn", "SetTimeOut"};

// Takes the first list by value, so the shared constants stay as they are when a row extends them.
std::vector<std::string> Plus(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Fields that the pitch, volume and PPVWeight rows have in common. It ends in a comma, and each
// row goes on with its own times and values.
const std::string kOriginFloat =
    R"("activeWhenIn":false,"destroyWhenOut":false,"disactiveWhenOut":false,"externalTimeIn":null,)"
    R"("externalTimeOut":null,"ignoreTimeScale":true,"multiplier":false,"relative":false,"startState":false,)";

class TweenRegistration : public ::testing::TestWithParam<Registration> {};

TEST_P(TweenRegistration, FieldsDefaultsAndCallableOperationsAreTheMembersOwn) {
    const Registration& r = GetParam();
    const TypeInfo* type = TypeRegistry::Instance().Find(r.type);
    // The lines below follow this pointer, so an unregistered type has to end the test here.
    ASSERT_NE(type, nullptr);
    ASSERT_TRUE(type->IsCreatable());
    const std::string& own = r.defaults;
    // TweenMaterial swaps at once and has no delays, eases or completion events, so its row stands
    // alone. The others get the shared fields in front.
    Json expected = Json::parse("{" + (std::string(r.type) == "TweenMaterial" ? own : Common(own)) + "}");
    // Compares whole objects, so an extra field fails just as a missing one or a changed default
    // does. The dump shows what the type really has.
    EXPECT_EQ(type->Defaults(), expected) << type->Defaults().dump();

    std::vector<std::string> methods;
    // OwnMethods lists what a single type registers, so the walk up the base types gathers the
    // inherited operations. A name registered at two levels would be collected twice and fail the
    // comparison.
    for (const TypeInfo* t = type; t; t = t->BaseType())
        for (const MethodInfo& m : t->OwnMethods()) methods.push_back(m.name);
    std::vector<std::string> want = r.methods;
    std::sort(methods.begin(), methods.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(methods, want);
}

// A new field, default or callable operation on a listed type needs a change in its row here. The
// start states differ: alpha, rotation, colour and material begin in, the others out. The type
// name also becomes the name of the test case, so it has to be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(
    Members, TweenRegistration,
    ::testing::Values(
        Registration{"TweenAlpha",
                     R"("activeWhenIn":false,"destroyWhenOut":false,"disactiveWhenOut":false,"ignoreTimeScale":true,)"
                     R"("startState":true,"timeIn":1.0,"timeOut":1.0,"triggerOutWhenInComplete":false,)"
                     R"("valueIn":1.0,"valueOut":0.0)",
                     Plus(kContract, {"Switch", "SetValue"})},
        Registration{"TweenAudioPitch", (kOriginFloat + R"("timeIn":0.0,"timeOut":0.0,"valueIn":2.0,"valueOut":1.0)"),
                     kWithTimes},
        Registration{"TweenAudioVolume", (kOriginFloat + R"("timeIn":0.0,"timeOut":0.0,"valueIn":2.0,"valueOut":1.0)"),
                     kWithTimes},
        Registration{"TweenPPVWeight", (kOriginFloat + R"("timeIn":1.0,"timeOut":1.0,"valueIn":1.0,"valueOut":0.0)"),
                     kWithTimes},
        Registration{"TweenOutlineWidth",
                     R"("disableWhenOut":true,"disactiveWhenOut":false,"enableWhenIn":true,"externalTimeIn":null,)"
                     R"("externalTimeOut":null,"startState":false,"timeIn":0.0,"timeOut":0.0,)"
                     R"("triggerOutWhenInComplete":false,"valueIn":1.0,"valueOut":0.0)",
                     kWithTimes},
        Registration{"TweenPosition",
                     R"("activeWhenIn":false,"destroyWhenOut":false,"disactiveWhenOut":false,"externalTimeIn":null,)"
                     R"("externalTimeOut":null,"ignoreTimeScale":true,"relative":false,"startState":false,)"
                     R"("timeIn":0.0,"timeOut":0.0,"triggerOutWhenInComplete":false,"valueIn":[0.0,0.0,0.0],)"
                     R"("valueOut":[0.0,0.0,0.0],"x":true,"y":true,"z":true)",
                     kWithTimes},
        Registration{"TweenRotation",
                     R"("externalTimeIn":null,"externalTimeOut":null,"ignoreTimeScale":true,"relative":false,)"
                     R"("startState":true,"timeIn":0.0,"timeOut":0.0,"valueIn":[0.0,0.0,0.0],)"
                     R"("valueOut":[0.0,0.0,0.0],"x":true,"y":true,"z":true)",
                     kContract},
        Registration{"TweenScale",
                     R"("activeWhenIn":false,"destroyWhenOut":false,"disactiveWhenOut":false,"ignoreTimeScale":true,)"
                     R"("relative":false,"startState":false,"timeIn":0.0,"timeOut":0.0,)"
                     R"("triggerOutWhenInComplete":false,"valueIn":[1.0,1.0,0.0],"valueOut":[0.0,0.0,0.0],)"
                     R"("x":true,"y":true,"z":true)",
                     kContract},
        Registration{"TweenColor",
                     R"("activeWhenIn":false,"destroyWhenOut":false,"disactiveWhenOut":false,"ignoreTimeScale":true,)"
                     R"("startState":true,"timeIn":1.0,"timeOut":1.0,"valueIn":[1.0,1.0,1.0,1.0],)"
                     R"("valueOut":[0.5,0.5,0.5,1.0])",
                     Plus(kContract, {"Switch", "SetValue", "SetValueIn", "SetValueOut"})},
        Registration{"TweenMPB",
                     R"("activeWhenIn":false,"destroyWhenOut":false,"disactiveWhenOut":false,"externalTimeIn":null,)"
                     R"("externalTimeOut":null,"ignoreTimeScale":true,"startState":false,"timeIn":0.0,)"
                     R"("timeOut":0.0,"triggerOutWhenInComplete":false,"valueIn":[0.0,0.0,0.0,0.0],)"
                     R"("valueName":"","valueOut":[0.0,0.0,0.0,0.0],"valueType":"Float")",
                     kWithTimes},
        Registration{"TweenMaterial", R"("startState":true,"state":false,"valueIn":null,"valueOut":null)",
                     Plus(kContract, {"Switch"})}),
    [](const ::testing::TestParamInfo<Registration>& i) { return std::string(i.param.type); });

// Value writes and durations set from another component's event, with its constant argument;
// a duration read by an outside duration function bound in data.
TEST(TweenRegistrationEvents, SetValueAndDurationsAreCallableFromSceneData_DurationsAreOutsideFunctions) {
    test::JsonWorld w;
    // Targets are written as "#id/Type", so the objects that are referred to carry an id, while
    // Follow and Timer are just looked up by name. Timer's four calls pass a number or, for the
    // colour, an array of four. Follow leaves its own timeIn at the default 0 and takes its
    // duration from Move's TimeIn.
    ASSERT_TRUE(w.LoadText(R"({ "objects": [
        { "id": "fade", "name": "Fade", "components": [ { "type": "CanvasGroup" }, { "type": "TweenAlpha" } ] },
        { "id": "tint", "name": "Tint", "components": [ { "type": "Image" }, { "type": "TweenColor" } ] },
        { "id": "move", "name": "Move", "components": [ { "type": "TweenPosition" } ] },
        { "name": "Follow", "components": [ { "type": "TweenPosition",
            "externalTimeIn": { "target": "#move/TweenPosition", "call": "TimeIn" } } ] },
        { "name": "Timer", "components": [ { "type": "TweenAlpha", "timeIn": 0, "startState": false,
            "onInComplete": [
              { "target": "#fade/TweenAlpha", "call": "SetValue", "arg": 0.25 },
              { "target": "#tint/TweenColor", "call": "SetValue", "arg": [0.1, 0.2, 0.3, 0.4] },
              { "target": "#move/TweenPosition", "call": "SetTimeIn", "arg": 2.5 },
              { "target": "#move/TweenPosition", "call": "SetTimeOut", "arg": 0.5 } ] } ] } ] })"))
        << ::testing::PrintToString(w.Problems());
    // Lets the start states be applied first. The fade and tint tweens write their own in values
    // in this frame, which would otherwise overwrite what the event sets.
    w.Step(0.25f);
    // Timer starts in the out state, so In has a change to make. With a timeIn of 0 it completes
    // within the next step, and that completion fires the four calls.
    w.Get("Timer").GetComponent<TweenAlpha>()->In();
    w.Step(0.25f);
    EXPECT_FLOAT_EQ(w.Get("Fade").GetComponent<CanvasGroup>()->alpha, 0.25f);
    EXPECT_EQ(w.Get("Tint").GetComponent<Image>()->color, (Color{0.1f, 0.2f, 0.3f, 0.4f}));
    auto* move = w.Get("Move").GetComponent<TweenPosition>();
    // Both durations were 0 by default, so 2.5 and 0.5 can only come from the event's arguments.
    EXPECT_FLOAT_EQ(move->TimeIn(), 2.5f);
    EXPECT_FLOAT_EQ(move->TimeOut(), 0.5f);

    auto* follow = w.Get("Follow").GetComponent<TweenPosition>();
    int in = 0;
    follow->onInComplete.AddListener([&] { ++in; });
    // Started after the event has set Move's duration, so Follow runs for 2.5 s and not for its
    // own 0.
    follow->In();
    // Nine steps of 0.25 s make 2.25 s, still short of 2.5 s, so nothing has completed. The tenth
    // step reaches 2.5 s and the listener is called once.
    w.Step(0.25f, 9);
    EXPECT_EQ(in, 0);
    w.Step(0.25f);
    EXPECT_EQ(in, 1);
}

// One function that a duration can be bound to. `target` and `call` go into the scene text as they
// are, and `value` is what the bound call should return.
struct OutsideFunction {
    const char* name;
    const char* target;  // an object of the scene below
    const char* call;
    float value;
};
void PrintTo(const OutsideFunction& f, std::ostream* os) { *os << f.name; }

class OutsideDurations : public ::testing::TestWithParam<OutsideFunction> {};

// The lengths and times a scene author would take a tween's duration from are bindable in data,
// and the binding reads the target's value.
TEST_P(OutsideDurations, BindFromSceneDataAndReadTheTargetsValue) {
    const OutsideFunction& f = GetParam();
    test::JsonWorld w;
    // The raw text is cut in two places to insert the target and the function name. The sound,
    // animator and countdown objects are there in each case, and just the binding on Follow
    // changes.
    ASSERT_TRUE(w.LoadText(std::string(R"({ "objects": [
        { "id": "sound", "name": "Sound", "components": [ { "type": "SoundSource", "clip": "assets/sounds/click.wav" } ] },
        { "id": "anim", "name": "Anim", "components": [ { "type": "Animator", "layers": [ { "defaultState": "Run",
            "states": [ { "name": "Run", "clip": "Running", "length": 0.8 } ] } ] } ] },
        { "id": "ui", "name": "Countdown", "components": [ { "type": "GameUIManager", "hideTime": 4.5 } ] },
        { "name": "Follow", "components": [ { "type": "TweenPosition",
            "externalTimeIn": { "target": ")") + f.target + R"(", "call": ")" + f.call + R"(" } } ] } ] })"))
        << ::testing::PrintToString(w.Problems());
    auto* t = w.Get("Follow").GetComponent<TweenPosition>();
    // Checked before the call below, so that a binding that failed to resolve is reported as such
    // and not as a wrong value.
    ASSERT_TRUE(t->externalTimeIn.IsBound());
    // No step is taken between loading and reading, so the countdown still has its full hideTime
    // of 4.5 s left.
    EXPECT_NEAR(t->externalTimeIn(), f.value, 1e-3f);
}

// 0.8 and 4.5 repeat numbers from the scene text above and have to change with them. 0.06 is the
// length of the click sound, so another sound file would need another number here.
INSTANTIATE_TEST_SUITE_P(
    Table, OutsideDurations,
    ::testing::Values(OutsideFunction{"SoundsClipLength", "#sound/SoundSource", "ClipLength", 0.06f},
                      OutsideFunction{"AnimatorsClipLength", "#anim/Animator", "ClipLength", 0.8f},
                      OutsideFunction{"CountdownsTimeLeft", "#ui/GameUIManager", "HideTimer", 4.5f}),
    [](const ::testing::TestParamInfo<OutsideFunction>& i) { return std::string(i.param.name); });

} // namespace
