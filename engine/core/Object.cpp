/*
 * Hands out and recycles the table slots that Ref looks through. Construction claims a slot and
 * copies its generation; invalidation empties the slot, raises the generation and frees the slot
 * for reuse.
 */
#include "engine/core/Object.h"

namespace hs {

std::vector<HandleTable::Entry>& HandleTable::Entries() {
    static std::vector<Entry> e(1);  // slot 0 is never used: a default Ref is null
    return e;
}

std::vector<uint32_t>& HandleTable::FreeSlots() {
    static std::vector<uint32_t> f;
    return f;
}

Object* HandleTable::Resolve(uint32_t slot, uint32_t generation) {
    auto& e = Entries();
    if (slot == 0 || slot >= e.size()) return nullptr;
    const Entry& en = e[slot];
    return en.generation == generation ? en.object : nullptr;
}

size_t HandleTable::LiveCount() { return Entries().size() - 1 - FreeSlots().size(); }

Object::Object() {
    auto& e = HandleTable::Entries();
    auto& f = HandleTable::FreeSlots();
    if (!f.empty()) {
        // A reused slot keeps its raised generation, so a Ref made at generation 1 does not match
        // the new object at 2.
        slot_ = f.back();
        f.pop_back();
    } else {
        slot_ = static_cast<uint32_t>(e.size());
        e.push_back({});
    }
    e[slot_].object = this;
    generation_ = e[slot_].generation;
}

Object::~Object() { InvalidateHandle(); }

void Object::InvalidateHandle() {
    // The destructor calls this again after an early release; without the flag the slot would be
    // freed twice and shared by two objects.
    if (handleReleased_) return;
    handleReleased_ = true;
    auto& en = HandleTable::Entries()[slot_];
    en.object = nullptr;
    ++en.generation;
    if (en.generation == 0) en.generation = 1;
    HandleTable::FreeSlots().push_back(slot_);
}

} // namespace hs
