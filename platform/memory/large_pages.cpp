/*
 * Asks the kernel to merge small pages into large ones, for one large page or for those in a range
 * that are partly in memory.
 */
#include "memory/large_pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#ifndef MADV_COLLAPSE
#define MADV_COLLAPSE 25  // Linux 6.1; older kernels refuse it, which only leaves the small pages
#endif

namespace dova::platform {

void collapse_large_page(std::uintptr_t at) { madvise(reinterpret_cast<void*>(at), large_page_bytes, MADV_COLLAPSE); }

void collapse_written_large_pages(std::uintptr_t from, std::uintptr_t to) {
    const long small_page = sysconf(_SC_PAGESIZE);
    if (small_page <= 0 || to <= from) return;
    // One byte per small page: a 2 MB range of 4 KB pages gives 512 entries, which is also one
    // step of the loop below.
    std::vector<unsigned char> mapped((to - from) / std::size_t(small_page));
    if (mincore(reinterpret_cast<void*>(from), to - from, mapped.data()) != 0) return;
    const std::size_t per_large_page = large_page_bytes / std::size_t(small_page);
    for (std::size_t first = 0; first < mapped.size(); first += per_large_page) {
        const auto end = mapped.begin() + std::ptrdiff_t(std::min(mapped.size(), first + per_large_page));
        // Bit 0 marks a small page in memory; a large page without one is left alone.
        if (std::any_of(mapped.begin() + std::ptrdiff_t(first), end, [](unsigned char m) { return (m & 1) != 0; }))
            collapse_large_page(from + first * std::size_t(small_page));
    }
}

}  // namespace dova::platform
