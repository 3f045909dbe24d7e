#pragma once
// A callable kept inside the object itself when it fits (a lambda capturing a few pointers, a
// std::function), so storing a callback costs no allocation; larger callables go to the heap
// once, when assigned. Neither copyable nor movable: it lives where it was assigned, which is
// what pooled storage wants.
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace hs {

template <class Signature, std::size_t Capacity = 48>
class InlineFunction;

template <class R, class... A, std::size_t Capacity>
class InlineFunction<R(A...), Capacity> {
public:
    InlineFunction() = default;
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, InlineFunction>>>
    InlineFunction(F&& f) { Assign(std::forward<F>(f)); }
    ~InlineFunction() { Reset(); }
    InlineFunction(const InlineFunction&) = delete;
    InlineFunction& operator=(const InlineFunction&) = delete;

    template <class F> void Assign(F&& f) {
        using Fn = std::decay_t<F>;
        Reset();
        if constexpr (std::is_pointer_v<Fn> || std::is_member_pointer_v<Fn>) {
            if (!f) return;
        }
        if constexpr (FitsInline<Fn>()) {
            ::new (static_cast<void*>(buffer_)) Fn(std::forward<F>(f));
            invoke_ = [](void* p, A... a) -> R { return (*static_cast<Fn*>(p))(std::forward<A>(a)...); };
            destroy_ = [](void* p) { static_cast<Fn*>(p)->~Fn(); };
        } else {
            Fn* heap = new Fn(std::forward<F>(f));
            ::new (static_cast<void*>(buffer_)) Fn*(heap);
            invoke_ = [](void* p, A... a) -> R { return (**static_cast<Fn**>(p))(std::forward<A>(a)...); };
            destroy_ = [](void* p) { delete *static_cast<Fn**>(p); };
        }
    }
    void Reset() {
        if (destroy_) destroy_(buffer_);
        invoke_ = nullptr;
        destroy_ = nullptr;
    }

    explicit operator bool() const { return invoke_ != nullptr; }
    R operator()(A... a) const { return invoke_(const_cast<unsigned char*>(buffer_), std::forward<A>(a)...); }

    template <class Fn> static constexpr bool FitsInline() {
        return sizeof(Fn) <= Capacity && alignof(Fn) <= alignof(std::max_align_t);
    }

private:
    alignas(std::max_align_t) unsigned char buffer_[Capacity];
    R (*invoke_)(void*, A...) = nullptr;
    void (*destroy_)(void*) = nullptr;
};

} // namespace hs
