#pragma once
// The world's pool of running tweens and their per-frame pass (at FrameStage::Tweens). Owns
// every tween: its record (the timing the pass reads, in one dense array in start order), its
// driver, its slot (where handles point) and its completion callback. Drivers, slots and
// callbacks live in fixed chunks and are reused, so once the pool has grown to its busiest size
// a frame allocates nothing.
//
// When a tween moves: a tween started before this frame's pass (in a frame hook, or between
// frames) is first stepped by that pass with the frame's whole delta; one started during the
// pass (by a completion callback) or after it waits for the next frame. Nothing moves inside
// the call that starts a tween.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/WorldSystem.h"
#include "engine/tween/Ease.h"
#include "engine/tween/EaseCurves.h"
#include "engine/tween/TweenDriver.h"
#include "engine/tween/TweenHandle.h"

namespace hs {

class TweenSystem final : public WorldSystem {
public:
    // Drivers up to this size (a value, its getter and setter capturing a pointer or two) are
    // built inside the pool, one cache line each; larger ones are allocated when started.
    static constexpr std::size_t kDriverCapacity = 64;
    static constexpr std::size_t kChunkSize = 256;
    // Durations and delays are reached by summing frame deltas; without some slack a one-second
    // tween stepped at 1/60 s could end a frame late on rounding alone.
    static constexpr float kTolerance = 1e-5f;

    explicit TweenSystem(World& world);
    ~TweenSystem() override;

    FrameStage Stage() const override { return FrameStage::Tweens; }
    void FrameUpdate(const Time& time) override;

