/*
 * Turns calls on a handle into edits of the tween it names. Each method finds the system by id,
 * then resolves slot and generation to a record; if either lookup gives null, nothing changes.
 * Setters that affect a field the frame pass reads ready-made, such as the slope or the runner,
 * recompute it at once.
 */
#include "engine/tween/TweenHandle.h"

#include "engine/tween/EaseCurves.h"
#include "engine/tween/TweenSystem.h"

namespace hs {

bool TweenHandle::IsActive() const {
    TweenSystem* sys = TweenSystem::FromId(system_);
    return sys && sys->Resolve(slot_, generation_);
}

void TweenHandle::Kill() const {
    TweenSystem* sys = TweenSystem::FromId(system_);
    if (!sys) return;
    // Only marks the record; driver and callback stay until Compact, so a setter can kill the
    // tween that is calling it.
    if (auto* r = sys->Resolve(slot_, generation_)) sys->MarkOver(*r);
}

const TweenHandle& TweenHandle::SetEase(Ease ease) const {
    TweenSystem* sys = TweenSystem::FromId(system_);
    // The frame pass trusts the identifier, so one from outside the catalogue eases linearly.
    if (auto* r = sys ? sys->Resolve(slot_, generation_) : nullptr)
        r->ease = ease_detail::IsCatalogued(ease) ? ease : Ease::Linear;
    return *this;
}

const TweenHandle& TweenHandle::SetDelay(float seconds) const {
    TweenSystem* sys = TweenSystem::FromId(system_);
    auto* r = sys ? sys->Resolve(slot_, generation_) : nullptr;
    // The comparison also turns NaN into 0.
    if (r && r->phase == TweenSystem::Phase::Waiting) sys->SlotAt(r->slot).delay = seconds > 0 ? seconds : 0;
    return *this;
}

const TweenHandle& TweenHandle::SetLoops(int count, LoopType type) const {
    TweenSystem* sys = TweenSystem::FromId(system_);
    if (auto* r = sys ? sys->Resolve(slot_, generation_) : nullptr) {
        auto& s = sys->SlotAt(r->slot);
        // A count of 0 plays once, and -5 becomes -1.
        s.loops = count < 0 ? -1 : (count == 0 ? 1 : count);
        s.loopType = type;
        // Direction follows loopType and the parity of s.loop: switching to Yoyo after one
        // finished loop gives base 1 and a negative slope.
        TweenSystem::Orient(*r, s);
    }
    return *this;
}

const TweenHandle& TweenHandle::SetUnscaled(bool unscaled) const {
    TweenSystem* sys = TweenSystem::FromId(system_);
    if (auto* r = sys ? sys->Resolve(slot_, generation_) : nullptr) {
        r->unscaled = unscaled;
        TweenSystem::PickRunner(*r, sys->SlotAt(r->slot));
    }
    return *this;
}

TweenCallback* TweenHandle::CompletionSlot() const {
    TweenSystem* sys = TweenSystem::FromId(system_);
    return sys && sys->Resolve(slot_, generation_) ? &sys->CallbackAt(slot_) : nullptr;
}

} // namespace hs
