/*
 * Writes a local scale by reading the current one, replacing the selected axes and setting it
 * back. The rule table orders what follows a finished tween, and the origin is sampled once so
 * that relative writes share one base.
 */
#include "game/tween/TweenScale.h"

#include "engine/core/Transform.h"
#include "engine/tween/EaseCodec.h"

namespace hs {

namespace {
using S = TweenBase::Step;
}

static const TweenBase::Rules kScaleRules{
    TweenBase::StartRule::OnCreation, TweenBase::Activation::EnterOnly, false, true,
    {S::Event, S::Chain, S::End, S::End},
    {S::Event, S::Destroy, S::Deactivate, S::End, S::End}};

TweenScale::TweenScale() : TweenValue(kScaleRules) {
    // Both default ends have z at 0, so an absolute write with z selected sets the z scale to 0,
    // while a relative one keeps the origin's z.
    valueIn = Vec3{1, 1, 0};
    valueOut = Vec3{0, 0, 0};
    timeIn = timeOut = 0;
    startState = false;
}

Vec3 TweenScale::OriginScale() {
    if (!originScaleSetted) {
        originScaleSetted = true;
        originScale = GetTransform().LocalScale();
    }
    return originScale;
}

void TweenScale::Write(Vec3 v) {
    Transform& t = GetTransform();
    // The origin is added, not multiplied: an origin of 2 and a value of 0.5 give 2.5.
    Vec3 o = relative && (x || y || z) ? OriginScale() : Vec3{};
    t.SetLocalScale(WithAxes(t.LocalScale(), v, o, x, y, z));
}

HS_COMPONENT(TweenScale) {
    type.Base<TweenBase>();
    type.Field("valueIn", &TweenScale::valueIn);
    type.Field("valueOut", &TweenScale::valueOut);
    type.Field("x", &TweenScale::x);
    type.Field("y", &TweenScale::y);
    type.Field("z", &TweenScale::z);
    type.Field("relative", &TweenScale::relative);
    type.Field("activeWhenIn", &TweenScale::activeWhenIn);
    type.Field("disactiveWhenOut", &TweenScale::disactiveWhenOut);
    type.Field("destroyWhenOut", &TweenScale::destroyWhenOut);
    type.Field("ignoreTimeScale", &TweenScale::ignoreTimeScale);
    type.Field("triggerOutWhenInComplete", &TweenScale::triggerOutWhenInComplete);
}

} // namespace hs
