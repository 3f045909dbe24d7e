#pragma once
// Holds a character's animator for other components and for scene wiring; no behaviour of its
// own. The scene owns the animator.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace hs {

class Animator;

class FXCharacter : public Component {
public:
    Ref<Animator> animator;
};

} // namespace hs
