/*
 * Turns a tweened float into a property value, either as it stands or relative to the value the
 * property had originally. Derived members supply the property's read and write; the origin is
 * read once, at the first write that needs it. Relative and multiplied tweens therefore keep
 * working from the same base.
 */
#include "game/tween/TweenOriginFloat.h"

#include "engine/data/Reflect.h"
#include "engine/tween/EaseCodec.h"

namespace hs {

namespace {
using S = TweenBase::Step;
}

static const TweenBase::Rules kOriginRules{
    TweenBase::StartRule::FirstFrameUnlessAssigned, TweenBase::Activation::EveryChangeBefore, true, true,
    {S::State, S::Event, S::End, S::End},
    {S::State, S::Event, S::Destroy, S::Deactivate, S::End}};

TweenOriginFloat::TweenOriginFloat() : TweenValue(kOriginRules) {}

// The property is read only once because later reads would include the tween's own output: from
// origin 1, a relative value of 2 gives 3, and reading again would then give 5.
float TweenOriginFloat::OriginValue() {
    if (!originValueSetted) {
        originValueSetted = true;
        float v = 0;
        if (ReadProperty(v)) originValue = v;
    }
    return originValue;
}

void TweenOriginFloat::Write(float value) {
    float probe = 0;
    // Without a target this stops before OriginValue(), which would otherwise mark the origin as
    // taken without having read one.
    if (!ReadProperty(probe)) return;
    // Relative wins when both flags are set. From origin 0.5, a value of 2 gives 2.5 relative, 1
    // multiplied and 2 with neither flag.
    if (relative) WriteProperty(OriginValue() + value);
    else if (multiplier) WriteProperty(OriginValue() * value);
    else WriteProperty(value);
}

// Every origin-relative float member reads the same fields from data; each names this base.
HS_COMPONENT_BASE(TweenOriginFloat) {
    type.Base<TweenBase>();
    type.Field("valueIn", &TweenOriginFloat::valueIn);
    type.Field("valueOut", &TweenOriginFloat::valueOut);
    type.Field("activeWhenIn", &TweenOriginFloat::activeWhenIn);
    type.Field("destroyWhenOut", &TweenOriginFloat::destroyWhenOut);
    type.Field("disactiveWhenOut", &TweenOriginFloat::disactiveWhenOut);
    type.Field("relative", &TweenOriginFloat::relative);
    type.Field("multiplier", &TweenOriginFloat::multiplier);
    type.Field("ignoreTimeScale", &TweenOriginFloat::ignoreTimeScale);
    type.Field("externalTimeIn", &TweenOriginFloat::externalTimeIn);
    type.Field("externalTimeOut", &TweenOriginFloat::externalTimeOut);
    type.Method("SetTimeIn", &TweenOriginFloat::SetTimeIn);
    type.Method("SetTimeOut", &TweenOriginFloat::SetTimeOut);
    type.Function("TimeIn", &TweenOriginFloat::TimeIn);
    type.Function("TimeOut", &TweenOriginFloat::TimeOut);
}

} // namespace hs
