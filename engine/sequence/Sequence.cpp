#include "engine/sequence/Sequence.h"

#include <array>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define HS_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define HS_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define HS_POISON(p, n) ((void)(p), (void)(n))
#define HS_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace hs {

namespace {

// Free frames by size in steps of kStep bytes; larger frames go to the heap each time. A freed
// frame is kept (its first bytes link the list) until the program ends; while it waits in the
// list the address sanitizer, when present, sees it as freed.
constexpr std::size_t kStep = 64;
constexpr std::size_t kClasses = 32;

// The size class of a frame of `size` bytes: frames of class c are c * kStep bytes.
constexpr std::size_t ClassOf(std::size_t size) { return (size + kStep - 1) / kStep; }

struct FreeFrame {
    FreeFrame* next;
};

// Sequences run on the main thread only. A frame freed after the pool itself is gone (by a
// world that outlives it at exit) goes straight back to the heap.
constinit bool g_poolGone = false;

struct FramePool {
    FramePool() = default;
    FramePool(const FramePool&) = delete;
    FramePool& operator=(const FramePool&) = delete;
    std::array<FreeFrame*, kClasses> free{};
    ~FramePool() {
        for (std::size_t c = 0; c < kClasses; ++c)
            for (FreeFrame* head = free[c]; head;) {
                HS_UNPOISON(head, c * kStep);
                FreeFrame* next = head->next;
                ::operator delete(head);
                head = next;
            }
        g_poolGone = true;
    }
};

// A few frames of every size are made with the pool, when the first sequence starts (as a
// level loads): the first sequence of a new kind in play then finds one ready.
constexpr int kReadyPerSize = 2;

FramePool& Pool() {
    static FramePool pool;
    static const bool ready = [] {
        for (std::size_t c = 1; c < kClasses; ++c)
            for (int i = 0; i < kReadyPerSize; ++i) {
                auto* f = static_cast<FreeFrame*>(::operator new(c * kStep));
                f->next = pool.free[c];
                pool.free[c] = f;
                HS_POISON(f, c * kStep);
            }
        return true;
    }();
    (void)ready;
    return pool;
}

} // namespace

void* Sequence::promise_type::operator new(std::size_t size) {
    std::size_t c = ClassOf(size);
    if (c >= kClasses || g_poolGone) return ::operator new(size);
    FreeFrame*& head = Pool().free[c];
    if (FreeFrame* f = head) {
        HS_UNPOISON(f, c * kStep);
        head = f->next;
        return f;
    }
    return ::operator new(c * kStep);
}

void Sequence::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    std::size_t c = ClassOf(size);
    if (c >= kClasses || g_poolGone) {
        ::operator delete(frame);
        return;
    }
    FreeFrame*& head = Pool().free[c];
    FreeFrame* f = static_cast<FreeFrame*>(frame);
    f->next = head;
    head = f;
    HS_POISON(f, c * kStep);
}

Sequence& Sequence::operator=(Sequence&& o) noexcept {
    if (this != &o) {
        if (handle_) handle_.destroy();
        handle_ = o.handle_;
        o.handle_ = nullptr;
    }
    return *this;
}

Sequence::~Sequence() {
    if (handle_) handle_.destroy();
}

} // namespace hs
