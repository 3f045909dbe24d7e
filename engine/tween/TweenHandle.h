#pragma once
// A small copyable name for one tween: the tween system's id, the pool slot and the slot's
// generation. Once the tween completes or is killed the generation moves on, so an old handle
// reads as inactive and every call through it does nothing, even after the slot was reused or
// the world is gone. Setters return the handle, so a tween is configured in one expression:
//   Tween::LocalMove(t, target, 1.5f).SetEase(Ease::Linear).OnComplete([this] { Arrived(); });
#include <cstdint>
#include <utility>

#include "engine/tween/Ease.h"
#include "engine/tween/InlineFunction.h"

namespace hs {

class TweenSystem;

// Callbacks up to this size are kept inside the tween's slot.
using TweenCallback = InlineFunction<void(), 48>;

enum class LoopType : unsigned char {
    Restart,  // every loop runs from the start value to the end value
    Yoyo,     // every other loop runs back from the end value to the start value
};

class TweenHandle {
public:
    TweenHandle() = default;

    // Started, and neither completed nor killed.
    bool IsActive() const;
    // Stops the tween where it is; its completion callback never runs. Does nothing once the
    // tween has completed or was killed.
    void Kill() const;

    const TweenHandle& SetEase(Ease ease) const;
    // Seconds before the tween begins to move; ignored once it has begun.
    const TweenHandle& SetDelay(float seconds) const;
    // How many times the tween plays: 1 once, -1 without end. The delay comes only before the
    // first loop.
    const TweenHandle& SetLoops(int count, LoopType type = LoopType::Restart) const;
    // Real time instead of scaled time: the tween also moves while the time scale is 0.
    const TweenHandle& SetUnscaled(bool unscaled = true) const;
    // Called once, when the last loop reaches its end, after the last setter call. It may kill
    // this tween (a no-op by then) and start others.
    template <class F> const TweenHandle& OnComplete(F&& callback) const {
        if (TweenCallback* cb = CompletionSlot()) cb->Assign(std::forward<F>(callback));
        return *this;
    }

    bool operator==(const TweenHandle&) const = default;

private:
    friend class TweenSystem;
    TweenHandle(uint32_t system, uint32_t slot, uint32_t generation)
        : system_(system), slot_(slot), generation_(generation) {}
    TweenCallback* CompletionSlot() const;

    uint32_t system_ = 0;
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
};

} // namespace hs
