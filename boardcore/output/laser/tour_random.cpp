/*
 * Turns a seed into the generator's starting table by repeated subtraction and mixing, so equal
 * seeds give equal sequences.
 */
#include "output/laser/tour_random.h"

#include <cstdint>
#include <cstdlib>

namespace dova::boardcore {

namespace {

constexpr int32_t random_seed_constant = 161803398;

}  // namespace

void seed_subtractive_random(subtractive_random_state& s, int32_t seed) {
    // |INT32_MIN| does not exist; any negative seed only restarts.
    if (seed == INT32_MIN) seed = INT32_MAX;
    int32_t mj = std::abs(random_seed_constant - std::abs(seed)) % subtractive_modulus;
    s.table[55] = mj;
    int32_t mk = 1;
    for (int32_t i = 1; i <= 54; ++i) {
        // 21 and 55 share no factor, so i from 1 to 54 reaches each of the entries 1 to 54 once:
        // 21, 42, 8 and so on.
        const int32_t ii = (21 * i) % 55;
        s.table[ii] = mk;
        mk = mj - mk;
        if (mk < 0) mk += subtractive_modulus;
        mj = s.table[ii];
    }
    // Four warm-up passes over the table.
    for (int32_t k = 1; k <= 4; ++k)
        for (int32_t i = 1; i <= 55; ++i) {
            // Both entries lie in 0..modulus-1, so one addition is enough to bring a negative
            // difference back into range.
            s.table[i] -= s.table[1 + (i + 30) % 55];
            if (s.table[i] < 0) s.table[i] += subtractive_modulus;
        }
    s.next = 0;
    s.second = 31;
    s.initialised = true;
}

}  // namespace dova::boardcore
