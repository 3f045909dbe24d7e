#include "engine/tween/TweenSystem.h"

#include <cmath>
#include <exception>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace hs {

namespace {

// Durations and delays are reached by summing frame deltas; without some slack a one-second
// tween stepped at 1/60 s could end a frame late on rounding alone.
constexpr float kTolerance = 1e-5f;

// Ids are never reused, so a handle that outlives its world finds nothing rather than another
// world's pool.
std::vector<TweenSystem*>& Registry() {
    static std::vector<TweenSystem*> systems;
    return systems;
}

} // namespace

TweenSystem::TweenSystem(World& world) : WorldSystem(world) {
    Registry().push_back(this);
    id_ = static_cast<uint32_t>(Registry().size());
}

TweenSystem::~TweenSystem() {
    Registry()[id_ - 1] = nullptr;
    // Callbacks and drivers may hold anything; they go before the pool does.
    for (uint32_t index : active_) {
        Slot& s = SlotAt(index);
        if (s.phase != Phase::Free) Release(s, index);
    }
}

TweenSystem* TweenSystem::FromId(uint32_t id) {
    auto& r = Registry();
    return id > 0 && id <= r.size() ? r[id - 1] : nullptr;
}

TweenSystem::Slot* TweenSystem::Resolve(uint32_t index, uint32_t generation) {
    if (index >= Capacity()) return nullptr;
    Slot& s = SlotAt(index);
    if (s.generation != generation || (s.phase != Phase::Waiting && s.phase != Phase::Running)) return nullptr;
    return &s;
}

void TweenSystem::Grow() {
    uint32_t base = static_cast<uint32_t>(Capacity());
    chunks_.push_back(std::make_unique<Slot[]>(kChunkSize));
    // The lists can hold every slot, so neither grows while the pool keeps its size.
    free_.reserve(Capacity());
    active_.reserve(Capacity());
    for (uint32_t i = kChunkSize; i-- > 0;) free_.push_back(base + i);
}

void TweenSystem::Reserve(std::size_t slots) {
    while (Capacity() < slots) Grow();
}

uint32_t TweenSystem::Acquire() {
    if (free_.empty()) Grow();
    uint32_t index = free_.back();
    free_.pop_back();
    return index;
}

void TweenSystem::MarkKilled(Slot& s) {
    if (s.phase != Phase::Waiting && s.phase != Phase::Running) return;
    s.phase = Phase::Killed;
    ++s.generation;
    --live_;
}

void TweenSystem::Release(Slot& s, uint32_t index) {
    if (s.driver) {
        if (s.driverInSlot) s.driver->~TweenDriver();
        else delete s.driver;
        s.driver = nullptr;
    }
    s.onComplete.Reset();
    s.target.Reset();
    if (s.phase == Phase::Waiting || s.phase == Phase::Running) {
        ++s.generation;
        --live_;
    }
    s.elapsed = s.delay = s.duration = 0;
    s.loops = 1;
    s.loop = 0;
    s.ease = kDefaultEase;
    s.phase = Phase::Free;
    s.loopType = LoopType::Restart;
    s.unscaled = s.bound = s.driverInSlot = false;
    free_.push_back(index);
}

int TweenSystem::KillAll(const Object& target) {
    int killed = 0;
    for (uint32_t index : active_) {
        Slot& s = SlotAt(index);
        if (s.bound && (s.phase == Phase::Waiting || s.phase == Phase::Running) && s.target.Get() == &target) {
            MarkKilled(s);
            ++killed;
        }
    }
    return killed;
}

void TweenSystem::ReportError(Slot& s, const char* what) {
    Object* target = s.target.Get();
    if (auto* c = dynamic_cast<Component*>(target))
        Log::Error("tween of '", c->Owner().Path(), "' ", c->TypeName(), ": ", what);
    else if (auto* o = dynamic_cast<SceneObject*>(target))
        Log::Error("tween of '", o->Path(), "': ", what);
    else
        Log::Error("tween: ", what);
}

void TweenSystem::FrameUpdate(const Time& time) {
    const std::size_t n = active_.size();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < n; ++i) {
        uint32_t index = active_[i];
        Slot& s = SlotAt(index);
        bool keep = false;
        if (s.phase == Phase::Waiting || s.phase == Phase::Running) {
            try {
                keep = StepSlot(s, s.unscaled ? time.unscaledDeltaTime : time.deltaTime);
            } catch (const std::exception& e) {
                ReportError(s, e.what());
                MarkKilled(s);
            } catch (...) {
                ReportError(s, "unknown error");
                MarkKilled(s);
            }
        }
        if (keep) active_[kept++] = index;
        else Release(s, index);
    }
    // Tweens started by completion callbacks wait for the next pass.
    for (std::size_t i = n; i < active_.size(); ++i) active_[kept++] = active_[i];
    active_.resize(kept);
}

bool TweenSystem::StepSlot(Slot& s, float dt) {
    if (s.bound && !s.target) {
        MarkKilled(s);
        return false;
    }
    if (s.phase == Phase::Waiting) {
        if (s.delay > dt + kTolerance) {
            s.delay -= dt;
            return true;
        }
        dt = dt > s.delay ? dt - s.delay : 0;
        s.delay = 0;
        s.phase = Phase::Running;
        s.driver->Begin();
    }
    s.elapsed += dt;
    if (s.elapsed + kTolerance < s.duration) {
        float p = s.elapsed / s.duration;
        if (s.loopType == LoopType::Yoyo && (s.loop & 1)) p = 1 - p;
        s.driver->Apply(EaseValue(s.ease, p));
        return true;
    }
    // One or more loop ends were reached in this step. A zero-length loop ends once per step.
    double crossed = 1;
    float rest = 0;
    if (s.duration > 0) {
        crossed = std::floor((static_cast<double>(s.elapsed) + kTolerance) / s.duration);
        if (crossed < 1) crossed = 1;
        rest = static_cast<float>(s.elapsed - crossed * s.duration);
        if (rest < 0) rest = 0;
    }
    if (s.loops >= 0 && s.loop + crossed >= s.loops) {
        Complete(s);
        return false;
    }
    // Endless loops only need the parity of the count.
    s.loop = s.loops < 0 ? static_cast<int>(std::fmod(s.loop + crossed, 2.0)) : s.loop + static_cast<int>(crossed);
    s.elapsed = rest;
    float p = s.duration > 0 ? rest / s.duration : 0;
    if (s.loopType == LoopType::Yoyo && (s.loop & 1)) p = 1 - p;
    s.driver->Apply(EaseValue(s.ease, p));
    return true;
}

void TweenSystem::Complete(Slot& s) {
    bool atStart = s.loopType == LoopType::Yoyo && ((s.loops - 1) & 1);
    s.driver->Finish(atStart);
    // The handle reads as inactive from here on, so the callback killing its own tween is a
    // no-op; the slot itself is released only after the callback returns.
    s.phase = Phase::Killed;
    ++s.generation;
    --live_;
    if (!s.onComplete) return;
    try {
        s.onComplete();
    } catch (const std::exception& e) {
        ReportError(s, e.what());
    } catch (...) {
        ReportError(s, "unknown error in the completion callback");
    }
}

} // namespace hs
