#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "common/large_block.h"

// A large page handed out in pieces (the item batch's blocks): the head at
// the start of the page counts the pieces it still waits for, and the last
// piece to come back gives the page back. A piece finds its head from its
// own address, so whoever lets a piece go last (an item, a shape's payload
// moved elsewhere) gives it back without knowing who made it; the pieces
// may go on any thread.
namespace large_page_pieces {

struct head {
    std::atomic<std::size_t> waiting;

    explicit head(std::size_t pieces) noexcept : waiting(pieces) {}

    // k pieces come back; the last return gives the page back, this head
    // with it (to the system, or kept as the allocators' spare page).
    void release(std::size_t k) noexcept {
        if (waiting.fetch_sub(k, std::memory_order_acq_rel) != k) return;
        void* page = this;
        this->~head();
        large_block_detail::deallocate(page, large_page_bytes, true);
    }
};

// The head of the page a piece lies in: pages start on their boundary.
inline head* head_of(const void* piece) noexcept {
    const auto a = reinterpret_cast<std::uintptr_t>(piece) & ~(std::uintptr_t(large_page_bytes) - 1);
    return reinterpret_cast<head*>(a);
}

inline void give_back(void* piece) noexcept { head_of(piece)->release(1); }

}  // namespace large_page_pieces
