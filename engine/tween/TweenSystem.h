#pragma once
// The world's pool of running tweens and their per-frame pass (at FrameStage::Tweens). Owns
// every tween's slot: its timing, its driver (built in the slot) and its completion callback.
// Slots live in fixed chunks and are reused, so once the pool has grown to its busiest size a
// frame allocates nothing.
//
// When a tween moves: a tween started before this frame's pass (in a frame hook, or between
// frames) is first stepped by that pass with the frame's whole delta; one started during the
// pass (by a completion callback) or after it waits for the next frame. Nothing moves inside
// the call that starts a tween.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/WorldSystem.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenDriver.h"
#include "engine/tween/TweenHandle.h"

namespace hs {

class TweenSystem final : public WorldSystem {
public:
    // Drivers up to this size (a value, its getter and setter capturing a few pointers) are
    // built inside the slot.
    static constexpr std::size_t kDriverCapacity = 96;
    static constexpr std::size_t kChunkSize = 256;

    explicit TweenSystem(World& world);
    ~TweenSystem() override;

    FrameStage Stage() const override { return FrameStage::Tweens; }
    void FrameUpdate(const Time& time) override;

    // Starts a tween moved by a D built from `args`. With a target the tween stops writing,
    // silently, once the target is destroyed.
    template <class D, class... A>
    TweenHandle Start(float duration, Object* target, A&&... args) {
        static_assert(std::is_base_of_v<TweenDriver, D>);
        uint32_t index = Acquire();
        Slot& s = SlotAt(index);
        try {
            if constexpr (sizeof(D) <= kDriverCapacity && alignof(D) <= alignof(std::max_align_t)) {
                s.driver = ::new (static_cast<void*>(s.storage)) D(std::forward<A>(args)...);
                s.driverInSlot = true;
            } else {
                s.driver = new D(std::forward<A>(args)...);
                s.driverInSlot = false;
            }
        } catch (...) {
            free_.push_back(index);
            throw;
        }
        s.duration = duration > 0 ? duration : 0;  // also NaN
        if (target) {
            s.target = Ref<Object>(target);
            s.bound = true;
        }
        s.phase = Phase::Waiting;
        active_.push_back(index);
        ++live_;
        return TweenHandle(id_, index, s.generation);
    }

    // Kills every tween bound to `target`; returns how many.
    int KillAll(const Object& target);
    // Tweens started and neither completed nor killed.
    std::size_t ActiveCount() const { return live_; }
    // Slots in the pool, used or not.
    std::size_t Capacity() const { return chunks_.size() * kChunkSize; }
    // Grows the pool ahead of a known load.
    void Reserve(std::size_t slots);

private:
    friend class TweenHandle;
    enum class Phase : unsigned char { Free, Waiting, Running, Killed };

    struct Slot {
        // Read every step.
        float elapsed = 0;   // seconds into the current loop
        float delay = 0;     // seconds still to wait before moving
        float duration = 0;
        int loops = 1;       // -1 without end
        int loop = 0;        // loops finished
        uint32_t generation = 1;
        Ease ease = kDefaultEase;
        Phase phase = Phase::Free;
        LoopType loopType = LoopType::Restart;
        bool unscaled = false;
        bool bound = false;
        bool driverInSlot = false;
        TweenDriver* driver = nullptr;
        Ref<Object> target;
        alignas(std::max_align_t) unsigned char storage[kDriverCapacity];
        // Read once.
        TweenCallback onComplete;
    };

    static TweenSystem* FromId(uint32_t id);
    Slot* Resolve(uint32_t index, uint32_t generation);
    Slot& SlotAt(uint32_t index) { return chunks_[index / kChunkSize][index % kChunkSize]; }
    uint32_t Acquire();
    void Grow();
    // Steps one tween; false when it is over (completed, killed, or its target gone).
    bool StepSlot(Slot& s, float dt);
    void Complete(Slot& s);
    void MarkKilled(Slot& s);
    void Release(Slot& s, uint32_t index);
    void ReportError(Slot& s, const char* what);

    uint32_t id_;
    std::vector<std::unique_ptr<Slot[]>> chunks_;
    std::vector<uint32_t> free_;
    std::vector<uint32_t> active_;  // slots in start order, killed ones until the next pass
    std::size_t live_ = 0;
};

} // namespace hs
