/*
 * Keeps coroutines and delayed calls in one list, where a set handle marks a coroutine. Start and
 * Invoke append entries, FrameUpdate goes through them and runs those that are due, and Kill only
 * marks an entry dead. Compact erases dead entries later, when no pass or body is in progress.
 * Bodies and calls may append to the list while it is being walked, so indices and ids stay usable
 * across them but references to entries do not.
 */
#include "engine/sequence/SequenceSystem.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/Reflect.h"

namespace hs {

SequenceSystem::~SequenceSystem() {
    for (Entry& e : entries_)
        if (e.handle) e.handle.destroy();
}

void SequenceSystem::Schedule(Entry& e) {
    const Time& t = GetWorld().GetTime();
    Sequence::promise_type& p = e.handle.promise();
    // The frame number holds the entry back until a later frame, even when its deadline has
    // already passed.
    e.frame = t.frameCount;
    e.realTime = p.wait == Sequence::WaitKind::Real;
    float now = e.realTime ? t.unscaledTime : t.time;
    // WaitSeconds(0.5f) at time 10 gives a deadline of 10.5. A negative wait counts as 0, and a
    // frame wait is due at once, so only the frame number delays it.
    e.deadline = p.wait == Sequence::WaitKind::Frame ? now : now + std::max(0.0f, p.remaining);
}

void SequenceSystem::Kill(Entry& e) {
    if (e.dead) return;
    e.dead = true;
    e.call = nullptr;
    // A frame that is running is freed when it next suspends (see Resume).
    if (e.handle && std::find(running_.begin(), running_.end(), e.id) == running_.end()) {
        e.handle.destroy();
        e.handle = nullptr;
    }
}

SequenceId SequenceSystem::Start(Component& owner, Sequence sequence) {
    if (!sequence.Valid()) return 0;
    // On this early return `sequence` still owns the frame, and its destructor frees it.
    if (owner.IsBeingDestroyed() || !owner.Owner().ActiveInHierarchy()) {
        Log::Warning("sequence not started on ", owner.Owner().Path(), " (", owner.TypeName(),
                     "): the object is inactive");
        return 0;
    }
    Entry e;
    e.id = nextId_++;
    e.owner = &owner;
    e.ref = Ref<Component>(owner);
    e.handle = sequence.Release();
    entries_.push_back(std::move(e));
    SequenceId id = entries_.back().id;
    Resume(entries_.size() - 1);
    // Still waiting: the id names it; ended inside the call: nothing to name.
    for (const Entry& x : entries_)
        if (x.id == id) return x.dead ? 0 : id;
    return 0;
}

void SequenceSystem::Resume(size_t index) {
    // Copied out first, because the body may start sequences or queue calls, and a growing
    // entries_ would leave a reference to the entry dangling.
    Sequence::Handle h = entries_[index].handle;
    Component* owner = entries_[index].owner;
    SequenceId id = entries_[index].id;
    running_.push_back(id);
    // Cleared so that the value after the resume tells whether the body began a new wait.
    h.promise().wait = Sequence::WaitKind::None;
    ++busy_;
    GetWorld().InvokeHook(*owner, "sequence", [&] {
        h.resume();
        // The promise catches what the body throws; rethrowing it here lets it reach InvokeHook
        // like an exception from an ordinary hook.
        if (auto err = h.promise().error) {
            h.promise().error = nullptr;
            std::rethrow_exception(err);
        }
    });
    --busy_;
    running_.pop_back();
    // The body may have started other sequences: find the entry again.
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == id; });
    if (it == entries_.end()) return;
    Entry& e = *it;
    // Three ways to end: killed while it ran, finished, or suspended on something that set no wait
    // kind. The last has no deadline to schedule, so its frame is freed as well.
    if (e.dead || h.done() || h.promise().wait == Sequence::WaitKind::None) {
        e.dead = true;
        h.destroy();
        e.handle = nullptr;
        return;
    }
    Schedule(e);
}

void SequenceSystem::FrameUpdate(const Time& time) {
    // Only what was queued before this pass; what the pass queues waits for a later frame.
    size_t count = entries_.size();
    // Held for the whole pass, so that a Stop or CancelInvoke made from a body cannot erase
    // entries and shift the ones still to be visited.
    ++busy_;
    for (size_t i = 0; i < count && i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        // An entry queued in frame 7 is passed over in frame 7 and can first run in frame 8.
        if (e.dead || e.frame >= time.frameCount) continue;
        if (!e.ref) {
            Kill(e);
            continue;
        }
        // Each entry is compared with the clock its deadline was computed from; mixing the two
        // would end waits at the wrong time.
        float now = e.realTime ? time.unscaledTime : time.time;
        if (now < e.deadline) continue;
        if (e.handle) {
            Resume(i);
        } else {
            // Fire once: mark first, so that a call that queues itself again adds a new entry.
            const MethodInfo* call = e.call;
            e.dead = true;
            // Like `call`, taken before the hook runs: a method that queues another call may
            // reallocate entries_, after which `e` must not be used.
            Component* owner = e.owner;
            GetWorld().InvokeHook(*owner, call->name.c_str(), [&] { call->call(*owner); });
        }
    }
    --busy_;
    Compact();
}

