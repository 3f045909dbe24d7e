#include "game/ui/UIHudItem.h"

#include <algorithm>
#include <string>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/tween/EaseCodec.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/TextLabel.h"
#include "game/tween/TweenAlpha.h"
#include "game/tween/TweenPosition.h"
#include "game/tween/TweenScale.h"
#include "game/ui/UIHudArea.h"

namespace hs {

void UIHudItem::SetPoint(int value) {
    point = value;
    if (TextLabel* label = text.Get()) label->SetText("+ " + std::to_string(value));
}

void UIHudItem::In() {
    if (audio) audio->Play(GetWorld());
    StartSequence(*this, PlayAnimation());
}

Sequence UIHudItem::PlayAnimation() {
    // Held by handle: a tween removed from the floater while it waits is skipped, not touched.
    Ref<TweenAlpha> alphaRef = GetComponent<TweenAlpha>();
    Ref<TweenScale> scaleRef = GetComponent<TweenScale>();
    Ref<TweenPosition> positionRef = GetComponent<TweenPosition>();
    // The table is read again at every pass, so it may change while the floater runs.
    float elapsed = 0, due = 0;
    for (size_t i = 0; i + 1 < stepInfos.size(); ++i) {
        const StepInfo from = stepInfos[i];
        StepInfo to = stepInfos[i + 1];
        if (flight_.area && i + 2 == stepInfos.size()) to.offset = flight_.offset;
        if (TweenAlpha* alpha = alphaRef.Get()) {
            alpha->valueOut = from.alpha;
            alpha->valueIn = to.alpha;
            alpha->timeIn = from.time;
            alpha->easeIn = from.ease;
            alpha->ForceSetState(false);
            alpha->In();
        }
        if (TweenPosition* position = positionRef.Get()) {
            position->valueOut = Vec3{from.offset.x, from.offset.y, 0};
            position->valueIn = Vec3{to.offset.x, to.offset.y, 0};
            position->timeIn = from.time;
            position->easeIn = from.ease;
            position->ForceSetState(false);
            position->In();
        }
        if (TweenScale* scale = scaleRef.Get()) {
            scale->valueOut = Vec3{from.scale, from.scale, from.scale};
            scale->valueIn = Vec3{to.scale, to.scale, to.scale};
            scale->timeIn = from.time;
            scale->easeIn = from.ease;
            scale->ForceSetState(false);
            scale->In();
        }
        // Real time summed frame by frame from the start, with the tweens' rounding slack, so
        // the floater lives for the sum of its step times: a fresh deadline per step on the
        // world's clock would lose a frame to rounding or to a late pass at every step. Like
        // any wait, a step of 0 (or less) still takes a frame.
        due += std::max(0.0f, from.time);
        do {
            co_await NextFrame();
            elapsed += GetTime().unscaledDeltaTime;
        } while (elapsed + TweenSystem::kTolerance < due);
    }
    if (UIHudArea* landed = flight_.area.Get(); landed && stepInfos.size() >= 2) landed->Landed();
    if (UIHudArea* area = area_.Get()) area->Recycle(*this);
    else GetWorld().Destroy(Owner());
}

void UIHudItem::Rewind() {
    if (TweenPosition* position = GetComponent<TweenPosition>()) position->ForgetOrigin();
}

using HudStepInfo = UIHudItem::StepInfo;
HS_RECORD(HudStepInfo) {
    type.Field("alpha", &HudStepInfo::alpha);
    type.Field("scale", &HudStepInfo::scale);
    type.Field("offset", &HudStepInfo::offset);
    type.Field("ease", &HudStepInfo::ease);
    type.Field("time", &HudStepInfo::time);
}

HS_COMPONENT(UIHudItem) {
    type.Field("text", &UIHudItem::text);
    type.Field("audio", &UIHudItem::audio);
    type.Field("stepInfos", &UIHudItem::stepInfos);
    type.Method("In", &UIHudItem::In);
    type.Sequence("PlayAnimation", &UIHudItem::PlayAnimation);
}

} // namespace hs
