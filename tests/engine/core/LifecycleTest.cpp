/*
 * Drives whole worlds frame by frame and checks what their components and clocks did. The first
 * half is a table: each row acts on a fresh world while its components append to one shared log,
 * and the finished log must equal the row's list exactly, so both a missing hook and an extra one
 * fail. The later tests read state directly: references to destroyed objects, timed destruction,
 * scaled and unscaled time, physics step counts and key edges. A destruction asked for between
 * frames takes effect within the call, while one asked for during a frame waits for that frame's
 * end, and several tests rely on that difference.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/sequence/Sequence.h"
#include "support/TestWorld.h"

using namespace hs;

namespace {

// Shared by every Recorder and by the table's actions, so it outlives each world. HookOrder clears
// it before making a world, because hooks of an earlier test may have left entries in it.
std::vector<std::string> g_log;

class Recorder : public Component {
public:
    std::string tag;
    void OnCreate() override { g_log.push_back(tag + ".create"); }
    void OnEnable() override { g_log.push_back(tag + ".enable"); }
    void OnStart() override { g_log.push_back(tag + ".start"); }
    void OnUpdate() override { g_log.push_back(tag + ".update"); }
    void OnDisable() override { g_log.push_back(tag + ".disable"); }
    void OnDestroy() override { g_log.push_back(tag + ".destroy"); }
};

// The tag is set only after AddComponent returns, so a hook run inside that call would log an
// empty tag. Inside a construction pass the hooks wait, which is why the table can expect
// "a.create", and why a component disabled here is created but not enabled.
Recorder& Rec(SceneObject& o, const std::string& tag, bool enabled = true) {
    auto& r = o.AddComponent<Recorder>();
    r.tag = tag;
    r.SetEnabled(enabled);
    return r;
}

using Events = std::vector<std::string>;

struct Case {
    // Also becomes the last part of the test's name, so it must be unique in the table and hold
    // only letters, digits and underscores.
    const char* name;
    std::function<void(test::TestWorld&)> act;
    Events expected;
};

// GoogleTest finds this by argument lookup and prints the name in place of the raw bytes of the
// struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class HookOrder : public ::testing::TestWithParam<Case> {};

TEST_P(HookOrder, RunsHooksInTheDocumentedOrder) {
    g_log.clear();
    test::TestWorld w;
    GetParam().act(w);
    // Compared while the world is still alive, so hooks run by its teardown are not part of the
    // expected list.
    EXPECT_EQ(g_log, GetParam().expected);
}

// Builds a, a/b, a/c (c inactive) inside one construction pass, as a scene load does.
void BuildTree(test::TestWorld& w, bool cActive = false, bool bEnabled = true) {
    // Holds the hooks back until the tree is complete: c is already inactive and b's enabled flag
    // already set when the first hook runs. Without it the tags and flags below would come too
    // late.
    World::Construction pass(w.world());
    auto& a = w.Create("a");
    auto& b = w.Create("b", &a);
    auto& c = w.Create("c", &a);
    c.SetActive(cActive);
    Rec(a, "a");
    Rec(b, "b", bEnabled);
    Rec(c, "c");
    pass.AddRoot(a);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HookOrder,
    ::testing::Values(
        Case{"LoadWithActiveAndInactiveObjects", [](test::TestWorld& w) { BuildTree(w); },
             {"a.create", "a.enable", "b.create", "b.enable"}},
        Case{"ComponentDisabledInData", [](test::TestWorld& w) { BuildTree(w, false, false); },
             {"a.create", "a.enable", "b.create"}},
        Case{"InactiveObjectCreatedOnFirstActivation",
             [](test::TestWorld& w) {
                 BuildTree(w);
                 // Drops the load's entries. c has none among them, since an inactive object is
                 // not created on load; its create therefore shows up at the first activation
                 // below and not at the second.
                 g_log.clear();
                 w.Get("a/c").SetActive(true);
                 w.Get("a/c").SetActive(false);
                 w.Get("a/c").SetActive(true);
             },
             {"c.create", "c.enable", "c.disable", "c.enable"}},
        Case{"DeactivatingASubtreeRunsDisableInsideTheCall",
             [](test::TestWorld& w) {
                 BuildTree(w, true);
                 g_log.clear();
                 w.Get("a").SetActive(false);
                 // A marker between the two calls: the three disables must stand before it, so
                 // they ran inside SetActive and were not put off to a later frame.
                 g_log.push_back("returned");
                 w.Get("a").SetActive(true);
                 g_log.push_back("returned again");
             },
             {"a.disable", "b.disable", "c.disable", "returned", "a.enable", "b.enable", "c.enable",
              "returned again"}},
        Case{"FirstFrameStartsThenUpdates",
             [](test::TestWorld& w) {
                 BuildTree(w);
                 g_log.clear();
                 w.Step();
             },
             {"a.start", "b.start", "a.update", "b.update"}},
        Case{"AFrameRunsStartPhysicsUpdateSequencesThenDestruction",
             [](test::TestWorld& w) {
                 struct Stages : Component {
                     int updates = 0;
                     Sequence Later() {
                         // Started in the first frame, so it resumes in the second, after that
                         // frame's update.
                         co_await NextFrame();
                         g_log.push_back("sequence");
                     }
                     void OnStart() override {
                         g_log.push_back("start");
                         StartSequence(*this, Later());
                     }
                     void OnPhysicsStep() override { g_log.push_back("physics"); }
                     void OnUpdate() override {
                         g_log.push_back("update");
                         // The request comes in the second update, yet "sequence" is still logged
                         // before "disable": the object lives on through the sequence stage of the
                         // frame that destroys it.
                         if (++updates == 2) GetWorld().Destroy(Owner());
                     }
                     void OnDisable() override { g_log.push_back("disable"); }
                     void OnDestroy() override { g_log.push_back("destroy"); }
                 };
                 w.Create("s").AddComponent<Stages>();
                 // Two frames of 0.02 s, each worth exactly one physics step, so "physics" appears
                 // once per frame.
                 w.Step(0.02f, 2);
             },
             {"start", "physics", "update", "physics", "update", "sequence", "disable", "destroy"}},
        Case{"DestroyDuringAFrameWaitsForTheEndOfTheFrame",
             [](test::TestWorld& w) {
                 auto& a = w.Create("a");
                 struct Killer : Component {
                     Ref<SceneObject> victim;
                     void OnUpdate() override {
                         if (victim) {
                             GetWorld().Destroy(*victim);
                             g_log.push_back(victim ? "still alive" : "gone");
                         }
                     }
                 };
                 auto& v = w.Create("v");
                 Rec(v, "v");
                 // Added after v's Recorder, although its object was made first. The expected log
                 // has "v.update" before "still alive", so the order of adding the components
                 // decides here, not the order of the objects.
                 a.AddComponent<Killer>().victim = Ref<SceneObject>(v);
                 g_log.clear();
                 w.Step();
                 g_log.push_back(w->Find("v") ? "found" : "not found");
             },
             {"v.start", "v.update", "still alive", "v.disable", "v.destroy", "not found"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Refs, DeadRefReadsAsNullAndDereferenceThrowsAClearError) {
    test::TestWorld w;
    auto& o = w.Create("o");
    auto& r = Rec(o, "r");
    Ref<Recorder> ref(r);
    Ref<SceneObject> obj(o);
    EXPECT_TRUE(ref);
    // No frame is running, so the object is gone when the call returns and the references can be
    // checked at once.
    w->Destroy(o);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(obj);
    EXPECT_EQ(ref.Get(), nullptr);
    // New objects take the freed slots; the old handles still read as null, not as them.
    auto& again = w.Create("again");
    auto& fresh = Rec(again, "fresh");
    EXPECT_FALSE(ref);
    EXPECT_FALSE(obj);
    EXPECT_EQ(Ref<Recorder>(fresh).Get(), &fresh);
    try {
        (void)ref->tag;
        ADD_FAILURE() << "no error";
    } catch (const DeadRefError& e) {
        EXPECT_NE(std::string(e.what()).find("use of a destroyed"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("Recorder"), std::string::npos) << e.what();
    }
}

TEST(Refs, AHookThatDereferencesADeadRefIsLoggedAndTheFrameGoesOn) {
    test::TestWorld w;
    struct Holder : Component {
        Ref<SceneObject> target;
        int after = 0;
        // Throws when target is dead or was never set. The world catches it at the hook, logs it
        // and moves on to the next component.
        void OnUpdate() override { target->SetName("x"); }
    };
    struct After : Component {
        int frames = 0;
        void OnUpdate() override { ++frames; }
    };
    auto& dead = w.Create("dead");
    auto& p = w.Create("Level");
    auto& holder = w.Create("Holder", &p);
    holder.AddComponent<Holder>().target = Ref<SceneObject>(dead);
    // Made after Holder, so its update count shows that the same frame went on past the failing
    // hook.
    auto& after = w.Create("After").AddComponent<After>();
    w->Destroy(dead);
    LogCapture log;
    w.Step();
    // Must stop the test on failure, since the checks below index the first line.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("'Level/Holder'"), std::string::npos) << log.Lines()[0];
    // The component's type and the hook, apart from the object's path that shares its name.
    EXPECT_NE(log.Lines()[0].find("Holder.OnUpdate"), std::string::npos) << log.Lines()[0];
    EXPECT_NE(log.Lines()[0].find("destroyed"), std::string::npos) << log.Lines()[0];
    EXPECT_EQ(after.frames, 1);

    // Failing the same way every frame is still the one line; another holder failing is its own.
    w.Step(1.0f / 60, 10);
    EXPECT_EQ(log.Lines().size(), 1u);
    w.Create("Second").AddComponent<Holder>().target = Ref<SceneObject>();
    w.Step();
    EXPECT_EQ(log.Lines().size(), 2u);
    // 1 + 10 + 1 frames, none of them cut short by the failing hooks.
    EXPECT_EQ(after.frames, 12);
}

TEST(Destruction, TimedDestructionWaitsForScaledTimeWhateverTheObjectsActiveState) {
    test::TestWorld w;
    SceneObject& o = w.Create("o");
    w.Create("child", &o);
    Ref<SceneObject> obj = o;
    // Due after 0.5 s of scaled time: 0.25 s in the first step, nothing in the four at scale 0,
    // then the last 0.25 s. Each step stays below the delta clamp of 1/3 s, so none is shortened.
    w->Destroy(o, 0.5f);
    w->Destroy(o, 0.5f);  // asking twice destroys once
    w.Step(0.25f);
    o.SetActive(false);
    w->SetTimeScale(0);
    w.Step(0.25f, 4);  // stopped time does not count
    ASSERT_TRUE(obj);
    w->SetTimeScale(1);
    w.Step(0.25f);
    EXPECT_FALSE(obj);
    // The child goes with its parent.
    EXPECT_EQ(w->FindByName("child"), nullptr);
    // A delay of 0 is the plain request: gone at the end of the frame.
    Ref<SceneObject> now = w.Create("now");
    w->Destroy(*now, 0);
    EXPECT_FALSE(now);
}

TEST(Time, TimeScaleZeroStopsScaledTimeAndPhysicsButNotUnscaledTime) {
    test::TestWorld w;
    struct Counter : Component {
        int steps = 0;
        void OnPhysicsStep() override { ++steps; }
    };
    auto& c = w.Create("c").AddComponent<Counter>();
    w->SetTimeScale(0);
    w.Step(0.1f, 10);
    EXPECT_FLOAT_EQ(w->GetTime().time, 0);
    EXPECT_NEAR(w->GetTime().unscaledTime, 1.0f, 1e-5);
    EXPECT_EQ(c.steps, 0);
    w->SetTimeScale(1);
    w.Step(0.1f);
    // 0.1 s at 0.02 s a step. The ten stopped frames left nothing saved up, or there would be
    // more.
    EXPECT_EQ(c.steps, 5);
}

TEST(Time, FixedStepAccumulatesOverUnevenFramesAndHugeDeltasAreClamped) {
    test::TestWorld w;
    struct Counter : Component {
        int steps = 0;
        void OnPhysicsStep() override { ++steps; }
    };
    auto& c = w.Create("c").AddComponent<Counter>();
    w.Step(0.015f);  // 0.015
    EXPECT_EQ(c.steps, 0);
    w.Step(0.015f);  // 0.030 → one step, 0.010 left
    EXPECT_EQ(c.steps, 1);
    w.Step(0.031f);  // 0.041 → two steps
    EXPECT_EQ(c.steps, 3);
    w.Step(10.0f);  // clamped to 1/3 s: 16 steps due, at most 8 run
    EXPECT_NEAR(w->GetTime().deltaTime, 1.0f / 3.0f, 1e-6);
    // The 3 steps so far plus the 8 allowed in one frame.
    EXPECT_EQ(c.steps, 11);
}

// The delta clamp and the physics step limit at their bound and just past it: a frame of exactly
// the limit keeps it, one a float past it is held to it; eight steps' worth runs eight, nine's
// worth still eight.
TEST(Time, TheDeltaClampAndTheStepLimit_HoldAtTheirBoundAndOnePast) {
    struct Counter : Component {
        int steps = 0;
        void OnPhysicsStep() override { ++steps; }
    };
    struct Case {
        const char* name;
        float dt;
        float delta;
        int steps;
    };
    const float limit = Time::kMaxDelta;
    // A step is 0.02 s, so 0.14, 0.16 and 0.18 s are worth 7, 8 and 9 steps. The clamp itself, 1/3
    // s, is worth 16, so the rows around it run into the step limit too.
    const Case cases[] = {
        {"a float below the clamp", std::nextafter(limit, 0.0f), std::nextafter(limit, 0.0f), 8},
        {"the clamp", limit, limit, 8},
        {"a float past the clamp", std::nextafter(limit, 1.0f), limit, 8},
        {"seven steps' worth", 0.14f, 0.14f, 7},
        {"eight steps' worth: the step limit", 0.16f, 0.16f, 8},
        {"nine steps' worth", 0.18f, 0.18f, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each row, so no leftover physics time carries into the next count.
        test::TestWorld w;
        auto& counter = w.Create("c").AddComponent<Counter>();
        w.Step(c.dt);
        // Exact equality on purpose: EXPECT_FLOAT_EQ accepts values a few floats apart and could
        // not tell the rows around the clamp from each other.
        EXPECT_EQ(w->GetTime().unscaledDeltaTime, c.delta);
        EXPECT_EQ(w->GetTime().deltaTime, c.delta);
        EXPECT_EQ(counter.steps, c.steps);
    }
}

// A long frame is clamped before the time scale applies: at 2 it gives twice the clamp of scaled
// time, at 0.5 half of it, while unscaled time keeps the clamp itself.
TEST(Time, ALongFrameAtTimeScalesOtherThanZeroAndOne_IsClampedBeforeScaling) {
    struct Case {
        float scale;
        float dt;
        float scaled;
    };
    const float limit = Time::kMaxDelta;
    // Scaling first would give other numbers: 10 s at 0.5 is 5 s, clamped to 1/3, where 1/6 is
    // expected. 0.3 s at 2 must give 0.6, so the scaled result is not clamped again.
    const Case cases[] = {{0.5f, 10.0f, limit * 0.5f}, {2.0f, 10.0f, limit * 2.0f},
                          {0.5f, 0.3f, 0.15f},          {2.0f, 0.3f, 0.6f}};
    for (const Case& c : cases) {
        SCOPED_TRACE("time scale " + std::to_string(c.scale) + ", frame of " + std::to_string(c.dt) + " s");
        test::TestWorld w;
        w->SetTimeScale(c.scale);
        w.Step(c.dt);
        EXPECT_FLOAT_EQ(w->GetTime().unscaledDeltaTime, std::min(c.dt, limit));
        EXPECT_FLOAT_EQ(w->GetTime().deltaTime, c.scaled);
        EXPECT_FLOAT_EQ(w->GetTime().time, c.scaled);
        EXPECT_FLOAT_EQ(w->GetTime().unscaledTime, std::min(c.dt, limit));
    }
}

TEST(Input, KeyEdgesHoldForExactlyOneFrame) {
    test::TestWorld w;
    // Queued input takes effect in the next Step, so each change is queued before the frame that
    // should see it.
    w->GetInput().QueueKey(Key::Space, true);
    w.Step();
    EXPECT_TRUE(w->GetInput().GetKeyDown(Key::Space));
    // Nothing new is queued: the edge ends with its frame while the key still reads as held.
    w.Step();
    EXPECT_FALSE(w->GetInput().GetKeyDown(Key::Space));
    EXPECT_TRUE(w->GetInput().GetKey(Key::Space));
    w->GetInput().QueueKey(Key::Space, false);
    w.Step();
    EXPECT_TRUE(w->GetInput().GetKeyUp(Key::Space));
    EXPECT_FALSE(w->GetInput().GetKey(Key::Space));
}

}  // namespace