void SequenceSystem::Compact() {
    // Nested callers leave the erasing to a later call, at the latest the end of the next
    // FrameUpdate.
    if (busy_ > 0) return;
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.dead && !e.handle; }),
                   entries_.end());
}

void SequenceSystem::ComponentDestroyed(Component& c) {
    for (Entry& e : entries_)
        if (e.owner == &c) Kill(e);
    Compact();
}

void SequenceSystem::ObjectDeactivated(SceneObject& o) {
    // Delayed calls have no handle and so stay queued when the object is deactivated. `ref` is
    // tested before the owner is dereferenced.
    for (Entry& e : entries_)
        if (!e.dead && e.handle && e.ref && &e.owner->Owner() == &o) Kill(e);
    Compact();
}

void SequenceSystem::Stop(Component& owner, SequenceId id) {
    for (Entry& e : entries_)
        if (e.owner == &owner && e.id == id && e.handle) Kill(e);
    Compact();
}

void SequenceSystem::StopAll(Component& owner) {
    for (Entry& e : entries_)
        if (e.owner == &owner && e.handle) Kill(e);
    Compact();
}

size_t SequenceSystem::RunningCount(const Component& owner) const {
    size_t n = 0;
    for (const Entry& e : entries_) n += (e.owner == &owner && e.handle && !e.dead) ? 1 : 0;
    return n;
}

void SequenceSystem::Invoke(Component& owner, const MethodInfo& method, float seconds) {
    const Time& t = GetWorld().GetTime();
    Entry e;
    e.id = nextId_++;
    e.owner = &owner;
    e.ref = Ref<Component>(owner);
    e.call = &method;
    // realTime stays false, so the deadline is on the scaled clock: 2 seconds queued at time 10
    // fall due at 12. With 0 seconds the call still waits for a later frame.
    e.frame = t.frameCount;
    e.deadline = t.time + std::max(0.0f, seconds);
    entries_.push_back(std::move(e));
}

void SequenceSystem::CancelInvoke(Component& owner) {
    for (Entry& e : entries_)
        if (e.owner == &owner && !e.handle) Kill(e);
    Compact();
}

bool SequenceSystem::IsInvoking(const Component& owner) const {
    for (const Entry& e : entries_)
        if (e.owner == &owner && !e.handle && !e.dead) return true;
    return false;
}

// ---- the free functions of Sequence.h ----

SequenceId StartSequence(Component& owner, Sequence sequence) {
    return owner.GetWorld().System<SequenceSystem>().Start(owner, std::move(sequence));
}

SequenceId StartSequence(Component& owner, const std::string& name) {
    // An unregistered type and an unknown name both leave `s` null and give the same error.
    const TypeInfo* type = TypeRegistry::Instance().Of(owner);
    const SequenceInfo* s = type ? type->FindSequence(name) : nullptr;
    if (!s) {
        Log::Error(owner.Owner().Path(), " (", owner.TypeName(), "): no sequence \"", name, "\"");
        return 0;
    }
    return StartSequence(owner, s->make(owner));
}

void StopSequence(Component& owner, SequenceId id) { owner.GetWorld().System<SequenceSystem>().Stop(owner, id); }
void StopAllSequences(Component& owner) { owner.GetWorld().System<SequenceSystem>().StopAll(owner); }
size_t RunningSequenceCount(const Component& owner) {
    // Asking does not need the system to exist: without one the count is 0.
    auto* s = owner.GetWorld().FindSystem<SequenceSystem>();
    return s ? s->RunningCount(owner) : 0;
}

void Invoke(Component& owner, std::string_view method, float seconds) {
    const TypeInfo* type = TypeRegistry::Instance().Of(owner);
    const MethodInfo* m = type ? type->FindMethod(method) : nullptr;
    // A method can be registered and still have no `call`, in which case the message says that it
    // takes an argument.
    if (!m || !m->call) {
        Log::Error(owner.Owner().Path(), " (", owner.TypeName(), "): no method \"", method,
                   m ? "\" without an argument to call later" : "\" to call later");
        return;
    }
    owner.GetWorld().System<SequenceSystem>().Invoke(owner, *m, seconds);
}

void CancelInvoke(Component& owner) {
    if (auto* s = owner.GetWorld().FindSystem<SequenceSystem>()) s->CancelInvoke(owner);
}

bool IsInvoking(const Component& owner) {
    auto* s = owner.GetWorld().FindSystem<SequenceSystem>();
    return s && s->IsInvoking(owner);
}

} // namespace hs
