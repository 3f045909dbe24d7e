/*
 * Puts a tweened position on a UI rect or a plain transform, choosing between them again at every
 * write. A write reads the current position, lets WithAxes replace the selected axes and stores
 * the result. The origin is sampled once and kept, so successive relative writes do not pile up on
 * each other.
 */
#include "game/tween/TweenPosition.h"

#include "engine/core/Transform.h"
#include "engine/tween/EaseCodec.h"
#include "engine/ui/UIRect.h"

namespace hs {

namespace {
using S = TweenBase::Step;
}

// The out event comes before the destroy and deactivate steps, so its listeners run ahead of both.
static const TweenBase::Rules kPositionRules{
    TweenBase::StartRule::FirstFrameUnlessAssigned, TweenBase::Activation::EveryChangeBefore, true, true,
    {S::State, S::Event, S::Chain, S::End},
    {S::State, S::Event, S::Destroy, S::Deactivate, S::End}};

TweenPosition::TweenPosition() : TweenValue(kPositionRules) {
    timeIn = timeOut = 0;
    startState = false;
}

UIRect* TweenPosition::RectTransform() {
    if (UIRect* r = rectTransform.Get()) return r;
    rectTransform = GetComponent<UIRect>();
    return rectTransform.Get();
}

// Looks only at the cached rect, so Write must call RectTransform first; otherwise a UI object's
// local position would be taken in place of its anchored one.
Vec3 TweenPosition::OriginPos() {
    if (!originPosSetted) {
        originPosSetted = true;
        if (UIRect* r = rectTransform.Get()) {
            Vec2 a = r->AnchoredPosition();
            originPos = Vec3{a.x, a.y, 0};
        } else {
            originPos = GetTransform().LocalPosition();
        }
    }
    return originPos;
}

void TweenPosition::Write(Vec3 v) {
    if (UIRect* r = RectTransform()) {
        // A UI rect has no depth of its own: z is neither written nor masked.
        Vec2 a = r->AnchoredPosition();
        // With only z selected no origin is taken, as z goes unused here. From an origin of (10,
        // 20), a relative value of (5, 0) gives (15, 20), and a later (8, 0) gives (18, 20), not
        // (23, 20).
        Vec3 o = relative && (x || y) ? OriginPos() : Vec3{};
        Vec3 p = WithAxes(Vec3{a.x, a.y, 0}, v, o, x, y, false);
        r->SetAnchoredPosition(Vec2{p.x, p.y});
        return;
    }
    Transform& t = GetTransform();
    // A zero origin makes the sum in WithAxes the plain absolute value.
    Vec3 o = relative && (x || y || z) ? OriginPos() : Vec3{};
    t.SetLocalPosition(WithAxes(t.LocalPosition(), v, o, x, y, z));
}

HS_COMPONENT(TweenPosition) {
    type.Base<TweenBase>();
    type.Field("valueIn", &TweenPosition::valueIn);
    type.Field("valueOut", &TweenPosition::valueOut);
    type.Field("activeWhenIn", &TweenPosition::activeWhenIn);
    type.Field("disactiveWhenOut", &TweenPosition::disactiveWhenOut);
    type.Field("destroyWhenOut", &TweenPosition::destroyWhenOut);
    type.Field("x", &TweenPosition::x);
    type.Field("y", &TweenPosition::y);
    type.Field("z", &TweenPosition::z);
    type.Field("relative", &TweenPosition::relative);
    type.Field("ignoreTimeScale", &TweenPosition::ignoreTimeScale);
    type.Field("triggerOutWhenInComplete", &TweenPosition::triggerOutWhenInComplete);
    type.Field("externalTimeIn", &TweenPosition::externalTimeIn);
    type.Field("externalTimeOut", &TweenPosition::externalTimeOut);
    type.Method("SetTimeIn", &TweenPosition::SetTimeIn);
    type.Method("SetTimeOut", &TweenPosition::SetTimeOut);
    type.Function("TimeIn", &TweenPosition::TimeIn);
    type.Function("TimeOut", &TweenPosition::TimeOut);
}

} // namespace hs
