#pragma once
// Counts every heap allocation of a program; include it in one source of the
// program only, as it replaces the allocator's entry points. Under the
// address sanitizer, which owns those entry points, nothing is replaced and
// nothing is counted (kAllocationsCounted is false).
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

inline std::atomic<long long> g_allocations{0};
// The calling thread's own allocations, apart from what other threads of the
// program (a peer served in the same process) allocate meanwhile.
inline thread_local long long t_allocations = 0;

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAllocationsCounted = false;
#else
inline constexpr bool kAllocationsCounted = true;

// Every heap allocation counts: operator new, and the C allocator that Qt's
// containers and strings call directly.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);

void* malloc(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    ++t_allocations;
    return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    ++t_allocations;
    return __libc_calloc(count, size);
}

void* realloc(void* p, std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    ++t_allocations;
    return __libc_realloc(p, size);
}
}

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    ++t_allocations;
    if (void* p = __libc_malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept {
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#endif
