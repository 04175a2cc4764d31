#pragma once

// Memory counted at the allocator, for benchmark programs: every operator
// new of the process adds its usable size to live_bytes (and raises
// peak_bytes), every delete takes it off. The replacement operators are
// defined here, so exactly one file of a program includes this header.

#include <malloc.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace bench_memory {

inline std::atomic<int64_t> live_bytes{0};
inline std::atomic<int64_t> peak_bytes{0};

inline void* counted_alloc(std::size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    const int64_t now = live_bytes += static_cast<int64_t>(malloc_usable_size(p));
    int64_t peak = peak_bytes.load();
    while (now > peak && !peak_bytes.compare_exchange_weak(peak, now)) {
    }
    return p;
}

inline void counted_free(void* p) {
    if (!p) return;
    live_bytes -= static_cast<int64_t>(malloc_usable_size(p));
    std::free(p);
}

}  // namespace bench_memory

void* operator new(std::size_t size) { return bench_memory::counted_alloc(size); }
void* operator new[](std::size_t size) { return bench_memory::counted_alloc(size); }
void operator delete(void* p) noexcept { bench_memory::counted_free(p); }
void operator delete[](void* p) noexcept { bench_memory::counted_free(p); }
void operator delete(void* p, std::size_t) noexcept { bench_memory::counted_free(p); }
void operator delete[](void* p, std::size_t) noexcept { bench_memory::counted_free(p); }
