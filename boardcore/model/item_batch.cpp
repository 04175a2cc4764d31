#include "model/item_batch.h"

#include <cstdint>
#include <limits>

namespace dova::boardcore {

namespace {

// What a block waits for while its maker fills it: more pieces than a block
// can hold, so that pieces given back meanwhile never bring it to zero.
constexpr std::size_t maker_hold = std::numeric_limits<std::size_t>::max() / 2;

// The memory a few pieces (of about two lines each) past the next one.
constexpr std::size_t cache_line = 64;
constexpr std::size_t write_ahead_from = 8 * cache_line;
constexpr std::size_t write_ahead_to = 11 * cache_line;

}  // namespace

// The head of a block, at the start of its own large page, which it owns.
struct item_batch::block_head : large_page_pieces::head {
    block_head() noexcept : head(maker_hold) {}
};

item_batch::item_batch(std::size_t expected) : in_blocks_(expected >= block_threshold) {}

item_batch::~item_batch() { leave_block(); }

item_batch& item_batch::heap() {
    static item_batch maker(0);
    return maker;
}

void item_batch::leave_block() noexcept {
    if (!block_) return;
    block_head* left = std::exchange(block_, nullptr);
    next_ = end_ = nullptr;
    left->release(maker_hold - std::exchange(given_, 0));
}

void* item_batch::take(std::size_t bytes, std::size_t align) {
    static_assert(sizeof(block_head) <= 64, "the head leaves the rest of the page to items");
    if (align > 64 || bytes > large_page_bytes - 64) throw std::bad_alloc();
    const auto aligned = [&](char* p) {
        const auto a = reinterpret_cast<std::uintptr_t>(p);
        return reinterpret_cast<char*>((a + align - 1) & ~(std::uintptr_t(align) - 1));
    };
    char* at = next_ ? aligned(next_) : nullptr;
    if (!at || static_cast<std::size_t>(end_ - at) < bytes) {
        leave_block();
        char* start = static_cast<char*>(large_block_detail::allocate(large_page_bytes, true));
        block_ = new (start) block_head;
        next_ = start + 64;
        end_ = start + large_page_bytes;
        at = aligned(next_);
    }
    next_ = at + bytes;
    ++given_;
    // The pieces that follow are written next, on memory the kernel has
    // just cleared and the cache no longer holds. Asked for now, their
    // lines are there when written; else every store waits on memory, and
    // so does the next atomic operation (an item's bounds computation
    // takes one), which waits for all pending stores.
    for (std::size_t ahead = write_ahead_from; ahead < write_ahead_to; ahead += cache_line)
        if (ahead < static_cast<std::size_t>(end_ - next_)) __builtin_prefetch(next_ + ahead, 1);
    return at;
}

void item_batch::give_back(void* piece) noexcept { large_page_pieces::give_back(piece); }

}  // namespace dova::boardcore
