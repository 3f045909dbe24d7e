/*
 * Pins down when the coroutine sequences and delayed calls started on a component run, resume,
 * stop and die. Starting a sequence runs its body inside the call up to the first wait; the rest
 * runs in the world's sequence pass, one part per resume. Stepper's bodies append to a log, and
 * the tests step the world by fixed amounts and compare that log with the expected order. Both
 * groups of tests use the same fixture under two names.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/data/Reflect.h"
#include "engine/sequence/Sequence.h"
#include "support/TestWorld.h"

using namespace hs;

namespace seqtest {

// Writes a line for every part of a body that is reached. waitFor and real must be set before a
// sequence is started, since the body reads them on its way to the first wait.
class Stepper : public Component {
public:
    std::vector<std::string> log;
    float waitFor = 0;
    bool real = false;

    Sequence Run() {
        log.push_back("begin");
        if (real) co_await WaitRealSeconds(waitFor);
        else co_await WaitSeconds(waitFor);
        log.push_back("after wait");
        // Puts at least one step between "after wait" and "end", so the tests can tell the two
        // resumes apart.
        co_await NextFrame();
        log.push_back("end");
    }
    // Never ends by itself, so only a stop, a deactivation or a destruction removes it. The first
    // tick is logged in the starting call, which is why tick counts are one higher than the steps
    // taken.
    Sequence Forever() {
        for (;;) {
            log.push_back("tick");
            co_await NextFrame();
        }
    }
    void Ping() { log.push_back("ping"); }
    void Pong() { log.push_back("pong"); }

private:
    // Lets the registration below take the address of the private Hidden.
    HS_REFLECT_FRIEND(Stepper);
    // Started only by name.
    Sequence Hidden() {
        log.push_back("hidden");
        // Makes the function a coroutine although it never waits, so it finishes inside the call
        // that starts it.
        co_return;
    }
};

// Supplies the names that StartSequence and Invoke look up; sequences and plain methods are
// registered by different calls.
HS_COMPONENT(Stepper) {
    type.Sequence("Run", &Stepper::Run);
    type.Sequence("Forever", &Stepper::Forever);
    type.Sequence("Hidden", &Stepper::Hidden);
    type.Method("Ping", &Stepper::Ping);
    type.Method("Pong", &Stepper::Pong);
}

} // namespace seqtest

using seqtest::Stepper;
using Log_ = std::vector<std::string>;

namespace {

// Members are built in this order: the object needs the world and the component needs the object,
// so they must not be rearranged.
struct Fixture : ::testing::Test {
    test::TestWorld w;
    SceneObject& obj = w.Create("o");
    Stepper& s = obj.AddComponent<Stepper>();
};

using Sequences = Fixture;

TEST_F(Sequences, RunSynchronouslyUpToTheFirstWaitThenResumeInTheSequencePass) {
    s.waitFor = 0.5f;
    SequenceId id = StartSequence(s, s.Run());
    EXPECT_NE(id, 0u);
    EXPECT_EQ(s.log, Log_({"begin"}));
    w.Step(0.1f, 4);  // 0.4 s
    EXPECT_EQ(s.log, Log_({"begin"}));
    w.Step(0.1f);  // 0.5 s
    EXPECT_EQ(s.log, Log_({"begin", "after wait"}));
    w.Step(0.1f);
    EXPECT_EQ(s.log, Log_({"begin", "after wait", "end"}));
    // A finished sequence drops out of the count without being stopped.
    EXPECT_EQ(RunningSequenceCount(s), 0u);
}

TEST_F(Sequences, AZeroWaitNeverResumesInsideTheStartingCallOrTheStartingFrame) {
    struct Starter : Component {
        Stepper* target = nullptr;
        bool done = false;
        void OnUpdate() override {
            if (done) return;
            // Without this guard the second step would start another run and add a second "begin"
            // to the log.
            done = true;
            StartSequence(*target, target->Run());
        }
    };
    s.waitFor = 0;
    StartSequence(s, s.Run());
    EXPECT_EQ(s.log, Log_({"begin"}));  // returned before "after wait"
    w.Step();
    EXPECT_EQ(s.log, Log_({"begin", "after wait"}));

    // Started from an every-frame hook, which runs before the sequence pass of that frame.
    auto& other = w.Create("p").AddComponent<Stepper>();
    w.Create("q").AddComponent<Starter>().target = &other;
    w.Step();
    EXPECT_EQ(other.log, Log_({"begin"}));
    w.Step();
    EXPECT_EQ(other.log, Log_({"begin", "after wait"}));
}

TEST_F(Sequences, ScaledWaitsStandStillAtTimeScaleZeroButRealTimeWaitsDoNot) {
    auto& realOne = w.Create("r").AddComponent<Stepper>();
    realOne.real = true;
    realOne.waitFor = 0.3f;
    s.waitFor = 0.3f;
    StartSequence(s, s.Run());
    StartSequence(realOne, realOne.Run());
    w->SetTimeScale(0);
    // Real time still advances 0.5 s: the 0.3 s wait ends and the NextFrame after it also passes,
    // while the scaled wait gains nothing.
    w.Step(0.1f, 5);
    EXPECT_EQ(s.log, Log_({"begin"}));
    EXPECT_EQ(realOne.log, Log_({"begin", "after wait", "end"}));
    w->SetTimeScale(1);
    // Three steps of 0.1 complete the scaled 0.3 s; "end" would need one more step.
    w.Step(0.1f, 3);
    EXPECT_EQ(s.log, Log_({"begin", "after wait"}));
}

TEST_F(Sequences, DeactivatingTheObjectAbandonsThemDisablingTheComponentDoesNot) {
    StartSequence(s, s.Forever());
    w.Step();
    s.SetEnabled(false);
    w.Step();
    // One tick from the start, one from the first step and one from the step taken while the
    // component was disabled.
    EXPECT_EQ(s.log, Log_({"tick", "tick", "tick"}));
    s.SetEnabled(true);
    obj.SetActive(false);
    // The count falls to zero at once, before any step, and switching the object on again does not
    // revive the sequence.
    EXPECT_EQ(RunningSequenceCount(s), 0u);
    obj.SetActive(true);
    w.Step(0.1f, 3);
    EXPECT_EQ(s.log.size(), 3u);
}

TEST_F(Sequences, DeactivatingAnAncestorAbandonsThemToo) {
    auto& parent = w.Create("parent");
    auto& child = w.Create("child", &parent).AddComponent<Stepper>();
    StartSequence(child, child.Forever());
    // Off and on again with no step between, so the sequence must be dropped at the moment of
    // deactivation; a check made only in the sequence pass would miss it.
    parent.SetActive(false);
    parent.SetActive(true);
    w.Step();
    EXPECT_EQ(child.log, Log_({"tick"}));
}

TEST_F(Sequences, StartByNameAndStopAll) {
    EXPECT_NE(StartSequence(s, "Forever"), 0u);
    StartSequence(s, "Forever");
    EXPECT_EQ(RunningSequenceCount(s), 2u);
    w.Step();
    // Two sequences, each with one tick at its start and one from the step.
    EXPECT_EQ(s.log.size(), 4u);
    StopAllSequences(s);
    w.Step(0.1f, 3);
    EXPECT_EQ(s.log.size(), 4u);

    EXPECT_EQ(StartSequence(s, "Hidden"), 0u);  // ended inside the call
    EXPECT_EQ(s.log.back(), "hidden");

    LogCapture log;
    EXPECT_EQ(StartSequence(s, "Missing"), 0u);
    EXPECT_TRUE(log.Contains("no sequence \"Missing\"")) << log.Lines().at(0);
}

TEST_F(Sequences, StopOneLeavesTheOthers) {
    SequenceId a = StartSequence(s, s.Forever());
    auto& t = w.Create("t").AddComponent<Stepper>();
    StartSequence(t, t.Forever());
    // Stopped before any step, so this log keeps just its starting tick while the other
    // component's grows to two.
    StopSequence(s, a);
    w.Step();
    EXPECT_EQ(s.log.size(), 1u);
    EXPECT_EQ(t.log.size(), 2u);
}

TEST_F(Sequences, TheirFrameDiesWithTheComponent) {
    // Run under the sanitizer build this also shows that no frame outlives its component.
    StartSequence(s, s.Forever());
    w->Destroy(s);
    w.Step(0.1f, 3);
    auto& t = w.Create("t").AddComponent<Stepper>();
    StartSequence(t, t.Forever());
    // Destroys the whole object this time, which must end its component's sequences as well.
    w->Destroy(w.Get("t"));
    w.Step();
    SUCCEED();
}

TEST_F(Sequences, ASequenceThatDeactivatesItsOwnObjectEndsAtItsNextWait) {
    struct SelfOff : Component {
        int after = 0;
        Sequence Run() {
            Owner().SetActive(false);
            ++after;  // still inside the body that was running
            co_await NextFrame();
            ++after;
        }
    };
    auto& c = w.Create("self").AddComponent<SelfOff>();
    // The body switches its own object off before its first wait, so nothing is left running when
    // the call returns and the id is 0.
    EXPECT_EQ(StartSequence(c, c.Run()), 0u);
    // Active again and stepped twice, the body still must not go on past its wait: the counter
    // stays at 1.
    c.Owner().SetActive(true);
    w.Step(0.1f, 2);
    EXPECT_EQ(c.after, 1);
}

TEST_F(Sequences, AnExceptionInABodyIsLoggedAndEndsOnlyThatSequence) {
    struct Thrower : Component {
        Sequence Run() {
            // Waits first so that the exception is thrown in the sequence pass, where another
            // component's sequence is running too, and not inside the starting call.
            co_await NextFrame();
            throw std::runtime_error("boom");
        }
    };
    auto& c = w.Create("thrower").AddComponent<Thrower>();
    StartSequence(c, c.Run());
    StartSequence(s, s.Forever());
    LogCapture log;
    w.Step();
    EXPECT_TRUE(log.Contains("boom"));
    EXPECT_EQ(RunningSequenceCount(c), 0u);
    EXPECT_EQ(RunningSequenceCount(s), 1u);
}

TEST_F(Sequences, StartingOnAnInactiveObjectIsRefused) {
    obj.SetActive(false);
    LogCapture log;
    EXPECT_EQ(StartSequence(s, s.Forever()), 0u);
    // Forever() was called to make the argument, yet nothing was logged: creating a sequence does
    // not run its body, and a refused start does not either.
    EXPECT_TRUE(s.log.empty());
}

using DelayedCalls = Fixture;

TEST_F(DelayedCalls, FireOnceAfterTheScaledDelay) {
    Invoke(s, "Ping", 0.25f);
    EXPECT_TRUE(IsInvoking(s));
    // Scaled time reaches 0.2 of 0.25 s here. The five steps at scale 0 add nothing, and the next
    // step makes it 0.3, so the call fires then.
    w.Step(0.1f, 2);
    EXPECT_TRUE(s.log.empty());
    w->SetTimeScale(0);
    w.Step(0.1f, 5);
    EXPECT_TRUE(s.log.empty());
    w->SetTimeScale(1);
    w.Step(0.1f);
    EXPECT_EQ(s.log, Log_({"ping"}));
    w.Step(0.1f, 5);
    EXPECT_EQ(s.log, Log_({"ping"}));
    EXPECT_FALSE(IsInvoking(s));
}

TEST_F(DelayedCalls, CancelInvokeCancelsEveryPendingCall) {
    Invoke(s, "Ping", 0.1f);
    Invoke(s, "Pong", 0.2f);
    auto& t = w.Create("t").AddComponent<Stepper>();
    // A call pending on another component, to show that cancelling reaches only the component it
    // is given.
    Invoke(t, "Pong", 0.1f);
    CancelInvoke(s);
    w.Step(0.1f, 5);
    EXPECT_TRUE(s.log.empty());
    EXPECT_EQ(t.log, Log_({"pong"}));
}

TEST_F(DelayedCalls, AZeroDelayFiresOnALaterFrameAndAnUnknownMethodIsLogged) {
    Invoke(s, "Ping", 0);
    EXPECT_TRUE(s.log.empty());
    w.Step();
    EXPECT_EQ(s.log, Log_({"ping"}));
    LogCapture log;
    Invoke(s, "Nope", 0.1f);
    EXPECT_TRUE(log.Contains("no method \"Nope\""));
    // An unknown name is reported at the Invoke call itself and leaves nothing pending.
    EXPECT_FALSE(IsInvoking(s));
}

TEST_F(DelayedCalls, DieWithTheirComponent) {
    Invoke(s, "Ping", 0.1f);
    w->Destroy(s);
    w.Step(0.1f, 3);
    // The reference s is dangling after the destruction, so the test asks the world again: the
    // object is still there, its component is not.
    EXPECT_EQ(w->Find("o")->GetComponent<Stepper>(), nullptr);
}

} // namespace
