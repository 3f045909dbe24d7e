#include "engine/tween/TweenHandle.h"

#include "engine/tween/TweenSystem.h"

namespace hs {

bool TweenHandle::IsActive() const {
    TweenSystem* sys = TweenSystem::FromId(system_);
    return sys && sys->Resolve(slot_, generation_);
}

void TweenHandle::Kill() const {
    TweenSystem* sys = TweenSystem::FromId(system_);
    if (!sys) return;
    if (auto* s = sys->Resolve(slot_, generation_)) sys->MarkKilled(*s);
}

const TweenHandle& TweenHandle::SetEase(Ease ease) const {
    TweenSystem* sys = TweenSystem::FromId(system_);
    if (auto* s = sys ? sys->Resolve(slot_, generation_) : nullptr) s->ease = ease;
    return *this;
}

const TweenHandle& TweenHandle::SetDelay(float seconds) const {
    TweenSystem* sys = TweenSystem::FromId(system_);
    auto* s = sys ? sys->Resolve(slot_, generation_) : nullptr;
    if (s && s->phase == TweenSystem::Phase::Waiting) s->delay = seconds > 0 ? seconds : 0;
    return *this;
}

const TweenHandle& TweenHandle::SetLoops(int count, LoopType type) const {
    TweenSystem* sys = TweenSystem::FromId(system_);
    if (auto* s = sys ? sys->Resolve(slot_, generation_) : nullptr) {
        s->loops = count < 0 ? -1 : (count == 0 ? 1 : count);
        s->loopType = type;
    }
    return *this;
}

const TweenHandle& TweenHandle::SetUnscaled(bool unscaled) const {
    TweenSystem* sys = TweenSystem::FromId(system_);
    if (auto* s = sys ? sys->Resolve(slot_, generation_) : nullptr) s->unscaled = unscaled;
    return *this;
}

TweenCallback* TweenHandle::CompletionSlot() const {
    TweenSystem* sys = TweenSystem::FromId(system_);
    auto* s = sys ? sys->Resolve(slot_, generation_) : nullptr;
    return s ? &s->onComplete : nullptr;
}

} // namespace hs
