#include "output/laser/tour_random.h"

#include <cstdlib>

namespace dova::boardcore {

namespace {

constexpr int32_t random_modulus = 1000000000;
constexpr int32_t random_seed_constant = 161803398;
constexpr double random_scale = 1e-9;  // 1 / random_modulus

void seed_table(subtractive_random_state& s, int32_t seed) {
    int32_t mj = std::abs(random_seed_constant - std::abs(seed)) % random_modulus;
    s.table[55] = mj;
    int32_t mk = 1;
    for (int32_t i = 1; i <= 54; ++i) {
        const int32_t ii = (21 * i) % 55;
        s.table[ii] = mk;
        mk = mj - mk;
        if (mk < 0) mk += random_modulus;
        mj = s.table[ii];
    }
    // Four warm-up passes over the table.
    for (int32_t k = 1; k <= 4; ++k)
        for (int32_t i = 1; i <= 55; ++i) {
            s.table[i] -= s.table[1 + (i + 30) % 55];
            if (s.table[i] < 0) s.table[i] += random_modulus;
        }
    s.next = 0;
    s.second = 31;
    s.initialised = true;
}

}  // namespace

double subtractive_random(subtractive_random_state& s, int32_t& seed) {
    if (seed < 0 || !s.initialised) {
        // |INT32_MIN| does not exist; any negative seed only restarts.
        seed_table(s, seed == INT32_MIN ? INT32_MAX : seed);
        seed = 1;
    }
    if (++s.next == 56) s.next = 1;
    if (++s.second == 56) s.second = 1;
    int32_t mj = s.table[s.next] - s.table[s.second];
    if (mj < 0) mj += random_modulus;
    s.table[s.next] = mj;
    return mj * random_scale;
}

int32_t random_bit(uint32_t& state) {
    const uint32_t b = ((state >> 17) ^ (state >> 4) ^ (state >> 1) ^ state) & 1u;
    state = (state << 1) | b;
    return static_cast<int32_t>(b);
}

}  // namespace dova::boardcore
