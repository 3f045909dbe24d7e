#pragma once
// What every tween component shares: a logical state (in or out) and, on each change of it, one
// tween of the component's own value towards that state's end value, with a duration, easing and
// delay per direction and reactions when it completes (events, chaining in to out, deactivating
// or destroying the scene object). Members differ only in a few rules (when the start state is
// applied, when the object is activated, where durations come from, which completion steps run
// and in which order); each member hands its rules to this base. The component owns its last
// tween handle; the world's tween system owns the tween itself.
#include <array>
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/data/EditorEvent.h"
#include "engine/data/ExternalTimeDelegate.h"
#include "engine/data/Reflect.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenHandle.h"

namespace hs {

class TweenBase : public Component {
public:
    // The rules a member follows, handed to the base once by each member.
    enum class StartRule : uint8_t {
        FirstFrame,                // before the first frame, always
        FirstFrameUnlessAssigned,  // before the first frame, unless State was assigned by then
        OnCreation,                // on creation, so a caller's ForceSetState right after wins
    };
    enum class Activation : uint8_t {
        None,
        EnterOnly,           // on going in, after the running tween is killed
        EveryChangeBefore,   // on every change, before the state is written
        EveryChangeAfter,    // on every change, right after the state is written
    };
    enum class Step : uint8_t { End, State, Event, Chain, Destroy, Deactivate, DisableTarget };
    struct Rules {
        StartRule start;
        Activation activation;
        bool externalTime;  // durations from externalTimeIn / externalTimeOut when bound
        bool delay;         // delayIn / delayOut applied
        std::array<Step, 4> inSteps;
        std::array<Step, 5> outSteps;
    };

    float timeIn = 1;
    float timeOut = 1;
    Ease easeIn = kDefaultEase;
    Ease easeOut = kDefaultEase;
    float delayIn = 0;
    float delayOut = 0;
    bool startState = true;
    // The flags below act only on members that register them; the others keep them false.
    bool activeWhenIn = false;
    bool disactiveWhenOut = false;
    bool destroyWhenOut = false;
    bool ignoreTimeScale = true;
    bool triggerOutWhenInComplete = false;
    EditorEvent onInComplete;
    EditorEvent onOutComplete;
    // Consulted only by members whose durations may come from outside.
    ExternalTimeDelegate externalTimeIn;
    ExternalTimeDelegate externalTimeOut;
    bool state = false;

    bool State() const { return state; }
    // Kills the running tween and starts one from the value written last towards the new
    // state's end value; nothing when the state does not change.
    void SetState(bool value);
    // The whole in (out) tween from the other end; nothing when already in (out).
    void In();
    void Out();
    // The whole tween from the other end, whatever the current state.
    void ForceIn();
    void ForceOut();
    // Jumps to the state's end value; a running tween goes on and starts nothing new.
    void ForceSetState(bool value);

    float TimeIn() const { return timeIn; }
    void SetTimeIn(float t) { timeIn = t; }
    float TimeOut() const { return timeOut; }
    void SetTimeOut(float t) { timeOut = t; }

    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

protected:
    explicit TweenBase(const Rules& rules) : rules_(rules) {}

    // Looks up the targets that are found on creation.
    virtual void FindTargets() {}
    // Writes valueIn (in) or valueOut at once through the member's value write.
    virtual void WriteEnd(bool in) = 0;
    // Starts a tween of the member's value from the value written last to the end value.
    virtual TweenHandle StartTween(bool in, float duration) = 0;
    // The activation of the activation rule.
    virtual void Activate();
    // The member's own completion step (Step::DisableTarget).
    virtual void DisableTarget() {}

    void ApplyStartState();
    TweenHandle tween;
    // Set by every assignment to State; read by StartRule::FirstFrameUnlessAssigned.
    bool ignoreStartState = false;

private:
    float Duration(bool in) const;
    void OnInComplete();
    void OnOutComplete();
    void RunSteps(const Step* steps, size_t count, bool in);

    const Rules& rules_;
};

} // namespace hs
