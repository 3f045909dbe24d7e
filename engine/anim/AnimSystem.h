#pragma once
// Steps every enabled Animator on an active object once per frame with scaled time, after the
// tweens. Animators add themselves when enabled and leave when disabled; the world owns it.
#include <cstddef>
#include <vector>

#include "engine/core/WorldSystem.h"

namespace hs {

class Animator;

class AnimSystem final : public WorldSystem {
public:
    using WorldSystem::WorldSystem;
    FrameStage Stage() const override { return FrameStage::Animation; }
    void FrameUpdate(const Time& time) override;
    void ComponentDestroyed(Component& c) override;

    void Add(Animator& a);
    void Remove(Animator& a);
    size_t Count() const { return animators_.size(); }
    const std::vector<Animator*>& Animators() const { return animators_; }

private:
    std::vector<Animator*> animators_;
};

} // namespace hs
