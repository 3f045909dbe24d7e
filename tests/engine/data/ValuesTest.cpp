/*
 * Takes values of every supported kind from scene text into a Probe's members, back out through
 * the writer, and into a second world. A single rich scene serves the reading, round-trip and
 * event tests, each of which loads it into a world of its own. The table at the end goes the other
 * way: each row puts one wrong value into a minimal scene and expects a refusal with exactly one
 * problem and its full text.
 */
#include <gtest/gtest.h>

#include "ProbeTypes.h"
#include "engine/core/Log.h"
#include "engine/data/SceneWriter.h"
#include "support/JsonWorld.h"

using namespace hs;
using probe::Probe;

namespace {

const std::string kDataDir = HS_TEST_FIXTURE_DIR "/data";

// Values are picked to expose lossy reading. 9007199254740993 is 2^53 + 1, which a double cannot
// hold, and 4294967295 is the largest 32-bit unsigned value. Object "a" refers to "b" before "b"
// appears in the text, so references must be resolved after the objects exist. "b" is inactive and
// its Probe disabled, which must not prevent it from being a target.
const char* kRichScene = R"({ "objects": [
  { "id": "a", "name": "A", "tag": "Player", "layer": 3, "position": [1, 2, 3], "rotation": [0, 90, 0],
    "scale": [2, 2, 2],
    "components": [ { "type": "Probe", "label": "a", "count": -4, "big": 9007199254740993, "mask": 4294967295,
      "speed": 0.25, "precise": 0.1, "flag": true, "size": [1, 2], "offset": [3, 4, 5], "rect": [1, 2, 3, 4],
      "turn": [10, 20, 30], "tint": "#ff800040", "mood": "Angry", "list": [3, 1, 2], "pair": [0.5, 1.5],
      "table": { "x": 1, "y": 2 }, "step": { "time": 2, "label": "go" },
      "steps": [ { "time": 1 }, { "label": "second" } ],
      "other": "#b", "where": "#b", "peer": "#b/Probe", "hidePositons": ["#b", "#a"],
      "onPoke": [ { "target": "#b/Probe", "call": "Poke" }, { "target": "#a/Probe", "call": "Add", "arg": 7 },
                  { "target": "#b/Probe", "call": "Say", "arg": "hi" } ],
      "clock": { "target": "#b/Probe", "call": "Now" },
      "spawn": "Probe Template", "data": "assets/probe.json" } ] },
  { "id": "b", "name": "B", "active": false, "components": [
      { "type": "Probe", "label": "b", "enabled": false, "mood": 7, "data": "assets/probe.json" } ],
    "children": [ { "name": "C" } ] } ] })";

