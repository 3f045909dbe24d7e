#pragma once
// A listener of the event bus: a target object and a handler, called with 0 to 5 arguments.
// It is two words and allocates nothing: the handler is a plain function bound at compile time
// (`CallBack<>::Connect<&Runner::StartRun>(this)`), so the same (target, method) pair built
// twice compares equal, which is how a component removes what it added. The target is not
// owned; the component that registers a listener removes it before it goes away.
#include <cstddef>
#include <functional>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "engine/core/Ref.h"

namespace hs {

// A listener with its kind erased, as the bus stores it.
struct CallBackEntry {
    void* target = nullptr;
    void (*handler)() = nullptr;
    bool operator==(const CallBackEntry&) const = default;
};

// A handler bound at compile time to a member or free function also has a loop over many
// targets of that one function, in which every call is inlined. The bus calls it once for a
// run of listeners that share the handler, instead of making one indirect call per listener.
// Loops are found by their handler; a handler without one (a plain function pointer, a bound
// functor) is called one target at a time.
using CallBackLoop = void (*)();
void RegisterCallBackLoop(void (*handler)(), CallBackLoop loop);
CallBackLoop FindCallBackLoop(void (*handler)());

// The identity of a listener kind: one instance per argument list, compared by address.
struct CallBackKind {
    std::string (*makeName)();
    std::string Name() const { return makeName(); }
};

namespace callback_detail {

template <class T> std::string ArgName() {
    using Bare = std::remove_cvref_t<T>;
    std::string n;
    if constexpr (std::is_same_v<Bare, std::string>) n = "string";
    else n = DemangledTypeName(typeid(Bare));
    for (size_t p; (p = n.find("hs::")) != std::string::npos;) n.erase(p, 4);
    if constexpr (std::is_const_v<std::remove_reference_t<T>>) n = "const " + n;
    if constexpr (std::is_lvalue_reference_v<T>) n += "&";
    return n;
}

template <class... A> std::string KindName() {
    if constexpr (sizeof...(A) == 0) {
        return "CallBack";
    } else {
        std::string n = "CallBack<";
        bool first = true;
        ((n += (first ? "" : ", ") + ArgName<A>(), first = false), ...);
        return n + ">";
    }
}

template <class... A> inline const CallBackKind kKind{&KindName<A...>};

// Small trivially copyable arguments travel by value, others by const reference.
template <class T>
using Param = std::conditional_t<std::is_reference_v<T> || (std::is_trivially_copyable_v<T> && sizeof(T) <= 16), T,
                                 const T&>;

} // namespace callback_detail

template <class... A>
class CallBack {
    static_assert(sizeof...(A) <= 5, "a listener takes at most five arguments");

public:
    using Handler = void (*)(void*, callback_detail::Param<A>...);
    using Loop = void (*)(void* const* targets, size_t count, callback_detail::Param<A>...);

    CallBack() = default;
    // A free function or a lambda without capture (`+[](int) {...}`).
    CallBack(void (*function)(A...)) {
        if (function) {
            entry_.target = reinterpret_cast<void*>(function);
            entry_.handler = reinterpret_cast<void (*)()>(&CallFunction);
        }
    }

    // A member function of `target` (which may be const), bound at compile time.
    template <auto Method, class T> static CallBack Connect(T* target) {
        CallBack c;
        if (target) {
            c.entry_.target = const_cast<std::remove_const_t<T>*>(target);
            c.entry_.handler = reinterpret_cast<void (*)()>(&CallMethod<Method, T>);
            static const bool registered = RegisterMethodLoop<Method, T>();
            (void)registered;
            (void)methodLoopAtStartup_<Method, T>;
        }
        return c;
    }
    // A free function bound at compile time.
    template <auto Function> static CallBack Connect() {
        CallBack c;
        c.entry_.handler = reinterpret_cast<void (*)()>(&CallFree<Function>);
        static const bool registered = RegisterFreeLoop<Function>();
        (void)registered;
        (void)freeLoopAtStartup_<Function>;
        return c;
    }
    // A callable object that the caller keeps alive while it is registered.
    template <class F> static CallBack Bind(F& functor) {
        CallBack c;
        c.entry_.target = const_cast<std::remove_const_t<F>*>(&functor);
        c.entry_.handler = reinterpret_cast<void (*)()>(&CallFunctor<F>);
        return c;
    }

    static const CallBackKind& Kind() { return callback_detail::kKind<A...>; }
    static CallBack FromEntry(const CallBackEntry& e) {
        CallBack c;
        c.entry_ = e;
        return c;
    }
    const CallBackEntry& Entry() const { return entry_; }
    explicit operator bool() const { return entry_.handler != nullptr; }
    bool operator==(const CallBack&) const = default;

    void operator()(callback_detail::Param<A>... args) const {
        if (entry_.handler) Invoke(entry_, args...);
    }
    // Calls an erased entry known to be of this kind.
    static void Invoke(const CallBackEntry& e, callback_detail::Param<A>... args) {
        reinterpret_cast<Handler>(e.handler)(e.target, args...);
    }

private:
    template <auto Method, class T> static bool RegisterMethodLoop() {
        RegisterCallBackLoop(reinterpret_cast<void (*)()>(&CallMethod<Method, T>),
                             reinterpret_cast<CallBackLoop>(&LoopMethod<Method, T>));
        return true;
    }
    template <auto Function> static bool RegisterFreeLoop() {
        RegisterCallBackLoop(reinterpret_cast<void (*)()>(&CallFree<Function>),
                             reinterpret_cast<CallBackLoop>(&LoopFree<Function>));
        return true;
    }
    // Every loop a program connects is registered while it starts, so that a handler's first
    // listener, however late in a level it comes, builds nothing in the registry. The local
    // statics of Connect still cover a listener connected before this has run.
    template <auto Method, class T> static inline const bool methodLoopAtStartup_ = RegisterMethodLoop<Method, T>();
    template <auto Function> static inline const bool freeLoopAtStartup_ = RegisterFreeLoop<Function>();

    static void CallFunction(void* f, callback_detail::Param<A>... args) {
        reinterpret_cast<void (*)(A...)>(f)(args...);
    }
    template <auto Method, class T> static void CallMethod(void* t, callback_detail::Param<A>... args) {
        std::invoke(Method, static_cast<T*>(t), args...);
    }
    template <auto Method, class T>
    static void LoopMethod(void* const* targets, size_t count, callback_detail::Param<A>... args) {
        for (size_t i = 0; i < count; ++i) std::invoke(Method, static_cast<T*>(targets[i]), args...);
    }
    template <auto Function> static void CallFree(void*, callback_detail::Param<A>... args) { Function(args...); }
    template <auto Function> static void LoopFree(void* const*, size_t count, callback_detail::Param<A>... args) {
        for (size_t i = 0; i < count; ++i) Function(args...);
    }
    template <class F> static void CallFunctor(void* f, callback_detail::Param<A>... args) {
        (*static_cast<F*>(f))(args...);
    }

    CallBackEntry entry_;
};

} // namespace hs
