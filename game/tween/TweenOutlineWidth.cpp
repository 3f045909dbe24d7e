/*
 * Supplies the outline end of a float tween: the rule table given to the base orders the
 * completion steps, and the overrides here act on the effect. A tweened value is recorded by
 * SetValue before it reaches Write, so with no outline the write is dropped but the value is kept.
 * Every override goes through GetOutline and does nothing when it returns null.
 */
#include "game/tween/TweenOutlineWidth.h"

#include "engine/render/Outline.h"
#include "engine/tween/EaseCodec.h"

namespace hs {

namespace {
using S = TweenBase::Step;
}

// The in list chains before it raises its event; the out list raises its event first and then
// disables the outline.
static const TweenBase::Rules kOutlineRules{
    TweenBase::StartRule::FirstFrameUnlessAssigned, TweenBase::Activation::EveryChangeBefore, true, true,
    {S::State, S::Chain, S::Event, S::End},
    {S::State, S::Event, S::DisableTarget, S::Deactivate, S::End}};

TweenOutlineWidth::TweenOutlineWidth() : TweenValue(kOutlineRules) {
    valueIn = 1;
    valueOut = 0;
    timeIn = timeOut = 0;
    startState = false;
    // Not among the fields registered below, unlike in the position tween.
    ignoreTimeScale = false;
}

Outline* TweenOutlineWidth::GetOutline() {
    if (Outline* o = outline.Get()) return o;
    outline = GetComponent<Outline>();
    return outline.Get();
}

void TweenOutlineWidth::Write(float value) {
    if (Outline* o = GetOutline()) o->width = value;
}

// Stands in for the scene object's activation: the effect is what comes and goes.
void TweenOutlineWidth::Activate() {
    if (!enableWhenIn) return;
    if (Outline* o = GetOutline()) o->SetEnabled(true);
}

// Its step stands only in the out list, so a finished in tween leaves the outline enabled.
void TweenOutlineWidth::DisableTarget() {
    if (!disableWhenOut) return;
    if (Outline* o = GetOutline()) o->SetEnabled(false);
}

HS_COMPONENT(TweenOutlineWidth) {
    type.Base<TweenBase>();
    type.Field("valueIn", &TweenOutlineWidth::valueIn);
    type.Field("valueOut", &TweenOutlineWidth::valueOut);
    type.Field("enableWhenIn", &TweenOutlineWidth::enableWhenIn);
    type.Field("disableWhenOut", &TweenOutlineWidth::disableWhenOut);
    type.Field("disactiveWhenOut", &TweenOutlineWidth::disactiveWhenOut);
    type.Field("triggerOutWhenInComplete", &TweenOutlineWidth::triggerOutWhenInComplete);
    type.Field("externalTimeIn", &TweenOutlineWidth::externalTimeIn);
    type.Field("externalTimeOut", &TweenOutlineWidth::externalTimeOut);
    type.Method("SetTimeIn", &TweenOutlineWidth::SetTimeIn);
    type.Method("SetTimeOut", &TweenOutlineWidth::SetTimeOut);
    type.Function("TimeIn", &TweenOutlineWidth::TimeIn);
    type.Function("TimeOut", &TweenOutlineWidth::TimeOut);
}

} // namespace hs
