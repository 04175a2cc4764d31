#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace dova::boardcore {

// An index into some list and the key it is sorted by.
struct keyed_index {
    double key = 0.0;
    int32_t index = 0;
};

// Bits of a key that order as the key does: the sign bit set on positive
// numbers, every bit flipped on negative ones (-0 counted as +0).
inline uint64_t ordered_key_bits(double key) {
    uint64_t bits = 0;
    const double k = key == 0.0 ? 0.0 : key;
    std::memcpy(&bits, &k, sizeof bits);
    return bits >> 63 ? ~bits : bits | (uint64_t{1} << 63);
}

// Sorts by key, equal keys (-0 and +0 among them) in their given order: a
// byte-wise radix sort, linear where a comparison sort is not, skipping the
// bytes all keys share (most of them, as a board's items and lines have
// few distinct keys). The keys hold no NaN; spare is working room.
inline void sort_keys_stably(std::vector<keyed_index>& keys, std::vector<keyed_index>& spare) {
    constexpr size_t digits = 8, radix = 256;
    std::array<std::array<uint32_t, radix>, digits> counts{};
    for (const keyed_index& k : keys) {
        const uint64_t bits = ordered_key_bits(k.key);
        for (size_t d = 0; d < digits; ++d) ++counts[d][(bits >> (8 * d)) & 0xff];
    }
    spare.resize(keys.size());
    for (size_t d = 0; d < digits; ++d) {
        std::array<uint32_t, radix>& count = counts[d];
        if (std::find(count.begin(), count.end(), static_cast<uint32_t>(keys.size())) != count.end()) continue;
        uint32_t start = 0;
        for (uint32_t& c : count) start += std::exchange(c, start);
        for (const keyed_index& k : keys) spare[count[(ordered_key_bits(k.key) >> (8 * d)) & 0xff]++] = k;
        keys.swap(spare);
    }
}

}  // namespace dova::boardcore
