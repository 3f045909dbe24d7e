/*
 * Fills a tip's label from a JSON payload and a tip type, and moves the tip through the step table
 * of the queue on its parent object. SetValue and SetType both recompose the label through
 * UpdateContent. Reset, Step and Out read the table through StepAt and pass its numbers to
 * whichever tweens the object has. OnUpdate times the current step and, when it runs out, calls
 * Out and hands the item back to the queue.
 */
#include "game/ui/UIPopTipItem.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/services/Localisation.h"
#include "engine/ui/TextLabel.h"
#include "game/tween/TweenAlpha.h"
#include "game/tween/TweenPosition.h"
#include "game/tween/TweenScale.h"

namespace hs {

namespace {
Vec3 Flat(Vec2 v) { return Vec3{v.x, v.y, 0}; }
Vec3 Uniform(float s) { return Vec3{s, s, s}; }
} // namespace

void UIPopTipItem::OnCreate() {
    tweenAlpha = GetComponent<TweenAlpha>();
    tweenScale = GetComponent<TweenScale>();
    tweenPosition = GetComponent<TweenPosition>();
    // Without a parent popTip stays empty, StepAt then finds no step, and Reset, Step and Out
    // return without touching a tween.
    if (Transform* parent = GetTransform().Parent()) popTip = parent->Owner().GetComponent<UIPopTip>();
}

void UIPopTipItem::SetValue(Json v) {
    value = std::move(v);
    UpdateContent();
}

void UIPopTipItem::SetType(PopTipType t) {
    type = t;
    UpdateContent();
}

// The tip through the language tables, the number put in where the term holds "{n}"; a table
// without the term says it in English.
std::string UIPopTipItem::LevelStarts(int64_t n) {
    std::string text = Localisation::Of(GetWorld()).Translate(kLevelStartsTerm);
    size_t at = text.find("{n}");
    // The built-in term does hold the placeholder, so `at` is valid for the replace below, which
    // would throw on npos.
    if (at == std::string::npos) text = kLevelStartsTerm, at = text.find("{n}");
    return text.replace(at, 3, std::to_string(n));
}

void UIPopTipItem::UpdateContent() {
    TextLabel* label = text.Get();
    if (!label) return;
    const Json* prop = nullptr;
    auto find = [&](const char* name) {
        if (!value.is_object()) return;
        auto it = value.find(name);
        if (it != value.end()) prop = &*it;
    };
    switch (type) {
    case PopTipType::Level:
        find("level");
        // A payload without an integer level, or with one outside the 32-bit range, leaves the
        // label's earlier text standing.
        if (prop && prop->is_number_integer()) {
            int64_t n = prop->get<int64_t>();
            if (n >= std::numeric_limits<int32_t>::min() && n <= std::numeric_limits<int32_t>::max())
                label->SetText(LevelStarts(n));
        }
        break;
    case PopTipType::PureText:
        find("text");
        // A missing or null text clears the label; a string goes in without its JSON quotes, and
        // other values as their dump, so true shows as "true".
        if (!prop || prop->is_null()) label->SetText("");
        else if (prop->is_string()) label->SetText(prop->get<std::string>());
        else label->SetText(prop->dump());
        break;
    case PopTipType::None:
        break;
    }
}

// The pointer goes into the queue's own vector, so use it before that vector can change; null
// means no queue or an index outside the table.
const UIPopTip::StepInfo* UIPopTipItem::StepAt(int k) const {
    const UIPopTip* queue = popTip.Get();
    if (!queue || k < 0 || k >= static_cast<int>(queue->stepInfos.size())) return nullptr;
    return &queue->stepInfos[static_cast<size_t>(k)];
}

void UIPopTipItem::Reset() {
    const UIPopTip::StepInfo* first = StepAt(0);
    if (!first) return;
    if (TweenAlpha* a = tweenAlpha.Get()) {
        a->valueOut = first->alpha;
        a->ForceSetState(false);
    }
    if (TweenPosition* p = tweenPosition.Get()) {
        p->valueOut = Flat(first->offset);
        p->ForceSetState(false);
    }
    if (TweenScale* s = tweenScale.Get()) {
        // Zero rather than the table's first scale; the next Step writes the table's value over
        // it.
        s->valueOut = Vec3{0, 0, 0};
        s->ForceSetState(false);
    }
    step = 0;
}

void UIPopTipItem::Step() {
    const UIPopTip::StepInfo* from = StepAt(step);
    const UIPopTip::StepInfo* to = StepAt(step + 1);
    if (!from || !to) return;  // already on the last step
    float t = popTip->timeStep;
    if (TweenAlpha* a = tweenAlpha.Get()) {
        a->valueOut = from->alpha;
        a->valueIn = to->alpha;
        a->timeIn = t;
        a->ForceSetState(false);
        a->In();
    }
    if (TweenPosition* p = tweenPosition.Get()) {
        p->valueOut = Flat(from->offset);
        p->valueIn = Flat(to->offset);
        p->timeIn = t;
        p->ForceSetState(false);
        p->In();
    }
    if (TweenScale* s = tweenScale.Get()) {
        s->valueOut = Uniform(from->scale);
        s->valueIn = Uniform(to->scale);
        s->timeIn = t;
        s->ForceSetState(false);
        s->In();
    }
    // Reached only when a step was taken: the early return above keeps a call on the last step
    // from prolonging the stay.
    stayTimer = 0;
    step += 1;
}

void UIPopTipItem::Out() {
    const UIPopTip::StepInfo* cur = StepAt(step);
    if (!cur) return;
    float t = popTip->timeStep;
    if (TweenAlpha* a = tweenAlpha.Get()) {
        a->valueIn = cur->alpha;
        a->valueOut = 0;
        a->timeOut = t;
        a->ForceSetState(true);
        a->Out();
    }
    if (TweenScale* s = tweenScale.Get()) {
        s->valueIn = Uniform(cur->scale);
        s->valueOut = Uniform(cur->scale * 0.5f);
        s->timeOut = t;
        s->ForceSetState(true);
        s->Out();
    }
    // With four entries this gives 2, so a following Step would go from entry 2 to entry 3, the
    // last.
    step = static_cast<int>(popTip->stepInfos.size()) - 2;
}

void UIPopTipItem::OnUpdate() {
    if (!isActive) return;
    stayTimer += GetTime().deltaTime;
    const UIPopTip::StepInfo* cur = StepAt(step);
    if (!cur || stayTimer <= cur->stayTime) return;
    Out();
    // Cleared so that the next frame returns at the top and does not start the fade again.
    isActive = false;
    // The item that timed out is the one that goes back to the pool, wherever it stands in
    // the line: a newer tip may time out first when the steps allow different stays.
    if (UIPopTip* queue = popTip.Get()) {
        auto& active = queue->activeItems;
        auto it = std::find(active.begin(), active.end(), Ref<UIPopTipItem>(this));
        // Only an item found in the active list joins the idle one, so it is not pooled twice from
        // here.
        if (it != active.end()) {
            active.erase(it);
            queue->idleItems.emplace_back(this);
        }
    }
}

HS_COMPONENT(UIPopTipItem) {
    type.Field("text", &UIPopTipItem::text);
    type.Field("audioIn", &UIPopTipItem::audioIn);
    type.Field("step", &UIPopTipItem::step);
    type.Field("isActive", &UIPopTipItem::isActive);
}

} // namespace hs
