#pragma once

#include <sys/mman.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

// Large working memory on large pages. A board of a million items fills tens
// of megabytes at once; touched 4 KB page by 4 KB page, each first touch is a
// fault of its own (on virtual machines several microseconds each, and faults
// of several threads queue on one address-space lock). A mapping advised for
// large pages takes one fault per 2 MB. The advice is only advice: where the
// kernel keeps large pages off, small pages work the same.

inline constexpr std::size_t large_page_bytes = std::size_t(2) << 20;  // [bytes], the x86-64 large page

namespace large_block_detail {

inline std::size_t whole_pages(std::size_t bytes) { return (bytes + large_page_bytes - 1) & ~(large_page_bytes - 1); }

// A mapping of whole large pages starting on a large-page boundary, or null.
// The length must be whole_pages of what was asked.
inline void* map(std::size_t length) noexcept {
    if (length == 0 || length > SIZE_MAX - large_page_bytes) return nullptr;
    const std::size_t padded = length + large_page_bytes;
    void* raw = mmap(nullptr, padded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const auto base = reinterpret_cast<std::uintptr_t>(raw);
    const auto start = (base + large_page_bytes - 1) & ~(large_page_bytes - 1);
    // The padding before and after the aligned part goes back at once, so
    // the block is one mapping that unmap can hand back by its own length.
    if (start > base) munmap(raw, start - base);
    const std::size_t after = base + padded - (start + length);
    if (after > 0) munmap(reinterpret_cast<void*>(start + length), after);
    madvise(reinterpret_cast<void*>(start), length, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(start);
}

inline void unmap(void* p, std::size_t length) noexcept {
    if (p != nullptr) munmap(p, length);
}

// One mapping of a single large page that the allocators gave back, kept
// for the next that asks for one (null when none). An operation on a large
// board drops large lists while it makes others of the same page (a list
// that grows gives back the one it outgrew): a page given back to the
// system costs an unmapping that flushes other processors' address caches,
// and a fresh one a fault that clears 2 MB. One page at most is kept, and
// its contents are not cleared: only the allocators use it, whose users
// write what they read.
inline std::atomic<void*> spare_page{nullptr};

// The spare page goes back to the system (tests that watch pages go).
inline void release_spare_page() noexcept { unmap(spare_page.exchange(nullptr, std::memory_order_acq_rel), large_page_bytes); }

// The allocators' two ways: bytes from operator new, or a mapping of their
// own in whole large pages when mapped says so. The same bytes and choice
// must come back.
inline void* allocate(std::size_t bytes, bool mapped) {
    if (!mapped) return ::operator new(bytes);
    const std::size_t length = whole_pages(bytes);
    if (length == large_page_bytes)
        if (void* kept = spare_page.exchange(nullptr, std::memory_order_acq_rel)) return kept;
    void* p = map(length);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

inline void deallocate(void* p, std::size_t bytes, bool mapped) noexcept {
    if (!mapped) {
        ::operator delete(p);
        return;
    }
    const std::size_t length = whole_pages(bytes);
    if (length == large_page_bytes && p != nullptr) {
        void* empty = nullptr;
        if (spare_page.compare_exchange_strong(empty, p, std::memory_order_acq_rel)) return;
    }
    unmap(p, length);
}

}  // namespace large_block_detail

// An owned block of at least the bytes asked, zeroed, in whole large pages.
class large_block {
public:
    large_block() = default;
    explicit large_block(std::size_t bytes)
        : length_(large_block_detail::whole_pages(bytes)), data_(large_block_detail::map(length_)) {
        if (data_ == nullptr && bytes > 0) throw std::bad_alloc();
        if (data_ == nullptr) length_ = 0;
    }
    ~large_block() { large_block_detail::unmap(data_, length_); }
    large_block(large_block&& other) noexcept
        : length_(std::exchange(other.length_, 0)), data_(std::exchange(other.data_, nullptr)) {}
    large_block& operator=(large_block&& other) noexcept {
        if (this != &other) {
            large_block_detail::unmap(data_, length_);
            length_ = std::exchange(other.length_, 0);
            data_ = std::exchange(other.data_, nullptr);
        }
        return *this;
    }
    large_block(const large_block&) = delete;
    large_block& operator=(const large_block&) = delete;

    void* data() const { return data_; }
    std::size_t size() const { return length_; }  // [bytes], whole large pages

private:
    std::size_t length_ = 0;
    void* data_ = nullptr;
};

// A standard allocator for large working arrays: an allocation of
// mapped_from bytes or more (a large page unless said otherwise) is a mapping
// of its own on large pages; smaller ones come from operator new as usual.
// Stateless: any two compare equal.
template <class T, std::size_t mapped_from = large_page_bytes>
struct large_block_allocator {
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "small blocks come from plain operator new");
    using value_type = T;
    template <class U>
    struct rebind {
        using other = large_block_allocator<U, mapped_from>;
    };

    large_block_allocator() = default;
    template <class U>
    large_block_allocator(const large_block_allocator<U, mapped_from>&) noexcept {}

    static bool mapped(std::size_t n) { return n >= (mapped_from + sizeof(T) - 1) / sizeof(T); }

    T* allocate(std::size_t n) {
        if (n > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(large_block_detail::allocate(n * sizeof(T), mapped(n)));
    }

    void deallocate(T* p, std::size_t n) noexcept { large_block_detail::deallocate(p, n * sizeof(T), mapped(n)); }

    template <class U>
    bool operator==(const large_block_allocator<U, mapped_from>&) const noexcept {
        return true;
    }
};
