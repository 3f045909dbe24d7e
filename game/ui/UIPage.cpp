#include "game/ui/UIPage.h"

#include "engine/core/SceneObject.h"

namespace hs {

void UIPage::In() {
    if (activeWhenIn) Owner().SetActive(true);
    // Whatever was pending (an opening, a closing or a deactivation) gives way to this.
    StopAllSequences(*this);
    // An inactive page is left as it is: an expected case, so nothing is started (which
    // would be refused with a warning).
    if (!Owner().ActiveInHierarchy()) return;
    StartSequence(*this, "In_Internal");
}

void UIPage::Out() {
    StopAllSequences(*this);
    if (!Owner().ActiveInHierarchy()) return;
    StartSequence(*this, "Out_Internal");
}

void UIPage::SetState(bool value) {
    state = value;
    if (value) In();
    else Out();
}

void UIPage::OnStart() {
    // Only the event: no delay, no sound, no activation, and the page stays closed.
    if (triggerInOnStart) onIn.Invoke();
}

Sequence UIPage::In_Internal() {
    co_await WaitSeconds(delayIn);
    state = true;
    if (audioIn) audioIn->Play(GetWorld());
    onIn.Invoke();
}

Sequence UIPage::Out_Internal() {
    co_await WaitSeconds(delayOut);
    state = false;
    if (audioOut) audioOut->Play(GetWorld());
    if (disactiveWhenOut) StartSequence(*this, "Disactive");
    onOut.Invoke();
}

Sequence UIPage::Disactive() {
    co_await WaitSeconds(delayDisactive);
    Owner().SetActive(false);
}

HS_COMPONENT(UIPage) {
    type.Field("triggerInOnStart", &UIPage::triggerInOnStart);
    type.Field("activeWhenIn", &UIPage::activeWhenIn);
    type.Field("disactiveWhenOut", &UIPage::disactiveWhenOut);
    type.Field("delayDisactive", &UIPage::delayDisactive);
    type.Field("delayIn", &UIPage::delayIn);
    type.Field("delayOut", &UIPage::delayOut);
    type.Field("audioIn", &UIPage::audioIn);
    type.Field("audioOut", &UIPage::audioOut);
    type.Field("onIn", &UIPage::onIn);
    type.Field("onOut", &UIPage::onOut);
    type.Method("In", &UIPage::In);
    type.Method("Out", &UIPage::Out);
    type.Method("SetState", &UIPage::SetState);
    type.Sequence("In_Internal", &UIPage::In_Internal);
    type.Sequence("Out_Internal", &UIPage::Out_Internal);
    type.Sequence("Disactive", &UIPage::Disactive);
}

} // namespace hs
