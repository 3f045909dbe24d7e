#pragma once
// Generation-checked handle to a scene object or component. `if (ref)` is false once the
// target was destroyed; dereferencing a dead handle throws DeadRefError, which the world turns
// into one log line naming the hook that did it.
#include <stdexcept>
#include <string>
#include <type_traits>

#include "engine/core/Object.h"

namespace hs {

class DeadRefError : public std::runtime_error {
public:
    explicit DeadRefError(const std::string& what) : std::runtime_error(what) {}
};

std::string DemangledTypeName(const std::type_info& t);

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) {
        if (object) {
            slot_ = object->HandleSlot();
            generation_ = object->HandleGeneration();
        }
    }
    Ref(T& object) : Ref(&object) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U> && !std::is_same_v<T, U>>>
    Ref(const Ref<U>& other) : Ref(other.Get()) {}

    // Null when the target is gone. A handle is only ever made from a T, and its slot answers
    // only to the generation it had then, so what the slot gives back is that T.
    T* Get() const {
        Object* o = HandleTable::Resolve(slot_, generation_);
        if constexpr (std::is_same_v<T, Object>) return o;
        else return static_cast<T*>(o);
    }
    explicit operator bool() const { return Get() != nullptr; }
    T& operator*() const { return Checked(); }
    T* operator->() const { return &Checked(); }

    // True when both name the same object, alive or not.
    bool operator==(const Ref& o) const { return slot_ == o.slot_ && generation_ == o.generation_; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    bool operator==(const T* p) const { return Get() == p; }
    bool IsSet() const { return slot_ != 0; }
    void Reset() { slot_ = 0; generation_ = 0; }

private:
    T& Checked() const {
        T* p = Get();
        if (!p)
            throw DeadRefError((slot_ == 0 ? "use of an unset reference to " : "use of a destroyed ") +
                               DemangledTypeName(typeid(T)));
        return *p;
    }
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
};

} // namespace hs
