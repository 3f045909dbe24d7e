/*
 * Drives the static event bus through its add, remove, broadcast and count calls, and checks call
 * order, exact error texts, changes made while a broadcast runs, allocation counts and use by
 * world components. Recording handlers append strings through one global pointer that the fixture
 * aims at its own vector, so a test proves who ran, and in what order, by comparing that vector.
 * Listeners are values made from a handler and, for members, a target address, so a removal may
 * pass a freshly built equal value. Tests must remove their listeners before the fixture's
 * teardown, which expects a total of zero.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/CountingAllocator.h"
#include "engine/core/SceneObject.h"
#include "game/core/EventCenter.h"
#include "support/TestWorld.h"

namespace hs {
namespace {

// Non-owning, and set only between the fixture's SetUp and TearDown. The recording handlers
// dereference it unchecked, so while a test holds it at null it may broadcast only to events whose
// listeners do not log.
std::vector<std::string>* g_log = nullptr;

// A listener is tied to the address of its recorder, so a recorder has to stay alive and in place
// until its listeners are removed.
struct Recorder {
    std::string name;
    void OnEvent() { g_log->push_back(name); }
    // Same body as OnEvent: the optimiser may fold the two, but they must stay two handlers.
    void OnEventToo() { g_log->push_back(name); }
    // Puts the argument into the log entry: recorder "b" given 2 writes "b:2", so one string
    // proves both the receiver and the value.
    void OnInt(int v) { g_log->push_back(name + ":" + std::to_string(v)); }
    // Accepts a null transform and logs "null" for it. It is connected here only for an add that
    // has to be refused.
    void OnTransform(Transform* t) { g_log->push_back(name + ":" + (t ? t->Owner().Name() : "null")); }
};

void FreeListener() { g_log->push_back("free"); }

class EventCenterTest : public ::testing::Test {
protected:
    // gtest builds a new fixture object for each test, so the log this points at starts empty.
    void SetUp() override { g_log = &log; }
    // Every test takes out what it put in: the registry outlives tests as it outlives scenes.
    void TearDown() override {
        // An EXPECT rather than an ASSERT, so that a leftover listener is reported and the pointer
        // below is still reset.
        EXPECT_EQ(EventCenter::TotalListenerCount(), 0u);
        g_log = nullptr;
    }
    // Each call builds a new value, equal to the earlier ones for the same recorder. That is why
    // the tests can add with one call and remove with another.
    static CallBack<> Plain(Recorder& r) { return CallBack<>::Connect<&Recorder::OnEvent>(&r); }
    static CallBack<int> WithInt(Recorder& r) { return CallBack<int>::Connect<&Recorder::OnInt>(&r); }

    std::vector<std::string> log;
    Recorder a{"a"}, b{"b"}, c{"c"};
};

// Turns a raised runtime_error into its text for comparison. When nothing is raised, the
// placeholder makes the comparison fail with a readable result. Exceptions of other types pass
// through to gtest.
std::string MessageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(nothing raised)";
}

TEST_F(EventCenterTest, Broadcast_WithoutListeners_DoesNothing) {
    // With no entry there is no kind to compare against, so calls with no argument, an int or a
    // float must all pass quietly.
    EXPECT_NO_THROW(EventCenter::Broadcast(EventDefine::ChaseStart));
    EXPECT_NO_THROW(EventCenter::Broadcast(EventDefine::ShowMask, 3));
    EXPECT_NO_THROW(EventCenter::Broadcast(static_cast<EventDefine>(99), 1.5f));
    // Broadcasting must not create an entry as a side effect.
    EXPECT_FALSE(EventCenter::HasEntry(EventDefine::ChaseStart));
}

TEST_F(EventCenterTest, Listeners_RunInRegistrationOrder_AcrossTargets) {
    // Registered as b, a, c on purpose: this differs from both name order and the members'
    // declaration order, so a bus that sorted by target would be caught.
    EventCenter::AddListener(EventDefine::ShowMask, WithInt(b));
    EventCenter::AddListener(EventDefine::ShowMask, WithInt(a));
    EventCenter::AddListener(EventDefine::ShowMask, WithInt(c));
    EventCenter::Broadcast(EventDefine::ShowMask, 2);
    EXPECT_EQ(log, (std::vector<std::string>{"b:2", "a:2", "c:2"}));
    for (Recorder* r : {&a, &b, &c}) EventCenter::RemoveListener(EventDefine::ShowMask, WithInt(*r));
}

// Listeners sharing a handler are called through one loop per run of them; runs of
// different handlers (members, free functions, plain function pointers) must still interleave
// in registration order, and a removal that joins two runs must keep it.
TEST_F(EventCenterTest, RunsOfOneHandler_AmongOthers_KeepRegistrationOrder) {
    // The unary plus turns the capture-free lambda into a plain function pointer, which is then
    // handed over as a run-time value instead of a template argument.
    auto lambda = +[] { g_log->push_back("lambda"); };
    auto other = [](Recorder& r) { return CallBack<>::Connect<&Recorder::OnEventToo>(&r); };
    // The runs are OnEvent for a and b, OnEventToo for c, OnEvent for c, the free function, the
    // lambda, and OnEvent for a. Recorder c appears under both handlers back to back, so taking
    // out the first leaves two OnEvent runs side by side.
    const std::vector<CallBack<>> order = {Plain(a), Plain(b),  other(c), Plain(c),
                                           CallBack<>::Connect<&FreeListener>(), CallBack<>(lambda), Plain(a)};
    for (const auto& l : order) EventCenter::AddListener(EventDefine::ChaseStart, l);
    EventCenter::Broadcast(EventDefine::ChaseStart);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c", "c", "free", "lambda", "a"}));
    log.clear();
    // Joins the run of a and b with the single c that follows. The expected log loses one "c" and
    // keeps everything else in place.
    EventCenter::RemoveListener(EventDefine::ChaseStart, other(c));
    EventCenter::Broadcast(EventDefine::ChaseStart);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c", "free", "lambda", "a"}));
    // Plain(a) occurs twice in the list, so it is removed twice, matching its two adds.
    for (const auto& l : order)
        if (!(l == other(c))) EventCenter::RemoveListener(EventDefine::ChaseStart, l);
}

TEST_F(EventCenterTest, SameListenerTwice_RunsTwice_AndOneRemovalTakesOutTheLastOne) {
    EventCenter::AddListener(EventDefine::ChaseStart, Plain(a));
    EventCenter::AddListener(EventDefine::ChaseStart, Plain(b));
    EventCenter::AddListener(EventDefine::ChaseStart, Plain(a));
    EventCenter::Broadcast(EventDefine::ChaseStart);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "a"}));

    log.clear();
    EventCenter::RemoveListener(EventDefine::ChaseStart, Plain(a));  // a fresh value, same pair
    EventCenter::Broadcast(EventDefine::ChaseStart);
    // Shows which copy went: from a, b, a, dropping the last leaves a, b, while dropping the first
    // would have left b, a.
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));

    EventCenter::RemoveListener(EventDefine::ChaseStart, Plain(a));
    EventCenter::RemoveListener(EventDefine::ChaseStart, Plain(b));
}

TEST_F(EventCenterTest, RemovingAListenerNeverAdded_FromAnEventWithOthers_ChangesNothing) {
    EventCenter::AddListener(EventDefine::EnemyLeave, Plain(a));
    // The event has an entry of the same kind, so a listener that is not found is ignored. An
    // event with no entry raises an error instead, as other tests check.
    EXPECT_NO_THROW(EventCenter::RemoveListener(EventDefine::EnemyLeave, Plain(b)));
    // Same target, other handler: not the registered pair either.
    EXPECT_NO_THROW(EventCenter::RemoveListener(EventDefine::EnemyLeave, CallBack<>::Connect<&FreeListener>()));
    EXPECT_EQ(EventCenter::ListenerCount(EventDefine::EnemyLeave), 1u);
    EventCenter::Broadcast(EventDefine::EnemyLeave);
    EXPECT_EQ(log, (std::vector<std::string>{"a"}));
    EventCenter::RemoveListener(EventDefine::EnemyLeave, Plain(a));
}

TEST_F(EventCenterTest, TwoHandlersOfOneTarget_AreTwoListeners_EvenWithTheSameCode) {
    auto too = CallBack<>::Connect<&Recorder::OnEventToo>(&a);
    // Comparing code addresses alone could make these equal if the linker merged the two identical
    // bodies.
    EXPECT_NE(Plain(a), too);
    EventCenter::AddListener(EventDefine::Back, Plain(a));
    EventCenter::AddListener(EventDefine::Back, too);
    EventCenter::RemoveListener(EventDefine::Back, too);
    // The second removal must find nothing. If the two handlers compared equal, it would take out
    // Plain(a) and the count below would be 0 instead of 1.
    EventCenter::RemoveListener(EventDefine::Back, too);
    EXPECT_EQ(EventCenter::ListenerCount(EventDefine::Back), 1u);
    EventCenter::RemoveListener(EventDefine::Back, Plain(a));
    EXPECT_FALSE(EventCenter::HasEntry(EventDefine::Back));
}

TEST_F(EventCenterTest, RemovingTheLastListener_DropsTheEntry_SoRemovingAgainRaisesNoEventCode) {
    EventCenter::AddListener(EventDefine::Escape, Plain(a));
    EventCenter::RemoveListener(EventDefine::Escape, Plain(a));
    EXPECT_FALSE(EventCenter::HasEntry(EventDefine::Escape));
    // The text tells the cases apart: an entry kept without a value would raise the "no delegate"
    // message, not this "no event code" one.
    EXPECT_EQ(MessageOf([&] { EventCenter::RemoveListener(EventDefine::Escape, Plain(a)); }),
              "移除监听错误：没有事件码Escape");
}

// Each mismatch raises its fixed message and leaves the registered listeners as they were.
TEST_F(EventCenterTest, Mismatches_RaiseTheirFixedMessages_AndLeaveTheTableUnchanged) {
    // A typed variable, because a bare nullptr argument would have its own type and not be a
    // Transform*.
    Transform* noTransform = nullptr;
    // One failing call: a label for the trace, the call itself and the whole text it must raise.
    struct Case {
        const char* what;
        std::function<void()> act;
        std::string message;
    };
    // The lambdas only run in the loop further down, after the entries they rely on exist. By then
    // ChaseStart holds a plain listener, ShowMask an int listener, Back an entry without a value,
    // and WrongHide nothing, and the expected messages follow from those four states.
    const std::vector<Case> cases = {
        {"add int to a plain event", [&] { EventCenter::AddListener(EventDefine::ChaseStart, WithInt(b)); },
         "尝试为事件ChaseStart添加不同类型的委托，当前事件所对应的委托是CallBack，要添加的委托类型为CallBack<int>"},
        {"add transform to an int event",
         [&] { EventCenter::AddListener(EventDefine::ShowMask, CallBack<Transform*>::Connect<&Recorder::OnTransform>(&b)); },
         "尝试为事件ShowMask添加不同类型的委托，当前事件所对应的委托是CallBack<int>，要添加的委托类型为CallBack<Transform*>"},
        {"remove from an event never used", [&] { EventCenter::RemoveListener(EventDefine::WrongHide, Plain(a)); },
         "移除监听错误：没有事件码WrongHide"},
        {"remove from an entry without a value", [&] { EventCenter::RemoveListener(EventDefine::Back, Plain(a)); },
         "移除监听错误：事件Back没有对应的委托"},
        {"remove another kind", [&] { EventCenter::RemoveListener(EventDefine::ShowMask, Plain(a)); },
         "移除监听错误：尝试为事件ShowMask移除不同类型的委托，当前委托类型为CallBack<int>，要移除的委托类型为CallBack"},
        {"broadcast without the int", [&] { EventCenter::Broadcast(EventDefine::ShowMask); },
         "广播事件错误：事件ShowMask对应委托具有不同的类型"},
        {"broadcast a float to an int event", [&] { EventCenter::Broadcast(EventDefine::ShowMask, 1.0f); },
         "广播事件错误：事件ShowMask对应委托具有不同的类型"},
        {"broadcast to an entry without a value", [&] { EventCenter::Broadcast(EventDefine::Back); },
         "广播事件错误：事件Back对应委托具有不同的类型"},
        {"broadcast a transform without its listeners' kind", [&] { EventCenter::Broadcast(EventDefine::ChaseStart, noTransform); },
         "广播事件错误：事件ChaseStart对应委托具有不同的类型"},
    };

    EventCenter::AddListener(EventDefine::ChaseStart, Plain(a));
    EventCenter::AddListener(EventDefine::ShowMask, WithInt(a));
    EventCenter::AddListener(EventDefine::Back, CallBack<>());  // an entry that holds no value
    ASSERT_TRUE(EventCenter::HasEntry(EventDefine::Back));

    // The state is checked after each case, not just at the end, because the next case needs the
    // same entries and a change would otherwise be blamed on the wrong call.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(MessageOf(k.act), k.message);
        EXPECT_TRUE(log.empty()) << "no listener runs on a failed call";
        EXPECT_EQ(EventCenter::ListenerCount(EventDefine::ChaseStart), 1u);
        EXPECT_EQ(EventCenter::ListenerCount(EventDefine::ShowMask), 1u);
        EXPECT_FALSE(EventCenter::HasEntry(EventDefine::WrongHide));
    }
    // Counts alone would not show that the original listeners are still the ones registered, so
    // both events are broadcast once properly.
    EventCenter::Broadcast(EventDefine::ChaseStart);
    EventCenter::Broadcast(EventDefine::ShowMask, 4);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "a:4"}));

    EventCenter::RemoveListener(EventDefine::ChaseStart, Plain(a));
    EventCenter::RemoveListener(EventDefine::ShowMask, WithInt(a));
    // The value-less entry can only be replaced by a real listener; then it goes with it.
    EventCenter::AddListener(EventDefine::Back, Plain(a));
    EventCenter::RemoveListener(EventDefine::Back, Plain(a));
    EXPECT_FALSE(EventCenter::HasEntry(EventDefine::Back));
}

TEST_F(EventCenterTest, KindNames_TellArgumentCountAndTypesApart) {
    // These names are the ones put into the mismatch messages. With no arguments the angle
    // brackets are left out, and std::string appears as "string".
    EXPECT_EQ(EventCenter::KindName<>(), "CallBack");
    EXPECT_EQ(EventCenter::KindName<int>(), "CallBack<int>");
    EXPECT_EQ(EventCenter::KindName<Transform*>(), "CallBack<Transform*>");
    // The extra parentheses keep the preprocessor from splitting the macro argument at the commas
    // of the template list.
    EXPECT_EQ((EventCenter::KindName<int, float, std::string, bool, Transform*>()),
              "CallBack<int, float, string, bool, Transform*>");
}

TEST_F(EventCenterTest, FiveArguments_ReachTheListenerInOrder) {
    std::string got;
    auto listener = [&](int i, float f, const std::string& s, bool b, char ch) {
        got = std::to_string(i) + "," + std::to_string(f) + "," + s + "," + (b ? "true" : "false") + "," + ch;
    };
    auto cb = CallBack<int, float, std::string, bool, char>::Bind(listener);
    EventCenter::AddListener(EventDefine::Back, cb);
    // The types are spelled out because they decide the kind: the literal "three" is not a
    // std::string by itself and would not match the listener.
    EventCenter::Broadcast<int, float, std::string, bool, char>(EventDefine::Back, 1, 2.5f, "three", true, 'x');
    // std::to_string prints a float with six decimals, hence 2.500000 for 2.5f.
    EXPECT_EQ(got, "1,2.500000,three,true,x");
    // A broadcast with the same count but another type is another kind.
    EXPECT_THROW((EventCenter::Broadcast<int, float, std::string, bool, int>(EventDefine::Back, 1, 2.5f, "", true, 0)),
                 std::runtime_error);
    EventCenter::RemoveListener(EventDefine::Back, cb);
}

TEST_F(EventCenterTest, TwoToFourArguments_EachKindReachesItsMemberListeners) {
    // Each handler starts its piece with its argument count and ends it with a semicolon, so a
    // single string shows which handlers ran, in what order and with what values.
    struct Sums {
        std::string got;
        void Two(int a, float b) { got += "2:" + std::to_string(a) + "," + std::to_string(b) + ";"; }
        void Three(int a, int b, const std::string& c) { got += "3:" + std::to_string(a + b) + c + ";"; }
        void Four(bool a, char b, int c, Transform* d) {
            // Starting from a std::string makes every following plus a concatenation, so the char
            // b is appended as a character and not added as a number.
            got += std::string("4:") + (a ? "t" : "f") + b + std::to_string(c) + (d ? "x" : "null") + ";";
        }
    } sums;
    auto two = CallBack<int, float>::Connect<&Sums::Two>(&sums);
    auto three = CallBack<int, int, std::string>::Connect<&Sums::Three>(&sums);
    auto four = CallBack<bool, char, int, Transform*>::Connect<&Sums::Four>(&sums);
    EventCenter::AddListener(EventDefine::EnemyLeave, two);
    EventCenter::AddListener(EventDefine::WrongHide, three);
    EventCenter::AddListener(EventDefine::NotHide, four);
    EventCenter::Broadcast(EventDefine::EnemyLeave, 1, 0.5f);
    EventCenter::Broadcast<int, int, std::string>(EventDefine::WrongHide, 2, 3, "a");
    // The cast gives the null pointer the Transform* type that the registered kind requires.
    EventCenter::Broadcast(EventDefine::NotHide, true, 'c', 7, static_cast<Transform*>(nullptr));
    // Three receives 2, 3 and "a" and writes their sum before the text, giving "3:5a;". Four
    // writes "t", the char, 7 and "null" for the missing transform.
    EXPECT_EQ(sums.got, "2:1,0.500000;3:5a;4:tc7null;");
    // The argument count alone does not make the kind: (int, int) is not (int, float).
    EXPECT_EQ(MessageOf([] { EventCenter::Broadcast(EventDefine::EnemyLeave, 1, 2); }),
              "广播事件错误：事件EnemyLeave对应委托具有不同的类型");
    // An empty callback still has a kind, and that kind is compared first, so the add is refused
    // although there is no handler to register.
    EXPECT_EQ(MessageOf([&] { EventCenter::AddListener(EventDefine::EnemyLeave, CallBack<int, int>()); }),
              "尝试为事件EnemyLeave添加不同类型的委托，当前事件所对应的委托是CallBack<int, float>，要添加的委托类型为CallBack<int, int>");
    EventCenter::RemoveListener(EventDefine::EnemyLeave, two);
    EventCenter::RemoveListener(EventDefine::WrongHide, three);
    EventCenter::RemoveListener(EventDefine::NotHide, four);
}

TEST_F(EventCenterTest, FreeFunctionsAndCaptureFreeLambdas_AreListenersToo) {
    auto lambda = +[] { g_log->push_back("lambda"); };
    EventCenter::AddListener(EventDefine::NotHide, CallBack<>::Connect<&FreeListener>());
    EventCenter::AddListener(EventDefine::NotHide, CallBack<>(lambda));
    EventCenter::Broadcast(EventDefine::NotHide);
    EXPECT_EQ(log, (std::vector<std::string>{"free", "lambda"}));
    // A listener made from a plain function pointer is matched by that pointer, so a second
    // wrapper around it removes the first.
    EventCenter::RemoveListener(EventDefine::NotHide, CallBack<>(lambda));
    EventCenter::RemoveListener(EventDefine::NotHide, CallBack<>::Connect<&FreeListener>());
}

// --- re-entrance: a broadcast calls the listeners registered when it started ---------------

struct Reentrant {
    explicit Reentrant(std::string n) : name(std::move(n)) {}
    std::string name;
    // Optional. It is assigned after construction, because the actions refer to the very objects
    // they are stored in or to others declared beside them.
    std::function<void()> action;
    // Logs before acting, so the call is on record even when the action throws or starts a nested
    // broadcast.
    void OnEvent() {
        g_log->push_back(name);
        if (action) action();
    }
    // Carries this object's address, so the object must not be moved or destroyed while
    // registered.
    CallBack<> Listener() { return CallBack<>::Connect<&Reentrant::OnEvent>(this); }
};

TEST_F(EventCenterTest, ListenerRemovingItselfAndALaterOne_DoesNotCutTheRunningBroadcast) {
    Reentrant first{"first"}, second{"second"}, third{"third"};
    first.action = [&] {
        EventCenter::RemoveListener(EventDefine::PlayerCatched, first.Listener());
        EventCenter::RemoveListener(EventDefine::PlayerCatched, third.Listener());
    };
    for (Reentrant* r : {&first, &second, &third}) EventCenter::AddListener(EventDefine::PlayerCatched, r->Listener());

    EventCenter::Broadcast(EventDefine::PlayerCatched);
    // "third" was removed before its turn yet still runs, because the broadcast works from the
    // listeners present at its start. A removed listener's target must therefore survive until a
    // running broadcast has ended.
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "third"}));
    log.clear();
    EventCenter::Broadcast(EventDefine::PlayerCatched);
    // The removals do count from the next broadcast on.
    EXPECT_EQ(log, (std::vector<std::string>{"second"}));
    EventCenter::RemoveListener(EventDefine::PlayerCatched, second.Listener());
}

TEST_F(EventCenterTest, ListenerRemovingEveryone_DuringBroadcast_StillCallsThemAll) {
    Reentrant first{"first"}, second{"second"};
    // Removes the last listener, and with it the entry, while that entry's broadcast is still
    // running. The broadcast must not depend on the entry staying in place to reach "second".
    first.action = [&] {
        EventCenter::RemoveListener(EventDefine::PlayerCatched, first.Listener());
        EventCenter::RemoveListener(EventDefine::PlayerCatched, second.Listener());
    };
    EventCenter::AddListener(EventDefine::PlayerCatched, first.Listener());
    EventCenter::AddListener(EventDefine::PlayerCatched, second.Listener());
    EventCenter::Broadcast(EventDefine::PlayerCatched);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
    EXPECT_FALSE(EventCenter::HasEntry(EventDefine::PlayerCatched));
}

TEST_F(EventCenterTest, ListenerAddedDuringBroadcast_RunsFromTheNextBroadcast) {
    Reentrant adder{"adder"}, added{"added"};
    adder.action = [&] {
        EventCenter::AddListener(EventDefine::EnemyRunToNextPoint, added.Listener());
        adder.action = nullptr;
    };
    EventCenter::AddListener(EventDefine::EnemyRunToNextPoint, adder.Listener());
    EventCenter::Broadcast(EventDefine::EnemyRunToNextPoint);
    // The newcomer joined after the broadcast had started, so it stays out of this round and first
    // appears in the next one.
    EXPECT_EQ(log, (std::vector<std::string>{"adder"}));
    log.clear();
    EventCenter::Broadcast(EventDefine::EnemyRunToNextPoint);
    EXPECT_EQ(log, (std::vector<std::string>{"adder", "added"}));
    EventCenter::RemoveListener(EventDefine::EnemyRunToNextPoint, adder.Listener());
    EventCenter::RemoveListener(EventDefine::EnemyRunToNextPoint, added.Listener());
}

TEST_F(EventCenterTest, ListenerBroadcastingTheSameEvent_NestsAndThenTheOuterGoesOn) {
    Reentrant outer{"outer"}, tail{"tail"};
    int depth = 0;
    outer.action = [&] {
        // Only the first call nests. The nested broadcast calls this same action again, and
        // without the depth test it would recurse without end.
        if (depth++ == 0) {
            // The nested broadcast sees the list as it is now, after this removal.
            EventCenter::RemoveListener(EventDefine::WrongHide, tail.Listener());
            EventCenter::Broadcast(EventDefine::WrongHide);
        }
    };
    EventCenter::AddListener(EventDefine::WrongHide, outer.Listener());
    EventCenter::AddListener(EventDefine::WrongHide, tail.Listener());
    EventCenter::Broadcast(EventDefine::WrongHide);
    // The first "outer" comes from the outer broadcast and the second from the nested one, whose
    // list no longer has tail. Then the outer broadcast resumes with the list it began with and
    // calls "tail".
    EXPECT_EQ(log, (std::vector<std::string>{"outer", "outer", "tail"}));
    // tail is already gone, removed inside the action.
    EventCenter::RemoveListener(EventDefine::WrongHide, outer.Listener());
}

TEST_F(EventCenterTest, ListenerThatThrows_StopsTheBroadcastAndReachesTheBroadcaster) {
    Reentrant thrower{"thrower"}, after{"after"};
    thrower.action = [] { throw std::runtime_error("listener failed"); };
    EventCenter::AddListener(EventDefine::EnemyLeave, thrower.Listener());
    EventCenter::AddListener(EventDefine::EnemyLeave, after.Listener());
    // The original message must arrive, which shows that the bus neither swallows a listener's
    // exception nor replaces it with an error of its own.
    EXPECT_EQ(MessageOf([] { EventCenter::Broadcast(EventDefine::EnemyLeave); }), "listener failed");
    EXPECT_EQ(log, (std::vector<std::string>{"thrower"}));
    // The exception ends only the broadcast. Both listeners are still registered and have to be
    // taken out.
    EventCenter::RemoveListener(EventDefine::EnemyLeave, thrower.Listener());
    EventCenter::RemoveListener(EventDefine::EnemyLeave, after.Listener());
}

TEST_F(EventCenterTest, Broadcast_AllocatesNothing) {
    Reentrant r{"r"};
    EventCenter::AddListener(EventDefine::ChaseStart, CallBack<>::Connect<&Recorder::OnEvent>(&a));
    // These two recorders stay registered during the measurement but their event is not broadcast,
    // since they would write through the null log pointer.
    EventCenter::AddListener(EventDefine::ShowTransform, WithInt(a));
    EventCenter::AddListener(EventDefine::ShowTransform, WithInt(b));
    g_log = nullptr;  // the recorder's strings would allocate
    struct Counter {
        int n = 0;
        void Hit() { ++n; }
        void HitInt(int v) { n += v; }
    } counter;
    EventCenter::AddListener(EventDefine::ChaseStart, CallBack<>::Connect<&Counter::Hit>(&counter));
    // Leaves Counter::Hit as the event's only listener, after an add and a removal have already
    // changed its list.
    EventCenter::RemoveListener(EventDefine::ChaseStart, CallBack<>::Connect<&Recorder::OnEvent>(&a));
    EventCenter::AddListener(EventDefine::ShowMask, CallBack<int>::Connect<&Counter::HitInt>(&counter));
    // The same listener is added twice on purpose, so each broadcast of 2 raises the counter by 4.
    EventCenter::AddListener(EventDefine::ShowMask, CallBack<int>::Connect<&Counter::HitInt>(&counter));

    size_t before = test::AllocationCount();
    ::operator delete(::operator new(8));  // the counter must see allocations for its zero to mean anything
    // Calls operator new directly, since a compiler may drop an unused new expression and its
    // delete. The baseline is taken again afterwards so that this probe is not counted.
    ASSERT_EQ(test::AllocationCount() - before, 1u);
    before = test::AllocationCount();
    for (int i = 0; i < 100; ++i) {
        EventCenter::Broadcast(EventDefine::ChaseStart);
        EventCenter::Broadcast(EventDefine::ShowMask, 2);
        EventCenter::Broadcast(EventDefine::Escape);  // no entry
    }
    EXPECT_EQ(test::AllocationCount() - before, 0u);
    // 100 hits from the plain event, plus 100 broadcasts of 2 to two registrations, make 500. This
    // proves that the allocation-free loop really reached its listeners.
    EXPECT_EQ(counter.n, 100 + 100 * 4);

    EventCenter::RemoveListener(EventDefine::ChaseStart, CallBack<>::Connect<&Counter::Hit>(&counter));
    EventCenter::RemoveListener(EventDefine::ShowMask, CallBack<int>::Connect<&Counter::HitInt>(&counter));
    // Two adds of one listener need two removals.
    EventCenter::RemoveListener(EventDefine::ShowMask, CallBack<int>::Connect<&Counter::HitInt>(&counter));
    EventCenter::RemoveListener(EventDefine::ShowTransform, WithInt(a));
    EventCenter::RemoveListener(EventDefine::ShowTransform, WithInt(b));
}

// A level's cards join the bus when their row first shows, in the middle of play: once the bus
// has seen some listeners come and go, adding and removing them allocates nothing, for an
// event that had none and for a handler no listener was ever connected with.
TEST_F(EventCenterTest, AddingAndRemovingListeners_AllocatesNothingOnceWarm) {
    struct Late {
        int n = 0;
        void Shown(int) { ++n; }
        void AlsoShown(int) { n += 10; }  // connected for the first time inside the count
    };
    Late cards[5];
    // Cards 0 to 2 use Shown and cards 3 and 4 use AlsoShown. The warm-up takes only the first
    // three, so AlsoShown is first connected inside the measured part.
    auto cardOf = [&](int i) {
        return i < 3 ? CallBack<int>::Connect<&Late::Shown>(&cards[i]) : CallBack<int>::Connect<&Late::AlsoShown>(&cards[i]);
    };
    // Warm: another event's listeners come and go, as a level's do while it loads.
    for (int i = 0; i < 3; ++i) EventCenter::AddListener(EventDefine::ShowTransform, cardOf(i));
    // Empties the warm-up event again, so only capacity the bus has kept can help the measured
    // rounds.
    for (int i = 0; i < 3; ++i) EventCenter::RemoveListener(EventDefine::ShowTransform, cardOf(i));
    g_log = nullptr;

    size_t before = test::AllocationCount();
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 5; ++i) EventCenter::AddListener(EventDefine::ShowMask, cardOf(i));
        EventCenter::Broadcast(EventDefine::ShowMask, 1);
        // Takes all five out, last added first, so every round starts again from an event without
        // listeners and tests the first add as well as the later ones.
        for (int i = 4; i >= 0; --i) EventCenter::RemoveListener(EventDefine::ShowMask, cardOf(i));
    }
    EXPECT_EQ(test::AllocationCount() - before, 0u);
    // Three rounds with one broadcast each: Shown adds 1 per round and gives 3, AlsoShown adds 10
    // and gives 30.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(cards[i].n, i < 3 ? 3 : 30);
}

// --- in the world: components register on creation and leave nothing behind ---------------

class Listener : public Component {
public:
    // Starts at a number the test does not broadcast, so reading 1 later proves that the handler
    // ran.
    int shown = -2;
    std::string found;
    // Registers this component's address with two events of different kinds. OnDestroy has to
    // remove the same two pairs, or the bus would keep pointing at a destroyed component.
    void OnCreate() override {
        EventCenter::AddListener(EventDefine::ShowTransform, CallBack<int>::Connect<&Listener::Show>(this));
        EventCenter::AddListener(EventDefine::PlayerFind, CallBack<Transform*>::Connect<&Listener::Find>(this));
    }
    void OnDestroy() override {
        EventCenter::RemoveListener(EventDefine::ShowTransform, CallBack<int>::Connect<&Listener::Show>(this));
        EventCenter::RemoveListener(EventDefine::PlayerFind, CallBack<Transform*>::Connect<&Listener::Find>(this));
    }
    void Show(int i) { shown = i; }
    // Dereferences without a null check, so PlayerFind must be broadcast with a real transform
    // while this listens.
    void Find(Transform* t) { found = t->Owner().Name(); }
};

class WrongBroadcaster : public Component {
public:
    int frames = 0;
    void OnUpdate() override {
        // Counted before the broadcast, because that call raises while int listeners are
        // registered and nothing after it would run.
        ++frames;
        EventCenter::Broadcast(EventDefine::ShowTransform);  // listeners take an int
    }
};

TEST_F(EventCenterTest, Components_ListenUntilDestroyed_AndABusErrorEndsOnlyTheRaisingHook) {
    // Declared outside the inner block so that it outlives the world and also covers its
    // destruction.
    LogCapture capture;
    {
        // The world gets its own block so that its end, and the clean-up it triggers, happens
        // before the final count.
        test::TestWorld w;
        auto& l1 = w.Create("Runner").AddComponent<Listener>();
        auto& l2 = w.Create("Spot").AddComponent<Listener>();
        auto& spot = w.Create("HidingSpot");
        EventCenter::Broadcast(EventDefine::ShowTransform, 1);
        EventCenter::Broadcast(EventDefine::PlayerFind, &spot.GetTransform());
        EXPECT_EQ(l1.shown, 1);
        EXPECT_EQ(l2.found, "HidingSpot");

        auto& bad = w.Create("Broadcaster").AddComponent<WrongBroadcaster>();
        w.Step();
        w.Step();
        // Two steps give two updates: the error ended the hook each time but neither stopped the
        // world nor switched the component off.
        EXPECT_EQ(bad.frames, 2);
        EXPECT_TRUE(capture.Contains("广播事件错误：事件ShowTransform对应委托具有不同的类型"));
        // The log entry names the object, the component type and the hook, which is how a
        // maintainer finds the call that raised.
        EXPECT_TRUE(capture.Contains("'Broadcaster' WrongBroadcaster.OnUpdate"));

        w->Destroy(l1.Owner());
        // Checked without another step in between: destroying the object has to unregister its
        // listener at once, leaving only the one on "Spot".
        EXPECT_EQ(EventCenter::ListenerCount(EventDefine::ShowTransform), 1u);
    }
    // Nobody destroyed "Spot" by hand, so a zero here shows that tearing down the world also runs
    // the removal in OnDestroy.
    EXPECT_EQ(EventCenter::TotalListenerCount(), 0u);
}

} // namespace
} // namespace hs
