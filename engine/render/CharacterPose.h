#pragma once
// The drawn pose of a character: the scene object that holds an Animator. From the state that
// plays (known by its clip: "Idle", "Walking", "Running", "Catched") and its time, the body
// breathes, bobs, leans and sways, or falls on its back, and child parts named "ArmL",
// "ArmR", "LegL" and "LegR" swing about their own origins; a transition blends the two
// states by its weight. It changes only what the renderer draws: transforms, colliders and
// the simulation never see it. The renderer owns the results for one frame.
#include <string>

#include "engine/core/Mat4.h"

namespace hs {

class Animator;

class CharacterPose {
public:
    // Whether the renderer should pose this character: its animator is enabled and no
    // switched-off animation rig (a ragdoll) says otherwise.
    static bool Applies(const Animator& animator);
    // The body's offset in the character's own space (origin at its feet, +Z its facing).
    static Mat4 Body(const Animator& animator);
    // A limb's rotation in its own space; false when `name` names no limb.
    static bool Limb(const Animator& animator, const std::string& name, Mat4& out);
};

} // namespace hs
