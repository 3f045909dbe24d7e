#include "engine/tween/TweenSystem.h"

#include <cmath>
#include <exception>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace hs {

namespace {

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
    for (Record& r : records_) Release(r);
}

TweenSystem* TweenSystem::FromId(uint32_t id) {
    auto& r = Registry();
    return id > 0 && id <= r.size() ? r[id - 1] : nullptr;
}

TweenSystem::Record* TweenSystem::Resolve(uint32_t slot, uint32_t generation) {
    if (slot >= Capacity()) return nullptr;
    Slot& s = SlotAt(slot);
    if (!s.live || s.generation != generation) return nullptr;
    Record& r = records_[s.record];
    return r.phase == Phase::Over ? nullptr : &r;
}

void TweenSystem::Grow() {
    uint32_t base = static_cast<uint32_t>(Capacity());
    chunks_.push_back(std::make_unique<Chunk>());
    // The lists can hold every slot, so neither grows while the pool keeps its size.
    free_.reserve(Capacity());
    records_.reserve(Capacity());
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

void TweenSystem::MarkOver(Record& r) {
    if (r.phase == Phase::Over) return;
    r.phase = Phase::Over;
    r.limit = -std::numeric_limits<float>::infinity();
    ++SlotAt(r.slot).generation;
    --live_;
    ++over_;
}

void TweenSystem::Release(Record& r) {
    Slot& s = SlotAt(r.slot);
    if (r.driver) {
        if (s.driverInSlot) r.driver->~TweenDriver();
        else delete r.driver;
        r.driver = nullptr;
    }
    CallbackAt(r.slot).Reset();
    if (r.phase != Phase::Over) ++s.generation;
    s.live = false;
    free_.push_back(r.slot);
}

void TweenSystem::Compact() {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < records_.size(); ++i) {
        if (records_[i].phase == Phase::Over) {
            Release(records_[i]);
            continue;
        }
        if (kept != i) {
            records_[kept] = records_[i];
            SlotAt(records_[kept].slot).record = static_cast<uint32_t>(kept);
        }
        ++kept;
    }
    records_.resize(kept);
    over_ = 0;
}

int TweenSystem::KillAll(const Object& target) {
    int killed = 0;
    for (Record& r : records_) {
        if (r.phase != Phase::Over && r.target.IsSet() && r.target.Get() == &target) {
            MarkOver(r);
            ++killed;
        }
    }
    return killed;
}

void TweenSystem::ReportError(const Record& r, const char* what) {
    Object* target = r.target.Get();
    if (auto* c = dynamic_cast<Component*>(target))
        Log::Error("tween of '", c->Owner().Path(), "' ", c->TypeName(), ": ", what);
    else if (auto* o = dynamic_cast<SceneObject*>(target))
        Log::Error("tween of '", o->Path(), "': ", what);
    else
        Log::Error("tween: ", what);
}

void TweenSystem::FrameUpdate(const Time& time) {
    const float scaled = time.deltaTime, unscaled = time.unscaledDeltaTime;
    // Tweens started during the pass (by completion callbacks) are appended and wait for the
    // next one.
    const std::size_t n = records_.size();
    std::size_t i = 0;
    while (i < n) {
        try {
            while (i < n) {
                Record& r = records_[i];
                if (r.phase == Phase::Over) {
                    ++i;
                    continue;
                }
                std::size_t first = i;
                r.run(*this, i, n, scaled, unscaled);
                if (i == first) {
                    StepSlow(i, records_[i].unscaled ? unscaled : scaled);
                    ++i;
                }
            }
        } catch (const std::exception& e) {
            ReportError(records_[i], e.what());
            MarkOver(records_[i]);
            ++i;
        } catch (...) {
            ReportError(records_[i], "unknown error");
            MarkOver(records_[i]);
            ++i;
        }
    }
    if (over_ > 0) Compact();
}

void TweenSystem::StepSlow(std::size_t i, float dt) {
    // Getters and setters are user code: they may start tweens (records_ may move, so the record
    // is looked up again after each call) or kill this one.
    Slot& s = SlotAt(records_[i].slot);
    if (records_[i].target.IsSet() && !records_[i].target) {
        MarkOver(records_[i]);
        return;
    }
    if (records_[i].phase == Phase::Waiting) {
        if (s.delay > dt + kTolerance) {
            s.delay -= dt;
            return;
        }
        dt = dt > s.delay ? dt - s.delay : 0;
        s.delay = 0;
        records_[i].phase = Phase::Running;
        records_[i].limit = s.duration - kTolerance;
        records_[i].driver->Begin();
        if (records_[i].phase == Phase::Over) return;
    }
    Record& r = records_[i];
    r.elapsed += dt;
    if (!(r.elapsed < r.limit)) {
        // One or more loop ends were reached in this step. A zero-length loop ends once per step.
        double crossed = 1;
        float rest = 0;
        if (s.duration > 0) {
            crossed = std::floor((static_cast<double>(r.elapsed) + kTolerance) / s.duration);
            if (crossed < 1) crossed = 1;
            rest = static_cast<float>(r.elapsed - crossed * s.duration);
            if (rest < 0) rest = 0;
        }
        if (s.loops >= 0 && s.loop + crossed >= s.loops) {
            r.driver->Finish(s.loopType == LoopType::Yoyo && ((s.loops - 1) & 1));
            if (records_[i].phase == Phase::Over) return;  // killed by its own setter
            // The handle reads as inactive from here on, so a callback killing its own tween is
            // a no-op; the slot and the callback are released only after the pass.
            MarkOver(records_[i]);
            TweenCallback& callback = CallbackAt(records_[i].slot);
            if (!callback) return;
            try {
                callback();
            } catch (const std::exception& e) {
                ReportError(records_[i], e.what());
            } catch (...) {
                ReportError(records_[i], "unknown error in the completion callback");
            }
            return;
        }
        // Endless loops only need the parity of the count.
        s.loop = s.loops < 0 ? static_cast<int>(std::fmod(s.loop + crossed, 2.0)) : s.loop + static_cast<int>(crossed);
        r.elapsed = rest;
        Orient(r, s);
    }
    r.driver->Apply(EaseValue(r.ease, r.base + r.elapsed * r.slope));
}

} // namespace hs
