/*
 * Runs the in and out states behind the tween components. In, Out and their Force variants write
 * the opposite end's value and then go through SetState, which kills the old tween, starts a new
 * one and attaches its completion. Completion walks the step list from the member's rules, which
 * can fire events or start the out tween. The rules are held by reference, so they must outlive
 * the component.
 */
#include "game/tween/TweenBase.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/tween/EaseCodec.h"

namespace hs {

void TweenBase::OnCreate() {
    // Targets come first, because applying the start state may write to them at once.
    FindTargets();
    if (rules_.start == StartRule::OnCreation) ApplyStartState();
}

void TweenBase::OnStart() {
    if (rules_.start == StartRule::FirstFrame ||
        (rules_.start == StartRule::FirstFrameUnlessAssigned && !ignoreStartState))
        ApplyStartState();
}

void TweenBase::OnDestroy() {
    // The tween is bound to this component and would stop by itself; killing it here also
    // keeps a completion from running on an object on its way out.
    tween.Kill();
}

void TweenBase::ApplyStartState() {
    state = startState;
    WriteEnd(startState);
}

void TweenBase::SetState(bool value) {
    // Set before the equality test, so assigning the state it already has still keeps OnStart from
    // applying startState under FirstFrameUnlessAssigned.
    ignoreStartState = true;
    if (value == state) return;
    if (rules_.activation == Activation::EveryChangeBefore) Activate();
    state = value;
    if (rules_.activation == Activation::EveryChangeAfter) Activate();
    tween.Kill();
    if (value && rules_.activation == Activation::EnterOnly) Activate();
    tween = StartTween(value, Duration(value));
    tween.SetEase(value ? easeIn : easeOut).SetUnscaled(ignoreTimeScale);
    if (rules_.delay) tween.SetDelay(value ? delayIn : delayOut);
    if (value) tween.OnComplete([this] { OnInComplete(); });
    else tween.OnComplete([this] { OnOutComplete(); });
}

void TweenBase::In() {
    if (state) return;
    WriteEnd(false);
    SetState(true);
}

void TweenBase::Out() {
    if (!state) return;
    WriteEnd(true);
    SetState(false);
}

// The state is turned to out first, or In would return early on an object already in.
void TweenBase::ForceIn() {
    ForceSetState(false);
    In();
}

void TweenBase::ForceOut() {
    ForceSetState(true);
    Out();
}

void TweenBase::ForceSetState(bool value) {
    state = value;
    WriteEnd(value);
}

void TweenBase::Activate() {
    if (activeWhenIn) Owner().SetActive(true);
}

float TweenBase::Duration(bool in) const {
    if (rules_.externalTime) {
        const ExternalTimeDelegate& f = in ? externalTimeIn : externalTimeOut;
        // An unbound delegate falls through to the fixed time below.
        if (f) return f();
    }
    return in ? timeIn : timeOut;
}

void TweenBase::OnInComplete() { RunSteps(rules_.inSteps.data(), rules_.inSteps.size(), true); }
void TweenBase::OnOutComplete() { RunSteps(rules_.outSteps.data(), rules_.outSteps.size(), false); }

void TweenBase::RunSteps(const Step* steps, size_t count, bool in) {
    // End is the enum's zero, so slots left out of a list's initialiser stop the walk; a full list
    // stops at count.
    for (size_t i = 0; i < count && steps[i] != Step::End; ++i) {
        switch (steps[i]) {
        // Restores this tween's state if ForceSetState changed it while the tween ran.
        case Step::State: state = in; break;
        case Step::Event: (in ? onInComplete : onOutComplete).Invoke(); break;
        // Out returns early if an earlier step's handler already sent the object out.
        case Step::Chain:
            if (triggerOutWhenInComplete) Out();
            break;
        case Step::Destroy:
            // Deferred by the world to the end of the frame, so the later steps still run.
            if (destroyWhenOut) GetWorld().Destroy(Owner());
            break;
        case Step::Deactivate:
            if (disactiveWhenOut) Owner().SetActive(false);
            break;
        case Step::DisableTarget: DisableTarget(); break;
        case Step::End: break;
        }
    }
}

// The delays are registered here for every member, but SetState applies them only where
// rules_.delay is set.
HS_COMPONENT_BASE(TweenBase) {
    type.Field("timeIn", &TweenBase::timeIn);
    type.Field("timeOut", &TweenBase::timeOut);
    type.Field("easeIn", &TweenBase::easeIn);
    type.Field("easeOut", &TweenBase::easeOut);
    type.Field("delayIn", &TweenBase::delayIn);
    type.Field("delayOut", &TweenBase::delayOut);
    type.Field("startState", &TweenBase::startState);
    type.Field("onInComplete", &TweenBase::onInComplete);
    type.Field("onOutComplete", &TweenBase::onOutComplete);
    type.Field("state", &TweenBase::state);
    type.Method("In", &TweenBase::In);
    type.Method("Out", &TweenBase::Out);
    type.Method("ForceIn", &TweenBase::ForceIn);
    type.Method("ForceOut", &TweenBase::ForceOut);
    type.Method("ForceSetState", &TweenBase::ForceSetState);
    type.Method("SetState", &TweenBase::SetState);
}

} // namespace hs
