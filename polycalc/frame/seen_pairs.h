#pragma once

#include <bit>
#include <cstdint>
#include <vector>

namespace polycalc {

// The pairs a search has already offered, as 64-bit keys. Open addressing
// with linear probing: a pair search offers millions of candidates, and a
// node-based set spent more time allocating than the search drew.
// Key 0 marks an empty slot and is never stored.
class seen_pairs {
public:
    // True when the key was not there before; key 0 is refused (false).
    bool insert(uint64_t key) {
        if (key == 0) return false;
        if (2 * (used_ + 1) > slots_.size()) grow();
        const size_t mask = slots_.size() - 1;
        for (size_t i = mix(key) & mask;; i = (i + 1) & mask) {
            if (slots_[i] == key) return false;
            if (slots_[i] == 0) {
                slots_[i] = key;
                ++used_;
                return true;
            }
        }
    }

    size_t size() const { return used_; }
    // Room for n keys without growing.
    void reserve(size_t n) {
        if (2 * n > slots_.size()) rehash(std::bit_ceil(2 * n));
    }

private:
    static uint64_t mix(uint64_t k) {
        k ^= k >> 33;
        k *= 0xff51afd7ed558ccdULL;
        k ^= k >> 33;
        k *= 0xc4ceb9fe1a85ec53ULL;
        k ^= k >> 33;
        return k;
    }

    void grow() { rehash(slots_.empty() ? 1024 : 2 * slots_.size()); }

    void rehash(size_t capacity) {
        std::vector<uint64_t> old = std::move(slots_);
        slots_.assign(capacity, 0);
        const size_t mask = slots_.size() - 1;
        for (const uint64_t k : old) {
            if (k == 0) continue;
            size_t i = mix(k) & mask;
            while (slots_[i] != 0) i = (i + 1) & mask;
            slots_[i] = k;
        }
    }

    std::vector<uint64_t> slots_;
    size_t used_ = 0;
};

}  // namespace polycalc
