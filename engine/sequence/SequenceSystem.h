#pragma once
// Runs the world's timed sequences and delayed calls in the frame's sequence stage. It owns
// every started coroutine frame and frees it when the sequence ends, is stopped, or its
// component dies or its object is deactivated, so no frame outlives its component. A wait
// started in a frame resumes in a later frame's pass, never in the one that started it.
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/WorldSystem.h"
#include "engine/sequence/Sequence.h"

namespace hs {

struct MethodInfo;

class SequenceSystem final : public WorldSystem {
public:
    // Room for the sequences and delayed calls a level has pending at once (every sound that
    // plays has its finish pending, footsteps included), made with the world: a peak reached
    // for the first time mid-game then moves nothing.
    static constexpr size_t kReservedEntries = 128;
    explicit SequenceSystem(World& world) : WorldSystem(world) { entries_.reserve(kReservedEntries); }
    ~SequenceSystem() override;

    FrameStage Stage() const override { return FrameStage::Sequences; }
    void FrameUpdate(const Time& time) override;
    void ComponentDestroyed(Component& c) override;
    void ObjectDeactivated(SceneObject& o) override;

    SequenceId Start(Component& owner, Sequence sequence);
    void Stop(Component& owner, SequenceId id);
    void StopAll(Component& owner);
    size_t RunningCount(const Component& owner) const;

    // Calls `method` (a registered method without an argument, which outlives the world) on
    // the owner after `seconds` of scaled time.
    void Invoke(Component& owner, const MethodInfo& method, float seconds);
    void CancelInvoke(Component& owner);
    bool IsInvoking(const Component& owner) const;

private:
    struct Entry {
        SequenceId id = 0;
        Component* owner = nullptr;  // valid while `ref` resolves; entries go when it dies
        Ref<Component> ref;
        Sequence::Handle handle;      // null for a delayed call
        const MethodInfo* call = nullptr;  // for a delayed call
        float deadline = 0;
        bool realTime = false;
        uint64_t frame = 0;           // the frame it was queued in
        bool dead = false;
    };
    // Resumes the entry's coroutine once; records its next wait or ends it.
    void Resume(size_t index);
    void Schedule(Entry& e);
    void Kill(Entry& e);
    void Compact();

    std::vector<Entry> entries_;
    SequenceId nextId_ = 1;
    int busy_ = 0;                        // passes and resumes in progress: no compaction
    std::vector<SequenceId> running_;     // sequences whose bodies are on the stack
};

} // namespace hs
