#pragma once

#include <cstddef>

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
using item_list_allocator = large_block_allocator<T, std::size_t(512) << 10>;

}  // namespace dova::boardcore
