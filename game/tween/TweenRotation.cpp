/*
 * Writes Euler angles by reading all three, replacing the selected ones and setting them back
 * together. Interpolation runs on the value the base recorded, not on the angles read back, so an
 * angle the engine reports in another form does not disturb a running tween.
 */
#include "game/tween/TweenRotation.h"

#include "engine/core/Transform.h"
#include "engine/tween/EaseCodec.h"

namespace hs {

namespace {
using S = TweenBase::Step;
}

static const TweenBase::Rules kRotationRules{
    TweenBase::StartRule::FirstFrame, TweenBase::Activation::None, true, true,
    {S::Event, S::End, S::End, S::End},
    {S::Event, S::End, S::End, S::End, S::End}};

TweenRotation::TweenRotation() : TweenValue(kRotationRules) { timeIn = timeOut = 0; }

Vec3 TweenRotation::OriginRot() {
    if (!originRotSetted) {
        originRotSetted = true;
        originRot = GetTransform().LocalEulerAngles();
    }
    return originRot;
}

void TweenRotation::Write(Vec3 v) {
    Transform& t = GetTransform();
    // The origin stays fixed: with a starting y of 90, a relative 30 writes 120 and a later 45
    // writes 135.
    Vec3 o = relative && (x || y || z) ? OriginRot() : Vec3{};
    t.SetLocalEulerAngles(WithAxes(t.LocalEulerAngles(), v, o, x, y, z));
}

HS_COMPONENT(TweenRotation) {
    type.Base<TweenBase>();
    type.Field("valueIn", &TweenRotation::valueIn);
    type.Field("valueOut", &TweenRotation::valueOut);
    type.Field("x", &TweenRotation::x);
    type.Field("y", &TweenRotation::y);
    type.Field("z", &TweenRotation::z);
    type.Field("relative", &TweenRotation::relative);
    type.Field("ignoreTimeScale", &TweenRotation::ignoreTimeScale);
    type.Field("externalTimeIn", &TweenRotation::externalTimeIn);
    type.Field("externalTimeOut", &TweenRotation::externalTimeOut);
}

} // namespace hs
