/*
 * Supplies the rules and the write for a tween of one shader value held in a property block. The
 * creation hook fetches the renderer and its current block; each later write changes one entry in
 * that block and hands the whole block back. Durations may come from bound delegates, which take
 * precedence over timeIn and timeOut.
 */
#include "game/tween/TweenMPB.h"

#include "engine/render/Renderer.h"
#include "engine/tween/EaseCodec.h"

namespace hs {

namespace {
using S = TweenBase::Step;
}

// Activation comes before the state is written, so an object activated for the first time runs its
// creation hook, and finds its renderer, before the tween starts. On the way out the event fires
// while the object is still active.
static const TweenBase::Rules kMPBRules{
    TweenBase::StartRule::FirstFrameUnlessAssigned, TweenBase::Activation::EveryChangeBefore, true, true,
    {S::State, S::Event, S::Chain, S::End},
    {S::State, S::Event, S::Destroy, S::Deactivate, S::End}};

TweenMPB::TweenMPB() : TweenValue(kMPBRules) {
    timeIn = timeOut = 0;
    startState = false;
}

void TweenMPB::FindTargets() {
    renderer = GetComponent<Renderer>();
    // A value played before creation is written again only after this read, so it lands on top of
    // the copied entries.
    if (Renderer* r = renderer.Get()) r->GetPropertyBlock(mpb);
}

void TweenMPB::Write(Vec4 v) {
    // A value without a name would land under "" where no shader reads it; keep the block clean.
    if (!valueName.empty()) {
        // Color and Vector take the same path: x, y, z and w become r, g, b and a.
        if (valueType == ValueType::Float) mpb.SetFloat(valueName, v.x);
        else mpb.SetColor(valueName, Color{v.x, v.y, v.z, v.w});
    }
    if (Renderer* r = renderer.Get()) r->SetPropertyBlock(mpb);
}

HS_ENUM(ValueType) {
    type.Value("Float", ValueType::Float);
    type.Value("Color", ValueType::Color);
    type.Value("Vector", ValueType::Vector);
}

HS_COMPONENT(TweenMPB) {
    type.Base<TweenBase>();
    type.Field("valueType", &TweenMPB::valueType);
    type.Field("valueName", &TweenMPB::valueName);
    type.Field("valueIn", &TweenMPB::valueIn);
    type.Field("valueOut", &TweenMPB::valueOut);
    type.Field("activeWhenIn", &TweenMPB::activeWhenIn);
    type.Field("destroyWhenOut", &TweenMPB::destroyWhenOut);
    type.Field("disactiveWhenOut", &TweenMPB::disactiveWhenOut);
    type.Field("ignoreTimeScale", &TweenMPB::ignoreTimeScale);
    type.Field("triggerOutWhenInComplete", &TweenMPB::triggerOutWhenInComplete);
    type.Field("externalTimeIn", &TweenMPB::externalTimeIn);
    type.Field("externalTimeOut", &TweenMPB::externalTimeOut);
    type.Method("SetTimeIn", &TweenMPB::SetTimeIn);
    type.Method("SetTimeOut", &TweenMPB::SetTimeOut);
    type.Function("TimeIn", &TweenMPB::TimeIn);
    type.Function("TimeOut", &TweenMPB::TimeOut);
}

} // namespace hs
