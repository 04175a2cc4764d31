#include "shell/startup/start_memory.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "memory/large_pages.h"

namespace {

constexpr std::size_t large_page = dova::platform::large_page_bytes;
constexpr int heap_step = 64 << 20;                              // [bytes] the heap grows by at least this
constexpr int largest_heap_block = 32 << 20;                     // [bytes] above: a mapping of its own
constexpr int kept_free_top = 256 << 20;                         // [bytes] freed at the top before it goes back
constexpr std::size_t first_block = std::size_t(1) << 20;        // [bytes] more than the heap has free
// After the start: worker threads' heaps are at most 64 MB each and give
// memory back only when more than the trim threshold lies free at their top.
constexpr int relaxed_top_pad = 1 << 20;        // [bytes]
constexpr int relaxed_trim_threshold = 8 << 20;  // [bytes]

// Where the heap begins (the start of the break, the 47th field of
// /proc/self/stat), or 0. Read there rather than from the list of mappings,
// whose text for a program of a hundred libraries costs the kernel most of
// a millisecond of the start.
std::uintptr_t heap_start() {
    std::ifstream stat("/proc/self/stat");
    std::string line;
    std::getline(stat, line);
    // The program's name (field 2) may hold spaces and parentheses: the
    // fields are counted from after its last parenthesis.
    const auto name_end = line.rfind(')');
    if (name_end == std::string::npos) return 0;
    std::istringstream fields(line.substr(name_end + 1));
    constexpr int start_brk_field = 47;
    std::string field;
    for (int i = 3; i <= start_brk_field; ++i)
        if (!(fields >> field)) return 0;
    return static_cast<std::uintptr_t>(std::strtoull(field.c_str(), nullptr, 10));
}

}  // namespace

void UseLargePagesForTheHeap() {
    if (mallopt(M_MMAP_THRESHOLD, largest_heap_block) == 0 || mallopt(M_TOP_PAD, heap_step) == 0 ||
        mallopt(M_TRIM_THRESHOLD, kept_free_top) == 0)
        return;
    // A block larger than all the heap has free makes it grow by a whole
    // step now, so the advice covers the memory the start will use; blocks
    // freed before are advised too, as they will be handed out again.
    const std::size_t free_now = mallinfo2().fordblks;
    if (free_now + first_block > std::size_t(largest_heap_block)) return;
    void* block = std::malloc(free_now + first_block);
    if (block == nullptr) return;
    const std::uintptr_t start = heap_start();
    const auto first = start != 0 ? start : reinterpret_cast<std::uintptr_t>(block);
    const auto from = (first + large_page - 1) & ~(large_page - 1);
    const auto to = reinterpret_cast<std::uintptr_t>(sbrk(0)) & ~(large_page - 1);
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
    std::free(block);
    // Large pages written before the advice (by the libraries' allocations
    // before main, or by the heap's own records when it grew for it).
    if (to > from) dova::platform::collapse_written_large_pages(from, to);
}

void RelaxHeapAfterStart() {
    mallopt(M_TOP_PAD, relaxed_top_pad);
    mallopt(M_TRIM_THRESHOLD, relaxed_trim_threshold);
}
