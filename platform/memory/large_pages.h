#pragma once

#include <cstddef>
#include <cstdint>

namespace dova::platform {

inline constexpr std::size_t large_page_bytes = std::size_t(2) << 20;  // [bytes], the x86-64 large page

// Memory advised for large pages after some of it was written keeps the
// written large pages in small pages for good, one fault per 4 KB of their
// two megabytes. Asks that the large page at `at` (aligned) be merged into
// one large page now. Only advice: kernels without it leave the small pages.
void collapse_large_page(std::uintptr_t at);

// The same for each large page of [from, to) (both aligned) of which some
// small page is mapped already.
void collapse_written_large_pages(std::uintptr_t from, std::uintptr_t to);

}  // namespace dova::platform
