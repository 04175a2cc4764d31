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

// A negative seed re-initialises the state from |seed| and sets seed to 1;
// a seed of 0 or more continues the sequence (an uninitialised state is
// initialised from it first).
double subtractive_random(subtractive_random_state& state, int32_t& seed);

// The 18-bit shift-register bit: b = bit17 ^ bit4 ^ bit1 ^ bit0 of the
// state, shifted in at bit 0. Seeded with 111 at the start of every run.
int32_t random_bit(uint32_t& state);

}  // namespace dova::boardcore
