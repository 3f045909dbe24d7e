#pragma once
// The state machine an Animator runs: bool parameters with defaults and, per layer, states
// (name, clip, length, loop) and transitions between them on parameter conditions. A data
// asset shared read-only by every Animator that uses it; each Animator keeps its own
// parameter values and playback state.
#include <string>
#include <vector>

#include "engine/data/Asset.h"

namespace hs {

struct AnimatorParameter {
    std::string name;
    bool defaultValue = false;
};

struct AnimatorState {
    std::string name;
    std::string clip;    // empty: the state plays no clip
    float length = 1;    // seconds of one pass of the clip
    bool loop = true;    // otherwise the clip holds its last frame
    float speed = 1;
};

// Holds when the parameter has the value `isTrue`.
struct AnimatorCondition {
    std::string parameter;
    bool isTrue = true;
};

struct AnimatorTransition {
    std::string from;          // a state name; ignored when anyState is set
    bool anyState = false;     // may leave whatever state plays (but not re-enter its target)
    std::string to;
    std::vector<AnimatorCondition> conditions;  // all must hold
    float duration = 0.25f;    // seconds of cross-fade; the target counts as current only after it
    bool hasExitTime = false;  // also wait until the source reaches exitTime (normalised)
    float exitTime = 1;
};

struct AnimatorLayer {
    std::string name;
    std::string defaultState;  // empty: the first state
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
};

class AnimatorController : public Asset {
public:
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorLayer> layers;

    const AnimatorParameter* FindParameter(const std::string& name) const;
    // Index of the state on the layer, or -1.
    int FindState(int layer, const std::string& name) const;
    int DefaultState(int layer) const;
    // Problems that make parts of the controller unusable (unknown states or parameters in
    // transitions, duplicate names), one line each.
    std::vector<std::string> Validate() const;
    // Reports each problem Validate finds, naming the file.
    void OnLoaded(std::vector<std::string>& problems) override;
};

} // namespace hs
