#pragma once
// Marks a character's procedural rig; the game switches it off with a ragdoll. It carries no
// data beyond the component's enabled flag.
#include "engine/core/Component.h"

namespace hs {

class AnimationRig : public Component {};

} // namespace hs
