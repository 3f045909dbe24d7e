/*
 * Replaces the global operator new and delete of the program that includes it, so that each
 * request for memory is counted. All forms of new end in Allocate or AllocateAligned, which raise
 * one shared counter, and all forms of delete end in free and leave it alone. The count therefore
 * only grows, and a caller compares two readings of AllocationCount.
 */
#pragma once
// The counting replacements of the global operator new and delete. Included by exactly one
// source file of each test program that counts (a replacement in the shared support library
// would be linked into every test program, and would hide the sanitizers' own).
#include "support/CountingAllocator.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Atomic because any thread may allocate; relaxed order suffices for a plain tally. It is
// initialised at compile time, so allocations by other files' static constructors count too.
std::atomic<size_t> g_allocations{0};

void* Allocate(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // new must return a non-null pointer even for 0 bytes, while malloc(0) may return null.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}

void* AllocateAligned(std::size_t n, std::align_val_t a) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    std::size_t al = static_cast<std::size_t>(a);
    // Rounds up to a multiple of the alignment, as aligned_alloc expects: 40 bytes at 16 become
    // 48. A request of 0 stays 0 and takes one full alignment unit below.
    std::size_t size = (n + al - 1) / al * al;
    if (void* p = std::aligned_alloc(al, size ? size : al)) return p;
    throw std::bad_alloc();
}

} // namespace

size_t hs::test::AllocationCount() { return g_allocations.load(std::memory_order_relaxed); }

void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
// An exception leaving a noexcept function would end the program, so failure becomes null here.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try { return Allocate(n); } catch (...) { return nullptr; }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    try { return Allocate(n); } catch (...) { return nullptr; }
}
void* operator new(std::size_t n, std::align_val_t a) { return AllocateAligned(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return AllocateAligned(n, a); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    try { return AllocateAligned(n, a); } catch (...) { return nullptr; }
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    try { return AllocateAligned(n, a); } catch (...) { return nullptr; }
}
// free accepts memory from both malloc and aligned_alloc, so every delete can ignore size and
// alignment.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
