#pragma once

#include <cstdint>

namespace dova::boardcore {

// Knuth's subtractive generator (modulus 1e9, 55-entry table): reproducible
// uniform draws in [0, 1) for the tour optimisers. Each optimiser run owns
// one state and re-seeds it, so a run's result depends on its input only.
struct subtractive_random_state {
    int32_t next = 0;         // index of the entry drawn next
    int32_t second = 0;       // the lagging index, 31 entries behind at the start
    int32_t table[56] = {};   // entries 1 to 55
    bool initialised = false;
};

inline constexpr int32_t subtractive_modulus = 1000000000;

// Fills the table from |seed| (INT32_MIN as INT32_MAX) and restarts both
// indices.
void seed_subtractive_random(subtractive_random_state& state, int32_t seed);

// A negative seed re-initialises the state from |seed| and sets seed to 1;
// a seed of 0 or more continues the sequence (an uninitialised state is
// initialised from it first). Inline: a long tour draws billions.
inline double subtractive_random(subtractive_random_state& s, int32_t& seed) {
    constexpr double scale = 1e-9;  // 1 / subtractive_modulus
    if (seed < 0 || !s.initialised) {
        seed_subtractive_random(s, seed);
        seed = 1;
    }
    if (++s.next == 56) s.next = 1;
    if (++s.second == 56) s.second = 1;
    int32_t mj = s.table[s.next] - s.table[s.second];
    if (mj < 0) mj += subtractive_modulus;
    s.table[s.next] = mj;
    return mj * scale;
}

// The 18-bit shift-register bit: b = bit17 ^ bit4 ^ bit1 ^ bit0 of the
// state, shifted in at bit 0. Seeded with 111 at the start of every run.
inline int32_t random_bit(uint32_t& state) {
    const uint32_t b = ((state >> 17) ^ (state >> 4) ^ (state >> 1) ^ state) & 1u;
    state = (state << 1) | b;
    return static_cast<int32_t>(b);
}

}  // namespace dova::boardcore