    // Starts a tween moved by a D built from `args`. With a target the tween stops writing,
    // silently, once the target is destroyed.
    template <class D, class... A>
    TweenHandle Start(float duration, Object* target, A&&... args) {
        static_assert(std::is_base_of_v<TweenDriver, D> && std::is_final_v<D>);
        uint32_t index = Acquire();
        Slot& s = SlotAt(index);
        TweenDriver* driver;
        try {
            if constexpr (sizeof(D) <= kDriverCapacity && alignof(D) <= alignof(std::max_align_t)) {
                driver = ::new (static_cast<void*>(StorageAt(index))) D(std::forward<A>(args)...);
                s.driverInSlot = true;
            } else {
                driver = new D(std::forward<A>(args)...);
                s.driverInSlot = false;
            }
        } catch (...) {
            free_.push_back(index);
            throw;
        }
        s.duration = duration > 0 ? duration : 0;  // also NaN
        s.delay = 0;
        s.loops = 1;
        s.loop = 0;
        s.loopType = LoopType::Restart;
        s.record = static_cast<uint32_t>(records_.size());
        s.live = true;
        s.runners = kRunners<D>;
        Record r;
        r.driver = driver;
        if (target) r.target = Ref<Object>(target);
        r.slot = index;
        r.limit = -std::numeric_limits<float>::infinity();  // waiting: never a plain step
        PickRunner(r, s);
        Orient(r, s);
        records_.push_back(r);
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
    enum class Phase : unsigned char { Waiting, Running, Over };
    // Steps a run of records that simply move along (see RunMoving).
    using Runner = void (*)(TweenSystem&, std::size_t&, std::size_t, float, float);

    // What the frame pass reads for every tween, kept in one dense array in start order so that
    // the pass walks memory straight through.
    struct Record {
        Runner run = nullptr;
        TweenDriver* driver = nullptr;
        Ref<Object> target;  // unset when the tween is bound to nothing
        float elapsed = 0;   // seconds into the current loop
        float limit = 0;     // where the current loop ends, less the rounding slack; -inf unless moving
        // Progress along the curve is base + elapsed * slope: forwards, or backwards on the
        // return legs of a yoyo.
        float base = 0;
        float slope = 0;
        uint32_t slot = 0;
        Ease ease = kDefaultEase;
        Phase phase = Phase::Waiting;
        bool unscaled = false;
    };

    // Where a handle points: stays put while its tween lives, and holds what the pass needs only
    // now and then.
    struct Slot {
        const Runner* runners = nullptr;  // the driver type's four RunMoving variants
        uint32_t generation = 1;
        uint32_t record = 0;  // index into records_
        float delay = 0;      // seconds still to wait before moving
        float duration = 0;
        int loops = 1;        // -1 without end
        int loop = 0;         // loops finished (only its parity once endless)
        LoopType loopType = LoopType::Restart;
        bool live = false;
        bool driverInSlot = false;
    };
    struct alignas(kDriverCapacity) DriverStorage {
        unsigned char bytes[kDriverCapacity];
    };
    struct Chunk {
        DriverStorage drivers[kChunkSize];  // read by the pass, each tween's in one line
        Slot slots[kChunkSize];
        TweenCallback onComplete[kChunkSize];  // apart from the slots: touched once per tween
    };

    // Steps records from `next` on, up to `end`, while they are moved by a D and simply move
    // along (no delay to wait, no loop end, no dead target); leaves `next` at the first one it
    // did not step. Runs of tweens of one kind, the common case, thus cost one indirect call in
    // all, and D's setter is called directly.
    template <class D, bool Bound, bool Unscaled>
    static void RunMoving(TweenSystem& sys, std::size_t& next, std::size_t end, float scaled, float unscaled) {
        const float dt = Unscaled ? unscaled : scaled;
        std::size_t i = next;
        try {
            for (; i < end; ++i) {
                Record& r = sys.records_[i];  // re-read: a setter may start tweens
                if (r.run != &RunMoving<D, Bound, Unscaled>) break;
                float elapsed = r.elapsed + dt;
                if (!(elapsed < r.limit)) break;
                if constexpr (Bound) {
                    if (!r.target.Get()) break;
                }
                r.elapsed = elapsed;
                static_cast<D*>(r.driver)->D::Apply(ease_detail::Curve(r.ease, r.base + elapsed * r.slope));
            }
        } catch (...) {
            next = i;
            throw;
        }
        next = i;
    }
    template <class D>
    static constexpr Runner kRunners[4] = {&RunMoving<D, false, false>, &RunMoving<D, false, true>,
                                           &RunMoving<D, true, false>, &RunMoving<D, true, true>};
    static void PickRunner(Record& r, const Slot& s) { r.run = s.runners[(r.target.IsSet() ? 2 : 0) + (r.unscaled ? 1 : 0)]; }
    static void Orient(Record& r, const Slot& s) {
        bool back = s.loopType == LoopType::Yoyo && (s.loop & 1);
        float inverse = s.duration > 0 ? 1 / s.duration : 0;
        r.base = back ? 1.0f : 0.0f;
        r.slope = back ? -inverse : inverse;
    }

    static TweenSystem* FromId(uint32_t id);
    // The record of a started tween that is neither complete nor killed, or null.
    Record* Resolve(uint32_t slot, uint32_t generation);
    Slot& SlotAt(uint32_t index) { return chunks_[index / kChunkSize]->slots[index % kChunkSize]; }
    void* StorageAt(uint32_t index) { return chunks_[index / kChunkSize]->drivers[index % kChunkSize].bytes; }
    TweenCallback& CallbackAt(uint32_t index) { return chunks_[index / kChunkSize]->onComplete[index % kChunkSize]; }
    uint32_t Acquire();
    void Grow();
    // Steps the record at `i` when it is not simply moving along; may run its completion
    // callback, which may start tweens (so records_ may grow and move).
    void StepSlow(std::size_t i, float dt);
    void MarkOver(Record& r);
    void Release(Record& r);
    void Compact();
    void ReportError(const Record& r, const char* what);

    uint32_t id_;
    std::vector<std::unique_ptr<Chunk>> chunks_;
    std::vector<uint32_t> free_;
    std::vector<Record> records_;  // started tweens; those over until the next compaction
    std::size_t live_ = 0;
    std::size_t over_ = 0;          // records over and not yet compacted away
};

} // namespace hs
