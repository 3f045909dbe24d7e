/*
 * Finds an animator controller's parameters and states by name, checks the whole definition for
 * mistakes and registers its fields for loading. Lookups go through the lists in order and return
 * the first match, or null or -1 when there is none. Validation lists problems but changes
 * nothing, so code that plays a controller must still cope with names that lead nowhere.
 */
#include "engine/anim/AnimatorController.h"

#include <set>

#include "engine/core/Log.h"
#include "engine/data/Reflect.h"

namespace hs {

const AnimatorParameter* AnimatorController::FindParameter(const std::string& name) const {
    for (const AnimatorParameter& p : parameters)
        if (p.name == name) return &p;
    return nullptr;
}

// The index counts within this layer's states. A later state with a repeated name cannot be
// reached through it.
int AnimatorController::FindState(int layer, const std::string& name) const {
    if (layer < 0 || layer >= static_cast<int>(layers.size())) return -1;
    const auto& states = layers[layer].states;
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

int AnimatorController::DefaultState(int layer) const {
    if (layer < 0 || layer >= static_cast<int>(layers.size()) || layers[layer].states.empty()) return -1;
    const AnimatorLayer& l = layers[layer];
    // No name means the first state, but a name that matches nothing gives -1 and not 0, so the
    // layer then starts without a state.
    if (l.defaultState.empty()) return 0;
    return FindState(layer, l.defaultState);
}

// Each problem starts with the path of the faulty entry, such as /layers/0/transitions/2/to.
std::vector<std::string> AnimatorController::Validate() const {
    std::vector<std::string> problems;
    std::set<std::string> names;
    for (size_t i = 0; i < parameters.size(); ++i)
        if (!names.insert(parameters[i].name).second)
            problems.push_back(Log::Concat("/parameters/", i, ": duplicate parameter \"", parameters[i].name, "\""));
    for (size_t li = 0; li < layers.size(); ++li) {
        const AnimatorLayer& l = layers[li];
        // Made anew for each layer, so two layers may share a state name, and a transition can
        // only name states of its own layer. It is filled before the transitions are checked.
        std::set<std::string> states;
        for (size_t si = 0; si < l.states.size(); ++si) {
            if (!states.insert(l.states[si].name).second)
                problems.push_back(Log::Concat("/layers/", li, "/states/", si, ": duplicate state \"", l.states[si].name, "\""));
            // Written as a negation so that NaN is reported too. A length of 0 passes, and the
            // animator treats such a clip as already played.
            if (!(l.states[si].length >= 0))
                problems.push_back(Log::Concat("/layers/", li, "/states/", si, "/length: must not be negative"));
        }
        if (!l.defaultState.empty() && !states.count(l.defaultState))
            problems.push_back(Log::Concat("/layers/", li, "/defaultState: no state \"", l.defaultState, "\""));
        for (size_t ti = 0; ti < l.transitions.size(); ++ti) {
            const AnimatorTransition& t = l.transitions[ti];
            std::string at = Log::Concat("/layers/", li, "/transitions/", ti);
            // The source name is not looked at when the transition starts from any state, so it
            // may then be empty.
            if (!t.anyState && !states.count(t.from)) problems.push_back(at + "/from: no state \"" + t.from + "\"");
            if (!states.count(t.to)) problems.push_back(at + "/to: no state \"" + t.to + "\"");
            for (size_t ci = 0; ci < t.conditions.size(); ++ci)
                if (!FindParameter(t.conditions[ci].parameter))
                    problems.push_back(Log::Concat(at, "/conditions/", ci, "/parameter: no parameter \"",
                                                   t.conditions[ci].parameter, "\""));
            // The animator skips such a transition, so it would never run.
            if (t.conditions.empty() && !t.hasExitTime)
                problems.push_back(at + ": a transition needs a condition or an exit time");
        }
    }
    return problems;
}

void AnimatorController::OnLoaded(std::vector<std::string>& problems) {
    // Appends, so problems already in the caller's list are kept.
    for (std::string& p : Validate()) problems.push_back(std::move(p));
}

HS_RECORD(AnimatorParameter) {
    type.Field("name", &AnimatorParameter::name);
    type.Field("defaultValue", &AnimatorParameter::defaultValue);
}

HS_RECORD(AnimatorState) {
    type.Field("name", &AnimatorState::name);
    type.Field("clip", &AnimatorState::clip);
    type.Field("length", &AnimatorState::length);
    type.Field("loop", &AnimatorState::loop);
    type.Field("speed", &AnimatorState::speed);
}

HS_RECORD(AnimatorCondition) {
    type.Field("parameter", &AnimatorCondition::parameter);
    type.Field("isTrue", &AnimatorCondition::isTrue);
}

HS_RECORD(AnimatorTransition) {
    type.Field("from", &AnimatorTransition::from);
    type.Field("anyState", &AnimatorTransition::anyState);
    type.Field("to", &AnimatorTransition::to);
    type.Field("conditions", &AnimatorTransition::conditions);
    type.Field("duration", &AnimatorTransition::duration);
    type.Field("hasExitTime", &AnimatorTransition::hasExitTime);
    type.Field("exitTime", &AnimatorTransition::exitTime);
}

HS_RECORD(AnimatorLayer) {
    type.Field("name", &AnimatorLayer::name);
    type.Field("defaultState", &AnimatorLayer::defaultState);
    type.Field("states", &AnimatorLayer::states);
    type.Field("transitions", &AnimatorLayer::transitions);
}

// The field names registered here and in the records above also appear in Validate's paths, so a
// rename must be made in both places.
HS_ASSET(AnimatorController) {
    type.Field("parameters", &AnimatorController::parameters);
    type.Field("layers", &AnimatorController::layers);
}

} // namespace hs
