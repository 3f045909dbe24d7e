#pragma once
// The process-wide event bus the gameplay components talk through. A component adds its
// listeners when it is created and removes them, by the same (target, handler) pair, when it is
// destroyed; any code broadcasts. Listeners of one event all share one kind (argument list);
// a mismatch raises std::runtime_error with a fixed message, which the world reports at the
// boundary of the hook that raised it.
//
// Each event's listeners are an immutable list: adding or removing builds a new list and
// replaces the old one in the table, so a broadcast keeps calling the list it started with
// while listeners re-register underneath it. A broadcast does one lookup, one kind check and
// allocates nothing. A list no longer referenced keeps its storage for the next one built, so
// once the bus is warm adding and removing listeners allocates nothing either.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "game/core/CallBack.h"
#include "game/core/EventDefine.h"

namespace hs {

class EventCenter {
public:
    EventCenter() {}

    template <class... A> static void AddListener(EventDefine eventType, CallBack<A...> callBack) {
        Slot& slot = OnListenerAdding(eventType, CallBack<A...>::Kind(), callBack.Entry());
        Store(slot, Combine(slot.value, CallBack<A...>::Kind(), callBack.Entry()));
    }

    template <class... A> static void RemoveListener(EventDefine eventType, CallBack<A...> callBack) {
        Slot& slot = OnListenerRemoving(eventType, CallBack<A...>::Kind(), callBack.Entry());
        Store(slot, Remove(slot.value, callBack.Entry()));
        OnListenerRemoved(eventType);
    }

    template <class... A> static void Broadcast(EventDefine eventType, A... args) {
        static_assert(sizeof...(A) <= 5, "a broadcast carries at most five arguments");
        Slot* slot = Find(eventType);
        if (!slot || !slot->present) return;
        List* list = slot->value;
        if (!list || list->kind != &CallBack<A...>::Kind()) ThrowBroadcastError(eventType);
        // The list stays alive for this call even if a listener replaces it in the table.
        Hold hold(list);
        void* const* targets = list->targets.data();
        const CallBackEntry* entries = list->entries.data();
        for (const Run& r : list->runs) {
            if (r.loop) {
                reinterpret_cast<typename CallBack<A...>::Loop>(r.loop)(targets + r.first, r.count, args...);
            } else {
                const CallBackEntry* end = entries + r.first + r.count;
                for (const CallBackEntry* e = entries + r.first; e != end; ++e) CallBack<A...>::Invoke(*e, args...);
            }
        }
    }

    // Inspection, for tests and leak checks after scene loads.
    static bool HasEntry(EventDefine eventType);
    static size_t ListenerCount(EventDefine eventType);
    static size_t TotalListenerCount();
    // The name standing for a listener kind in messages: "CallBack", "CallBack<int>"…
    template <class... A> static std::string KindName() { return CallBack<A...>::Kind().Name(); }

private:
    // An immutable listener list; the table holds one reference, each running broadcast one.
    // Broadcast walks runs of listeners: consecutive listeners sharing a handler that has a loop
    // are one call of that loop over their targets; the listeners between such runs, each with
    // a handler of its own, are one plain run called entry by entry, as a delegate loop does.
    struct Run {
        CallBackLoop loop;  // null: a plain run, each entry's handler called with its target
        uint32_t first, count;
    };
    struct List {
        const CallBackKind* kind;
        std::vector<CallBackEntry> entries;
        int refs = 1;
        std::vector<void*> targets{};  // the entries' targets, in order
        std::vector<Run> runs{};
    };
    static void MakeRuns(List& list);
    // A list of `kind` with room for `size` entries, empty, from the spare lists when one has
    // the room; Retire hands a list back to them.
    static List* NewList(const CallBackKind& kind, size_t size);
    static void Retire(List* list);
    static std::vector<List*>& Spares();
    struct Hold {
        explicit Hold(List* l) : list(l) { ++list->refs; }
        ~Hold() { Release(list); }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        List* list;
    };
    // An entry of the table; `value` null is an entry without a value.
    struct Slot {
        bool present = false;
        List* value = nullptr;
    };

    static Slot& OnListenerAdding(EventDefine eventType, const CallBackKind& kind, const CallBackEntry& callBack);
    static Slot& OnListenerRemoving(EventDefine eventType, const CallBackKind& kind, const CallBackEntry& callBack);
    static void OnListenerRemoved(EventDefine eventType);

    static List* Combine(List* value, const CallBackKind& kind, const CallBackEntry& callBack);
    static List* Remove(List* value, const CallBackEntry& callBack);
    static void Store(Slot& slot, List* value);
    static void Release(List* list) {
        if (--list->refs == 0) Retire(list);
    }
    static Slot* Find(EventDefine eventType) {
        auto v = static_cast<int32_t>(eventType);
        if (v >= 0 && v < kEventDefineCount) return &known_[static_cast<size_t>(v)];
        return FindOther(eventType);
    }
    static Slot* FindOther(EventDefine eventType);
    [[noreturn]] static void ThrowBroadcastError(EventDefine eventType);

    // m_EventTable: the enumerated events in place, any other value in a map. The enumerated
    // ones are constant-initialised and trivially destructible, so a broadcast reaches its
    // slot with no first-use check and listeners removed during static destruction still find
    // it; the map is made on first use and never destroyed, for the same reason.
    static std::array<Slot, kEventDefineCount> known_;
    struct EventTable {
        std::map<int32_t, Slot> other;
    };
    static EventTable& Table() {
        static EventTable* m_EventTable = new EventTable;
        return *m_EventTable;
    }
};

constinit inline std::array<EventCenter::Slot, kEventDefineCount> EventCenter::known_{};

} // namespace hs
