#include "shell/start_memory.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace {

constexpr std::size_t large_page = std::size_t(2) << 20;        // [bytes], the x86-64 large page
constexpr int heap_step = 64 << 20;                              // [bytes] the heap grows by at least this
constexpr int largest_heap_block = 32 << 20;                     // [bytes] above: a mapping of its own
constexpr int kept_free_top = 256 << 20;                         // [bytes] freed at the top before it goes back
constexpr std::size_t first_block = std::size_t(1) << 20;        // [bytes] makes the heap grow by a step now

}  // namespace

void UseLargePagesForTheHeap() {
    if (mallopt(M_MMAP_THRESHOLD, largest_heap_block) == 0 || mallopt(M_TOP_PAD, heap_step) == 0 ||
        mallopt(M_TRIM_THRESHOLD, kept_free_top) == 0)
        return;
    // A block larger than what the heap has free makes it grow by a whole
    // step now, so the advice covers the memory the start will use.
    void* block = std::malloc(first_block);
    if (block == nullptr) return;
    const auto from = (reinterpret_cast<std::uintptr_t>(block) + large_page - 1) & ~(large_page - 1);
    const auto to = reinterpret_cast<std::uintptr_t>(sbrk(0)) & ~(large_page - 1);
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
    std::free(block);
}
