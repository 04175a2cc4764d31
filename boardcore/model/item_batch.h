#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <new>
#include <utility>

#include "common/large_page_pieces.h"

namespace dova::boardcore {

// The maker of the items one bulk operation makes (a panel's copies, ...),
// placed together in blocks of one large page each.
//
// Why: an item is one heap block of 100-150 bytes. Tens of thousands of
// them made at once land on pages the heap has never used, and on this kind
// of machine the first touch of each 4 KB page costs as much as making
// dozens of items; a block advised for large pages takes one fault per
// 2 MB. Items made together are also read together (drawn, moved, saved),
// so they share pages and cache lines.
//
// Items are std::shared_ptr made with std::allocate_shared: the shared
// count and the item lie side by side in the block. A block goes back to
// the system when the last item made in it is gone (and its last weak
// pointer; it may stay as the allocators' one spare large page,
// large_block.h); until then it is held whole. So a block outlives most of its
// items when a few of them are kept long after the rest are deleted: at
// most one large page per block that still has an item alive, never more
// than the maker filled. The counts are atomic: items may die on any
// thread; a maker itself is used from one thread at a time.
//
// A batch of fewer items than fill a large page would leave most of its
// page empty: such a batch takes its items from the heap as std::make_shared
// does, where freed items are used again.
class item_batch {
public:
    // expected: about how many items the operation makes (0 when unknown:
    // the heap serves them).
    explicit item_batch(std::size_t expected);
    ~item_batch();
    item_batch(const item_batch&) = delete;
    item_batch& operator=(const item_batch&) = delete;

    // A maker that always takes from the heap (single items; stateless, so
    // any thread may use it).
    static item_batch& heap();

    // Whether the items come from large-page blocks.
    bool in_blocks() const { return in_blocks_; }

    template <class T, class... Args>
    std::shared_ptr<T> make(Args&&... args);

    // Room for a part of an item that is a block of its own (a trace's
    // shape payload), beside the item just made; only while in_blocks().
    // The part gives it back through large_page_pieces::give_back.
    void* take_part(std::size_t bytes, std::size_t align) { return take(bytes, align); }

    // Items a batch of this many expected items places in blocks: those
    // that fill at least one large page at about 128 bytes an item.
    static constexpr std::size_t block_threshold = large_page_bytes / 128;

private:
    template <class T>
    friend struct item_batch_allocator;
    struct block_head;

    // bytes of the given alignment from the block being filled (a new one
    // when it has no room); one more piece the block waits for.
    void* take(std::size_t bytes, std::size_t align);
    // A piece taken from a block is given back: the block goes when it was
    // the last and the maker has left it.
    static void give_back(void* piece) noexcept;
    // The maker stops filling its block: the pieces it did not give out
    // are no longer waited for.
    void leave_block() noexcept;

    bool in_blocks_ = false;
    block_head* block_ = nullptr;
    char* next_ = nullptr;
    char* end_ = nullptr;
    std::size_t given_ = 0;  // pieces of the block given out
};

// The allocator allocate_shared copies into each item's shared count: it
// takes from its maker and gives back to the block the piece lies in (found
// from the address: blocks are single large pages on their boundary), so
// the maker may be gone when the item goes.
template <class T>
struct item_batch_allocator {
    using value_type = T;

    explicit item_batch_allocator(item_batch* maker) noexcept : maker(maker) {}
    template <class U>
    item_batch_allocator(const item_batch_allocator<U>& other) noexcept : maker(other.maker) {}

    T* allocate(std::size_t n) {
        if (n > large_page_bytes / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(maker->take(n * sizeof(T), alignof(T)));
    }
    void deallocate(T* p, std::size_t) noexcept { item_batch::give_back(p); }

    template <class U>
    bool operator==(const item_batch_allocator<U>& other) const noexcept {
        return maker == other.maker;
    }

    item_batch* maker;  // used only to allocate
};

template <class T, class... Args>
std::shared_ptr<T> item_batch::make(Args&&... args) {
    if (!in_blocks_) return std::make_shared<T>(std::forward<Args>(args)...);
    return std::allocate_shared<T>(item_batch_allocator<T>(this), std::forward<Args>(args)...);
}

}  // namespace dova::boardcore
