/*
 * Keeps pointers it does not own to animators and advances them each frame; adding ignores
 * duplicates, so none is stepped twice in a frame.
 */
#include "engine/anim/AnimSystem.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/Time.h"

namespace hs {

void AnimSystem::FrameUpdate(const Time& time) {
    if (time.deltaTime <= 0) return;
    // An index stays valid if an Add during the pass reallocates the vector.
    for (size_t i = 0; i < animators_.size(); ++i) {
        Animator* a = animators_[i];
        if (a && a->IsActiveAndEnabled()) a->Advance(time.deltaTime);
    }
}

void AnimSystem::ComponentDestroyed(Component& c) {
    if (auto* a = dynamic_cast<Animator*>(&c)) Remove(*a);
}

void AnimSystem::Add(Animator& a) {
    if (std::find(animators_.begin(), animators_.end(), &a) == animators_.end()) animators_.push_back(&a);
}

void AnimSystem::Remove(Animator& a) { std::erase(animators_, &a); }

} // namespace hs
