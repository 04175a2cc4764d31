#pragma once

#include <cstddef>
#include <cstdint>

namespace dova::platform {

// The C library gives each thread that allocates a heap of its own, a
// mapping of up to heap_span bytes aligned to that size. Its memory comes
// page by 4 KB page, each first touch a fault of its own (on virtual
// machines tens of microseconds): a thread that reads a board or draws its
// picture takes hundreds of them. Asks that the calling thread's heap come
// in large pages instead, once per thread; the part of the heap's first
// large page already in use is merged into one large page at once, as it
// would otherwise stay in small pages for good. The main heap is left to
// the start's own advice. Only advice: where large pages are not offered,
// nothing changes.
void advise_thread_heap_large_pages();

namespace thread_heap_detail {

inline constexpr std::size_t heap_span = std::size_t(64) << 20;  // [bytes], the library's largest thread heap

// The start of the thread heap holding a block at the address.
inline std::uintptr_t heap_of(std::uintptr_t block) { return block & ~(heap_span - 1); }

}  // namespace thread_heap_detail

}  // namespace dova::platform
