/*
 * Runs a small state machine per layer over a read-only controller. Setting a controller rebuilds
 * the parameter values and layer states from its defaults. After that each step first looks for a
 * transition to start, then moves the clocks of the current and the target state, and hands over
 * to the target once the transition's duration is spent. Parameters set from outside steer this,
 * and the pose, name and time queries read the same layer states.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimSystem.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/data/Reflect.h"

namespace hs {

namespace {
// The name queries return references, so their empty answer must outlive the call.
const std::string kEmpty;
}

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    active_ = std::move(controller);
    // Past warnings spoke of the old controller's names, so they may be reported again for the new
    // one.
    warned_.clear();
    Reset();
}

void Animator::Reset() {
    values_.clear();
    parameterIndex_.clear();
    layers_.clear();
    // With no controller there are no layers, so the range checks in the queries and in Play catch
    // this case too.
    if (!active_) return;
    for (const AnimatorParameter& p : active_->parameters) {
        // The first of two parameters with one name wins, as in FindParameter.
        if (parameterIndex_.count(p.name)) continue;
        parameterIndex_[p.name] = values_.size();
        values_.push_back(p.defaultValue);
    }
    layers_.resize(active_->layers.size());
    // This is -1 for a layer without states or with an unknown default name; such a layer stands
    // still until Play gives it a state.
    for (size_t i = 0; i < layers_.size(); ++i) layers_[i].state = active_->DefaultState(static_cast<int>(i));
}

void Animator::Warn(const std::string& what) const {
    // The whole text is the key, so a faulty call made every frame is logged once.
    if (!warned_.insert(what).second) return;
    Log::Warning("Animator on '", Owner().Path(), "': ", what);
}

void Animator::SetBool(const std::string& name, bool value) {
    auto it = parameterIndex_.find(name);
    if (it == parameterIndex_.end()) {
        Warn("no parameter \"" + name + "\"");
        return;
    }
    values_[it->second] = value;
}

bool Animator::GetBool(const std::string& name) const {
    auto it = parameterIndex_.find(name);
    if (it == parameterIndex_.end()) {
        Warn("no parameter \"" + name + "\"");
        return false;
    }
    return values_[it->second];
}

void Animator::Play(const std::string& stateName, int layer, float normalizedTime) {
    if (layer < 0 || layer >= LayerCount()) {
        Warn(Log::Concat("Play(\"", stateName, "\"): no layer ", layer));
        return;
    }
    int s = active_->FindState(layer, stateName);
    if (s < 0) {
        Warn("Play: no state \"" + stateName + "\" on layer " + std::to_string(layer));
        return;
    }
    LayerState& l = layers_[layer];
    l.state = s;
    // clamp would let NaN through, so a value that is not finite starts the state at 0.
    float n = std::isfinite(normalizedTime) ? std::clamp(normalizedTime, 0.0f, 1.0f) : 0.0f;
    l.time = n * StateAt(layer, s)->length;
    // Drops a running transition, which would otherwise carry on to its old target.
    l.next = -1;
    l.elapsed = l.duration = l.nextTime = 0;
}

const AnimatorState* Animator::StateAt(int layer, int index) const {
    if (!active_ || layer < 0 || layer >= static_cast<int>(active_->layers.size())) return nullptr;
    const auto& states = active_->layers[layer].states;
    if (index < 0 || index >= static_cast<int>(states.size())) return nullptr;
    return &states[index];
}

float Animator::RawNormalized(const AnimatorState& s, float time) {
    // Not wrapped for loops: 2.5 s into a 1 s clip is 2.5, so an exit time of 2 waits for two
    // passes. A clip without length counts as played.
    return s.length > 0 ? time / s.length : 1.0f;
}

float Animator::ShownNormalized(const AnimatorState& s, float time) {
    float raw = RawNormalized(s, time);
    if (s.loop) {
        if (s.length <= 0) return 0;
        // 2.5 becomes 0.5. floor also keeps a time that runs backwards in range: -0.25 becomes
        // 0.75.
        return raw - std::floor(raw);
    }
    return std::clamp(raw, 0.0f, 1.0f);
}

const std::string& Animator::CurrentStateName(int layer) const {
    if (layer < 0 || layer >= LayerCount()) return kEmpty;
    const AnimatorState* s = StateAt(layer, layers_[layer].state);
    return s ? s->name : kEmpty;
}

const std::string& Animator::CurrentClipName(int layer) const {
    if (layer < 0 || layer >= LayerCount()) return kEmpty;
    const AnimatorState* s = StateAt(layer, layers_[layer].state);
    return s ? s->clip : kEmpty;
}

float Animator::NormalizedTime(int layer) const {
    if (layer < 0 || layer >= LayerCount()) return 0;
    const AnimatorState* s = StateAt(layer, layers_[layer].state);
    return s ? ShownNormalized(*s, layers_[layer].time) : 0.0f;
}

float Animator::ClipLength() const {
    if (LayerCount() == 0) return 0;
    const AnimatorState* s = StateAt(0, layers_[0].state);
    return s ? s->length : 0.0f;
}

bool Animator::IsInTransition(int layer) const {
    return layer >= 0 && layer < LayerCount() && layers_[layer].next >= 0;
}

const std::string& Animator::NextStateName(int layer) const {
    if (!IsInTransition(layer)) return kEmpty;
    const AnimatorState* s = StateAt(layer, layers_[layer].next);
    return s ? s->name : kEmpty;
}

AnimatorPose Animator::Pose(int layer) const {
    AnimatorPose p;
    if (layer < 0 || layer >= LayerCount()) return p;
    const LayerState& l = layers_[layer];
    p.state = StateAt(layer, l.state);
    if (p.state) p.normalizedTime = ShownNormalized(*p.state, l.time);
    if (l.next >= 0) {
        p.next = StateAt(layer, l.next);
        if (p.next) p.nextNormalizedTime = ShownNormalized(*p.next, l.nextTime);
        // 0.1 s into a 0.25 s transition gives a weight of 0.4.
        p.weight = l.duration > 0 ? std::clamp(l.elapsed / l.duration, 0.0f, 1.0f) : 1.0f;
    }
    return p;
}

bool Animator::ConditionsHold(const AnimatorTransition& t) const {
    for (const AnimatorCondition& c : t.conditions) {
        auto it = parameterIndex_.find(c.parameter);
        // An unknown parameter fails the condition, whichever value it asks for. An empty list
        // holds, which lets an exit time act alone.
        if (it == parameterIndex_.end() || values_[it->second] != c.isTrue) return false;
    }
    return true;
}

void Animator::StartTransition(int layer, int target, float duration) {
    LayerState& l = layers_[layer];
    // Written as a negation so that a NaN duration also switches at once.
    if (!(duration > 0)) {
        l.state = target;
        l.time = 0;
        l.next = -1;
        return;
    }
    l.next = target;
    l.nextTime = 0;
    l.elapsed = 0;
    l.duration = duration;
}

void Animator::EvaluateTransitions(int layer) {
    LayerState& l = layers_[layer];
    // A running transition is not interrupted, not even by one from any state.
    if (l.next >= 0 || l.state < 0) return;
    const AnimatorLayer& def = active_->layers[layer];
    const AnimatorState& current = *StateAt(layer, l.state);
    // Transitions from any state come first, as they usually stand for interruptions
    // (caught, fallen) that must win over the ordinary flow.
    for (int pass = 0; pass < 2; ++pass) {
        for (const AnimatorTransition& t : def.transitions) {
            if (t.anyState != (pass == 0)) continue;
            if (!t.anyState && t.from != current.name) continue;
            // With nothing to wait for, it would start on the first step; Validate reports such a
            // transition.
            if (t.conditions.empty() && !t.hasExitTime) continue;
            int target = active_->FindState(layer, t.to);
            // Validate only reports problems, so an unknown target can still get here.
            if (target < 0) continue;
            // Re-entering the playing state from "any state" would restart it every frame.
            if (t.anyState && target == l.state) continue;
            if (t.hasExitTime && RawNormalized(current, l.time) < t.exitTime) continue;
            if (!ConditionsHold(t)) continue;
            StartTransition(layer, target, t.duration);
            return;
        }
    }
}

void Animator::Advance(float dt) {
    // Turns away negative and NaN steps. A step of 0 still lets transitions start.
    if (!active_ || !(dt >= 0)) return;
    for (int i = 0; i < LayerCount(); ++i) {
        // Comes before the clocks move, so a transition started here already advances in this
        // step.
        EvaluateTransitions(i);
        LayerState& l = layers_[i];
        if (const AnimatorState* s = StateAt(i, l.state)) l.time += dt * s->speed;
        if (l.next < 0) continue;
        if (const AnimatorState* n = StateAt(i, l.next)) l.nextTime += dt * n->speed;
        // Plain seconds: the speed of a state changes its clip time but not the length of the
        // transition.
        l.elapsed += dt;
        // A little slack so that a duration of 0.25 s takes exactly 15 steps of 1/60 s.
        if (l.elapsed + 1e-5f >= l.duration) {
            l.state = l.next;
            // The target keeps the time it gathered while fading in: after 0.25 s at speed 1 it
            // goes on from 0.25 s instead of starting over.
            l.time = l.nextTime;
            l.next = -1;
            l.elapsed = l.duration = l.nextTime = 0;
        }
    }
}

void Animator::OnCreate() {
    // A controller set before creation wins over the asset, and the asset over the inline lists.
    if (active_) return;
    if (controller) {
        SetController(controller.Shared());
    } else if (!layers.empty()) {
        auto inlineController = std::make_shared<AnimatorController>();
        inlineController->parameters = parameters;
        inlineController->layers = layers;
        for (const std::string& p : inlineController->Validate()) Log::Warning("Animator on '", Owner().Path(), "': ", p);
        SetController(std::move(inlineController));
    }
}

HS_COMPONENT(Animator) {
    type.Field("controller", &Animator::controller);
    type.Field("parameters", &Animator::parameters);
    type.Field("layers", &Animator::layers);
    // The cast picks the overload with one argument, which plays on layer 0 from the start.
    type.Method("Play", static_cast<void (Animator::*)(const std::string&)>(&Animator::Play));
    type.Function("ClipLength", &Animator::ClipLength);
}

void Animator::OnEnable() { GetWorld().System<AnimSystem>().Add(*this); }

void Animator::OnDisable() {
    if (auto* s = GetWorld().FindSystem<AnimSystem>()) s->Remove(*this);
}

} // namespace hs
