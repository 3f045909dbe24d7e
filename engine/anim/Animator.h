#pragma once
// Plays an AnimatorController on its scene object: keeps the bool parameter values and, per
// layer, the current state, its time, and a running transition. A transition takes its
// duration: until it has, the current state (and clip) is still the source's. Play jumps to a
// state at once. Stepped with scaled time by the AnimSystem; a disabled animator stands still.
// The renderer reads Pose() to pose the character. The controller is shared, read-only.
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Component.h"
#include "engine/data/AssetRef.h"

namespace hs {

// What plays on one layer: the current state at its normalised time and, during a
// transition, the target state fading in with `weight` (0 at its start, 1 at its end).
struct AnimatorPose {
    const AnimatorState* state = nullptr;
    float normalizedTime = 0;
    const AnimatorState* next = nullptr;
    float nextNormalizedTime = 0;
    float weight = 0;
};

class Animator : public Component {
public:
    // The controller asset; without one, the inline parameters and layers make the controller.
    AssetRef<AnimatorController> controller;
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorLayer> layers;

    // Replaces the controller in use and restarts every layer in its default state with the
    // parameters at their defaults.
    void SetController(std::shared_ptr<const AnimatorController> controller);
    const AnimatorController* Controller() const { return active_.get(); }

    // An unknown parameter is reported once per name and otherwise ignored (reads false).
    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name) const;

    // Jumps to the state at once (no transition), from normalizedTime in [0, 1]. An unknown
    // state or layer is reported and changes nothing.
    void Play(const std::string& stateName, int layer, float normalizedTime = 0);
    void Play(const std::string& stateName) { Play(stateName, 0, 0); }

    int LayerCount() const { return static_cast<int>(layers_.size()); }
    // Empty when the layer has no state.
    const std::string& CurrentStateName(int layer = 0) const;
    // The clip of the current state; empty when no clip plays on the layer.
    const std::string& CurrentClipName(int layer = 0) const;
    bool IsInState(const std::string& stateName, int layer = 0) const { return CurrentStateName(layer) == stateName; }
    // Looping states wrap into [0, 1); the others hold at 1 once their clip has played.
    float NormalizedTime(int layer = 0) const;
    // Seconds of one pass of the current state's clip on the first layer; 0 with no state.
    // Bindable as an outside time function.
    float ClipLength() const;
    bool IsInTransition(int layer = 0) const;
    // The transition's target; empty outside a transition.
    const std::string& NextStateName(int layer = 0) const;
    AnimatorPose Pose(int layer = 0) const;

    // One step of `dt` seconds: first the transitions whose conditions hold start, then time
    // moves on. Called by the AnimSystem; public so that tools can scrub.
    void Advance(float dt);

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    struct LayerState {
        int state = -1;
        float time = 0;          // seconds in the current state
        int next = -1;           // transition target, -1 when none
        float nextTime = 0;
        float elapsed = 0;       // seconds into the transition
        float duration = 0;
    };
    const AnimatorState* StateAt(int layer, int index) const;
    static float RawNormalized(const AnimatorState& s, float time);
    static float ShownNormalized(const AnimatorState& s, float time);
    bool ConditionsHold(const AnimatorTransition& t) const;
    void EvaluateTransitions(int layer);
    void StartTransition(int layer, int target, float duration);
    void Reset();
    void Warn(const std::string& what) const;

    std::shared_ptr<const AnimatorController> active_;
    std::vector<bool> values_;
    std::unordered_map<std::string, size_t> parameterIndex_;
    std::vector<LayerState> layers_;
    mutable std::set<std::string> warned_;
};

} // namespace hs
