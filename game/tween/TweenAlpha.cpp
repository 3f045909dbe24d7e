/*
 * Supplies what is particular to an alpha tween: its rules, its default end values and the write
 * onto the fade targets. TweenBase looks the targets up on creation, applies the start state
 * before the first frame and then drives every fade through the same write.
 */
#include "game/tween/TweenAlpha.h"

#include "engine/render/SpriteRenderer.h"
#include "engine/tween/EaseCodec.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"

namespace hs {

namespace {
using S = TweenBase::Step;
}

// The state step precedes the chain because Out() returns at once while state is false. On the way
// out, an object with disactiveWhenOut set is already inactive when onOutComplete fires.
static const TweenBase::Rules kAlphaRules{
    TweenBase::StartRule::FirstFrame, TweenBase::Activation::EnterOnly, false, true,
    {S::State, S::Event, S::Chain, S::End},
    {S::State, S::Destroy, S::Deactivate, S::Event, S::End}};

TweenAlpha::TweenAlpha() : TweenValue(kAlphaRules) {
    valueIn = 1;
    valueOut = 0;
}

void TweenAlpha::FindTargets() {
    canvasGroup = GetComponent<CanvasGroup>();
    image = GetComponent<Image>();
    spriteRenderer = GetComponent<SpriteRenderer>();
}

void TweenAlpha::Write(float value) {
    // A canvas group fades everything under it, so the graphics keep their own alpha.
    if (CanvasGroup* g = canvasGroup.Get()) {
        g->alpha = value;
        return;
    }
    // Either one may be absent; when both are present they get the same alpha.
    if (Image* i = image.Get()) i->color.a = value;
    if (SpriteRenderer* s = spriteRenderer.Get()) s->color.a = value;
}

HS_COMPONENT(TweenAlpha) {
    type.Base<TweenBase>();
    type.Field("valueIn", &TweenAlpha::valueIn);
    type.Field("valueOut", &TweenAlpha::valueOut);
    type.Field("activeWhenIn", &TweenAlpha::activeWhenIn);
    type.Field("disactiveWhenOut", &TweenAlpha::disactiveWhenOut);
    type.Field("destroyWhenOut", &TweenAlpha::destroyWhenOut);
    type.Field("ignoreTimeScale", &TweenAlpha::ignoreTimeScale);
    type.Field("triggerOutWhenInComplete", &TweenAlpha::triggerOutWhenInComplete);
    type.Method("Switch", &TweenAlpha::Switch);
    type.Method("SetValue", &TweenAlpha::SetValue);
}

} // namespace hs