TEST(Values, EveryKindIsReadFromTheScene) {
    test::JsonWorld w(kDataDir);
    ASSERT_TRUE(w.LoadText(kRichScene)) << ::testing::PrintToString(w.Problems());
    SceneObject& a = w.Get("A");
    SceneObject& b = w.Get("B");
    Probe& p = *a.GetComponent<Probe>();
    Probe& q = *b.GetComponent<Probe>();
    EXPECT_EQ(a.Tag(), "Player");
    EXPECT_EQ(a.Layer(), 3);
    EXPECT_EQ(a.GetTransform().LocalPosition(), Vec3(1, 2, 3));
    EXPECT_NEAR(a.GetTransform().LocalEulerAngles().y, 90, 1e-3);
    EXPECT_EQ(a.GetTransform().LocalScale(), Vec3(2, 2, 2));
    EXPECT_FALSE(b.ActiveSelf());
    EXPECT_FALSE(q.Enabled());
    EXPECT_NE(w->Find("B/C"), nullptr);

    EXPECT_EQ(p.count, -4);
    // Passing through a double on the way would give 9007199254740992.
    EXPECT_EQ(p.big, 9007199254740993);
    EXPECT_EQ(p.mask, 4294967295u);
    EXPECT_FLOAT_EQ(p.speed, 0.25f);
    EXPECT_DOUBLE_EQ(p.precise, 0.1);
    EXPECT_TRUE(p.flag);
    EXPECT_EQ(p.size, Vec2(1, 2));
    EXPECT_EQ(p.offset, Vec3(3, 4, 5));
    EXPECT_EQ(p.rect, Vec4(1, 2, 3, 4));
    // The angles are stored as a quaternion and converted back, so only a near match can be
    // expected.
    EXPECT_NEAR(p.turn.EulerAngles().x, 10, 1e-3);
    // In "#ff800040" the second pair is green, 0x80 or 128, and the last is alpha, 0x40 or 64,
    // each divided by 255.
    EXPECT_NEAR(p.tint.g, 128 / 255.0f, 1e-6);
    EXPECT_NEAR(p.tint.a, 64 / 255.0f, 1e-6);
    EXPECT_EQ(p.mood, probe::Mood::Angry);
    EXPECT_EQ(q.mood, probe::Mood::Angry);  // by its integer
    EXPECT_EQ(p.list, (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(p.pair[1], 1.5f);
    EXPECT_EQ(p.table.at("y"), 2.0f);
    EXPECT_EQ(p.step.label, "go");
    ASSERT_EQ(p.steps.size(), 2u);
    EXPECT_EQ(p.steps[0].time, 1.0f);
    EXPECT_EQ(p.steps[1].label, "second");
    EXPECT_EQ(p.other.Get(), &b);
    EXPECT_EQ(p.where.Get(), &b.GetTransform());
    // Comparing addresses shows that the reference leads to the very component on "b", not to a
    // copy.
    EXPECT_EQ(p.peer.Get(), &q);
    ASSERT_EQ(p.hidePositons.size(), 2u);
    EXPECT_EQ(p.hidePositons[1].Get(), &a);
    EXPECT_EQ(p.spawn.Path(), "resources/Probe Template.json");
    ASSERT_TRUE(p.data);
    EXPECT_EQ(p.data->level, 3);
    EXPECT_EQ(p.data.Get(), q.data.Get());  // one object per path
    // The call goes through to Now on the probe of "b", although that object is inactive.
    EXPECT_EQ(p.clock(), 42.5f);
}

TEST(Values, UnsetFieldsKeepTheirMemberInitialiser) {
    test::JsonWorld w(kDataDir);
    ASSERT_TRUE(w.LoadText(R"({ "objects": [ { "name": "A", "components": [ { "type": "Probe" } ] } ] })"));
    Probe& p = *w.Get("A").GetComponent<Probe>();
    EXPECT_EQ(p.speed, 2.5f);
    EXPECT_EQ(p.label, "probe");
    EXPECT_FALSE(p.clock);
    // An unbound delegate can still be called and gives 0, so callers need not test it first.
    EXPECT_EQ(p.clock(), 0.0f);
    EXPECT_TRUE(p.onPoke.Empty());
}

TEST(Values, AValidSceneRoundTrips) {
    test::JsonWorld first(kDataDir);
    ASSERT_TRUE(first.LoadText(kRichScene));
    Json written = SceneWriter::Write(first.world());

    test::JsonWorld second(kDataDir);
    ASSERT_TRUE(second.LoadText(written.dump(2), "written.json")) << ::testing::PrintToString(second.Problems());
    // Equal output from both worlds shows that writing loses nothing between passes. It would not
    // reveal a field that the writer leaves out both times, so the checks below look at members
    // directly.
    EXPECT_EQ(SceneWriter::Write(second.world()), written);

    Probe& p = *second.Get("A").GetComponent<Probe>();
    Probe& q = *second.Get("B").GetComponent<Probe>();
    EXPECT_EQ(p.big, 9007199254740993);
    EXPECT_EQ(p.peer.Get(), &q);
    EXPECT_EQ(p.where.Get(), &second.Get("B").GetTransform());
    EXPECT_EQ(p.mood, probe::Mood::Angry);
    EXPECT_EQ(p.steps[1].label, "second");
    EXPECT_FALSE(q.Enabled());
    EXPECT_FALSE(second.Get("B").ActiveSelf());
    EXPECT_NEAR(second.Get("A").GetTransform().LocalEulerAngles().y, 90, 1e-3);
    EXPECT_EQ(p.onPoke.Calls().size(), 3u);
    EXPECT_EQ(p.clock(), 42.5f);
    EXPECT_EQ(p.data->title, "shared");
}

TEST(EditorEvents, CallInOrderWithTheirArgumentsAndSkipDeadTargets) {
    test::JsonWorld w(kDataDir);
    ASSERT_TRUE(w.LoadText(kRichScene));
    Probe& p = *w.Get("A").GetComponent<Probe>();
    Probe& q = *w.Get("B").GetComponent<Probe>();
    int listened = 0;
    p.onPoke.AddListener([&] { ++listened; });
    p.onPoke.Invoke();
    // The event lists Poke on "b", Add on "a", then Say on "b". Each probe keeps its own list, so
    // "b" shows its two calls in order and "a" shows only Add.
    EXPECT_EQ(q.calls, (std::vector<std::string>{"b.Poke", "b.Say(hi)"}));
    EXPECT_EQ(p.calls, (std::vector<std::string>{"a.Add(7)"}));
    EXPECT_EQ(listened, 1);

    // No step follows, so the target must count as dead as soon as Destroy is called. From here on
    // the test no longer reads q, whose object is gone.
    w->Destroy(w.Get("B"));
    p.onPoke.Invoke();
    // The second Invoke adds one more Add on "a", making two; the dead target's calls are skipped
    // without stopping the listener.
    EXPECT_EQ(p.calls.size(), 2u);
    EXPECT_EQ(listened, 2);
    EXPECT_FALSE(p.clock);  // its target is gone
    EXPECT_EQ(p.clock(), 0.0f);
}

struct BadValue {
    const char* name;
    // Holds a JSON fragment such as "count": 1.5, without braces, since the surrounding object
    // comes from the test.
    const char* component;  // the Probe's fields, spliced into the scene
    const char* pointer;
    const char* message;
};
void PrintTo(const BadValue& b, std::ostream* os) { *os << b.name; }

class BadValues : public ::testing::TestWithParam<BadValue> {};

TEST_P(BadValues, AreRefusedWithPointerAndMessage) {
    test::JsonWorld w(kDataDir);
    // Object "a" carries the faulty Probe and "b" carries no component, so rows can refer to an
    // existing object that lacks the requested type. The loaded text is named s.json, and that
    // name opens the expected line.
    std::string scene = std::string(R"({ "objects": [ { "id": "a", "name": "A", "components": [ { "type": "Probe", )") +
                        GetParam().component + R"( } ] }, { "id": "b", "name": "B" } ] })";
    EXPECT_FALSE(w.LoadText(scene, "s.json"));
    // A refused scene must leave nothing behind, not even the valid object "b".
    EXPECT_TRUE(w->Objects().empty());
    // One mistake must give one problem, with no follow-up errors caused by the first.
    ASSERT_EQ(w.Problems().size(), 1u) << ::testing::PrintToString(w.Problems());
    // The whole line is compared, so rewording a loader message means changing its row here.
    EXPECT_EQ(w.Problems()[0], std::string("s.json: ") + GetParam().pointer + ": " + GetParam().message);
}

// Pointers reach as deep as the fault: for "offset": [0, 1e6, 0] the second element is over the
// 100000 bound, so the path ends in /offset/1, whereas a list of the wrong length is blamed on
// /offset itself. For a float, 1e39 exceeds the range of about 3.4e38, but inside a vector the
// same number is reported against the vector bound. -1e400 does not even fit a double, so the
// message repeats it as written.
const BadValue kBadValues[] = {
    {"IntegerWithAFraction", R"("count": 1.5)", "/objects/0/components/0/count", "expected an integer, got 1.5"},
    {"UnsignedOutOfRange", R"("mask": -1)", "/objects/0/components/0/mask", "value -1 is out of range (0 to 4294967295)"},
    // Every number lands finite: a float field refuses what only a double holds, and vectors
    // (sizes, offsets) are bounded so that physics and navigation are never handed them.
    {"FloatBeyondFloatRange", R"("speed": 1e39)", "/objects/0/components/0/speed", "value 1e+39 is out of range (-3.402823466e+38 to 3.402823466e+38)"},
    {"NumberBeyondDoubleRange", R"("precise": -1e400)", "/objects/0/components/0/precise", "number -1e400 is beyond the range of numbers"},
    {"VectorBeyondItsBound", R"("offset": [0, 1e6, 0])", "/objects/0/components/0/offset/1", "value 1000000.0 is beyond 100000, the bound of a vector component"},
    {"VectorInfinite", R"("size": [1e39, 0])", "/objects/0/components/0/size/0", "value 1e+39 is beyond 100000, the bound of a vector component"},
    {"ColourBeyondItsBound", R"("tint": [1e19, 0, 0])", "/objects/0/components/0/tint/0", "value 1e+19 is beyond 100000, the bound of a vector component"},
    {"ListOfFloatsBeyondFloatRange", R"("pair": [0, 1e300])", "/objects/0/components/0/pair/1", "value 1e+300 is out of range (-3.402823466e+38 to 3.402823466e+38)"},
    {"VectorOfTheWrongSize", R"("offset": [1, 2])", "/objects/0/components/0/offset", "expected [x, y, z], got a list of 2"},
    {"ColourText", R"("tint": "#12345")", "/objects/0/components/0/tint", "expected a colour \"#rrggbb\" or \"#rrggbbaa\", got \"#12345\""},
    {"EnumName", R"("mood": "Sad")", "/objects/0/components/0/mood", "\"Sad\" is not a value of Mood (Calm, Angry)"},
    {"ListElement", R"("list": [1, "two"])", "/objects/0/components/0/list/1", "expected an integer, got a string"},
    {"RecordField", R"("step": { "tme": 1 })", "/objects/0/components/0/step/tme", "unknown field \"tme\" of Step"},
    {"ComponentNotOnTheObject", R"("peer": "#b")", "/objects/0/components/0/peer", "object \"b\" has no Probe component"},
    {"ObjectReferenceWithAType", R"("other": "#b/Probe")", "/objects/0/components/0/other", "a reference to a scene object or transform is written \"#b\""},
    {"NotAReference", R"("other": "b")", "/objects/0/components/0/other", "expected a reference \"#id\" or \"#id/Type\", got \"b\""},
    {"EventMethodUnknown", R"("onPoke": [ { "target": "#a/Probe", "call": "Jump" } ])", "/objects/0/components/0/onPoke/0/call", "Probe has no method \"Jump\""},
    {"EventArgumentOfTheWrongType", R"("onPoke": [ { "target": "#a/Probe", "call": "Add", "arg": "x" } ])", "/objects/0/components/0/onPoke/0/arg", "expected an integer, got a string"},
    {"EventArgumentToAMethodWithout", R"("onPoke": [ { "target": "#a/Probe", "call": "Poke", "arg": 1 } ])", "/objects/0/components/0/onPoke/0/arg", "Probe.Poke takes no argument"},
    {"EventTargetWithoutType", R"("onPoke": [ { "target": "#a", "call": "Poke" } ])", "/objects/0/components/0/onPoke/0/target", "a call's target names a component: \"#id/Type\", got \"#a\""},
    {"EventTargetTypeNotOnObject", R"("onPoke": [ { "target": "#b/Probe", "call": "Poke" } ])", "/objects/0/components/0/onPoke/0/target", "object \"b\" has no Probe component"},
    {"DelegateFunctionUnknown", R"("clock": { "target": "#a/Probe", "call": "Poke" })", "/objects/0/components/0/clock/call", "Probe has no float function \"Poke\""},
    {"MissingTemplate", R"("spawn": "Nope")", "/objects/0/components/0/spawn", "missing template \"Nope\" (no file resources/Nope.json)"},
    {"AssetOfAnotherType", R"("data": "assets/other.json")", "/objects/0/components/0/data", "asset \"assets/other.json\" is a OtherData, not a ProbeData"},
    {"ResourceNameLeavingTheFolder", R"("spawn": "../scenes/probes_a")", "/objects/0/components/0/spawn", "\"../scenes/probes_a\" contains \"..\"; names and paths cannot leave the data folder"},
};

// The row's name becomes the test's suffix, so it must be unique and purely alphanumeric or
// underscore.
INSTANTIATE_TEST_SUITE_P(Table, BadValues, ::testing::ValuesIn(kBadValues),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
