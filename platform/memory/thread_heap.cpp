#include "memory/thread_heap.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

#include "memory/large_pages.h"

extern char end[];  // the first address past the program's own data: the main heap lies above

namespace dova::platform {

void advise_thread_heap_large_pages() {
    using namespace thread_heap_detail;
    thread_local bool advised = false;
    if (advised) return;
    advised = true;
    // A small block shows which heap serves this thread (made now if none).
    void* probe = std::malloc(1);
    if (probe == nullptr) return;
    const auto at = reinterpret_cast<std::uintptr_t>(probe);
    std::free(probe);
    const auto program_end = reinterpret_cast<std::uintptr_t>(end);
    const auto main_heap_end = reinterpret_cast<std::uintptr_t>(sbrk(0));
    if (at >= program_end && at < main_heap_end) return;
    const std::uintptr_t heap = heap_of(at);
    madvise(reinterpret_cast<void*>(heap), heap_span, MADV_HUGEPAGE);
    // The heap's own records sit in its first large page, touched already.
    collapse_large_page(heap);
}

}  // namespace dova::platform
