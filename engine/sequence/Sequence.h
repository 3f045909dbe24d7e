#pragma once
// A timed sequence: a component method written as a C++20 coroutine returning hs::Sequence.
//   hs::Sequence Blink() { Show(); co_await hs::WaitSeconds(0.5f); Hide(); }
// Nothing runs until StartSequence hands it to the world: it then runs synchronously up to its
// first wait, and the world's sequence system resumes it when the wait is over. The system owns
// the coroutine frame and frees it when the sequence ends, is stopped, or its component dies or
// its object is deactivated, so a frame never outlives its component.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace hs {

class Component;

class Sequence {
public:
    enum class WaitKind { None, Scaled, Real, Frame };
    struct promise_type {
        WaitKind wait = WaitKind::None;
        float remaining = 0;
        std::exception_ptr error;

        Sequence get_return_object() { return Sequence(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
        // Frames come from a free list kept per size, so that a sequence started in play reuses
        // the memory of one that ended.
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : handle_(h) {}
    Sequence(Sequence&& o) noexcept : handle_(o.handle_) { o.handle_ = nullptr; }
    Sequence& operator=(Sequence&& o) noexcept;
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence();

    bool Valid() const { return static_cast<bool>(handle_); }
    // Gives up ownership of the frame (to the sequence system).
    Handle Release() {
        Handle h = handle_;
        handle_ = nullptr;
        return h;
    }

private:
    Handle handle_;
};

// Waits `seconds` of scaled time; 0 still resumes on a later frame.
struct WaitSeconds {
    float seconds = 0;
    explicit WaitSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const noexcept {
        h.promise().wait = Sequence::WaitKind::Scaled;
        h.promise().remaining = seconds;
    }
    void await_resume() const noexcept {}
};

// Waits `seconds` of real time, which runs on when the time scale is 0.
struct WaitRealSeconds {
    float seconds = 0;
    explicit WaitRealSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const noexcept {
        h.promise().wait = Sequence::WaitKind::Real;
        h.promise().remaining = seconds;
    }
    void await_resume() const noexcept {}
};

// Resumes in the next frame's sequence pass.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const noexcept {
        h.promise().wait = Sequence::WaitKind::Frame;
        h.promise().remaining = 0;
    }
    void await_resume() const noexcept {}
};

// Identifies one started sequence; 0 is none.
using SequenceId = uint64_t;

// Runs `sequence` for `owner` up to its first wait. Returns 0 when it ended inside the call
// (or could not start: the owner is not active).
SequenceId StartSequence(Component& owner, Sequence sequence);
// Starts the owner's sequence registered under `name`; 0 (logged) when there is none.
SequenceId StartSequence(Component& owner, const std::string& name);
void StopSequence(Component& owner, SequenceId id);
void StopAllSequences(Component& owner);
// Number of the owner's sequences that are waiting.
size_t RunningSequenceCount(const Component& owner);

// Calls the owner's registered method `method` (taking no argument) once, after `seconds` of
// scaled time. An unknown method is logged and nothing is queued.
void Invoke(Component& owner, std::string_view method, float seconds);
// Cancels every pending delayed call of the owner.
void CancelInvoke(Component& owner);
bool IsInvoking(const Component& owner);

} // namespace hs
