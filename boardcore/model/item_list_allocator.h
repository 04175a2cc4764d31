#pragma once

#include <cstddef>
#include <new>

#include "common/large_block.h"

namespace dova::boardcore {

// The allocator of item lists (item_list). A list of half a megabyte or
// more (32768 items) is a mapping of its own on large pages; shorter ones
// come from operator new as usual.
//
// Why: an operation on a large layer makes its new list at once (a panel's
// copies appended to a layer of 25000 items: 50000 entries, 800 KB), on
// pages the heap has never used, each 4 KB a first-touch fault that costs
// more than filling it. A large page takes one fault. The price is room: a
// mapped list holds whole large pages, less than 2 MB beyond its capacity,
// and only beside at least 32768 items of some 150 bytes each (4.8 MB).
template <class T>
struct item_list_allocator {
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "short lists come from plain operator new");
    using value_type = T;

    static constexpr std::size_t mapped_bytes = std::size_t(512) << 10;

    item_list_allocator() = default;
    template <class U>
    item_list_allocator(const item_list_allocator<U>&) noexcept {}

    static bool mapped(std::size_t n) { return n >= mapped_bytes / sizeof(T); }

    T* allocate(std::size_t n) {
        if (n > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(large_block_detail::allocate(n * sizeof(T), mapped(n)));
    }

    void deallocate(T* p, std::size_t n) noexcept { large_block_detail::deallocate(p, n * sizeof(T), mapped(n)); }

    template <class U>
    bool operator==(const item_list_allocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace dova::boardcore
