/*
 * Orders qsort records by copying both out of the raw pointers and comparing their keys, one key
 * for two of the orders and two for the pin order.
 */
#include "output/calc_compare.h"

#include <cstring>

namespace dova::boardcore {

namespace {

template <class T>
T read_record(const void* p) {
    T r;
    std::memcpy(&r, p, sizeof r);
    return r;
}

template <class T>
int three_way(T a, T b) {
    return (a > b) - (a < b);
}

}  // namespace

int compare_pair_by_second(const void* a, const void* b) {
    return three_way(read_record<int_pair_record>(a).second, read_record<int_pair_record>(b).second);
}

int net_candidate_compare_key(const void* a, const void* b) {
    return three_way(read_record<net_candidate_record>(a).key, read_record<net_candidate_record>(b).key);
}

int net_candidate_compare_pins(const void* a, const void* b) {
    const uint32_t pa = read_record<net_candidate_record>(a).pins;
    const uint32_t pb = read_record<net_candidate_record>(b).pins;
    // Swapped arguments give the descending order: counts 5 and 9 compare as three_way(9, 5) = 1,
    // so 9 sorts first.
    if (const int by_count = three_way(pb & net_candidate_pin_mask, pa & net_candidate_pin_mask)) return by_count;
    return three_way(pb, pa);
}

}  // namespace dova::boardcore
