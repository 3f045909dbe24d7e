#pragma once
// Base of everything a handle can point at (scene objects and components). Each object owns one
// slot of the process-wide handle table; the slot's generation changes when the object dies, so
// a Ref taken earlier reads as null instead of reaching reused memory.
#include <cstdint>
#include <string>
#include <vector>

namespace hs {

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    uint32_t HandleSlot() const { return slot_; }
    uint32_t HandleGeneration() const { return generation_; }

private:
    friend class World;
    // Makes every handle to this object read as null before the object is freed.
    void InvalidateHandle();
    uint32_t slot_;
    uint32_t generation_;
    bool handleReleased_ = false;
};

// Slot table behind Ref. Single-threaded, like the rest of the engine; it lives as long as the
// process so that a Ref held in a static (a scene's single instance) never dangles.
class HandleTable {
public:
    static Object* Resolve(uint32_t slot, uint32_t generation);
    static size_t LiveCount();

private:
    friend class Object;
    struct Entry {
        Object* object = nullptr;
        uint32_t generation = 1;
    };
    static std::vector<Entry>& Entries();
    static std::vector<uint32_t>& FreeSlots();
};

} // namespace hs
