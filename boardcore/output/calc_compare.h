#pragma once

#include <cstdint>

namespace dova::boardcore {

// Orders for the C library's qsort over records that the pad extraction and
// the net extraction sort. Each compares its keys (never subtracts: the
// difference of two int32 values can overflow and reverse the order) and
// returns -1, 0 or 1. Records are read by copying, so any alignment works.

// Two 32-bit integers; ascending by the second.
struct int_pair_record {
    int32_t first = 0;
    int32_t second = 0;
};
static_assert(sizeof(int_pair_record) == 8);
int compare_pair_by_second(const void* a, const void* b);

// A candidate net of the net extraction: its key first, the pins it
// collected in the low 28 bits of the third word.
struct net_candidate_record {
    int32_t key = 0;
    int32_t word1 = 0;
    uint32_t pins = 0;
    int32_t word3 = 0;
};
static_assert(sizeof(net_candidate_record) == 16);
inline constexpr uint32_t net_candidate_pin_mask = 0x0fffffffu;
// Ascending by key.
int net_candidate_compare_key(const void* a, const void* b);
// Descending by pin count (low 28 bits), then descending by the whole word.
int net_candidate_compare_pins(const void* a, const void* b);

}  // namespace dova::boardcore
