#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "output/laser/tour_anneal.h"

namespace dova::boardcore {

// A closed tour as the annealing moves it. The order's positions 1..count
// are read from a ring of slots, starting at one slot and running forwards
// or backwards, so that a move rewrites only the slots it must: a reversal
// swaps the entries of the shorter of the segment and the rest of the tour
// (reversing the rest and reading the ring the other way gives the same
// order), and a transport swaps the two shortest of the three runs it
// exchanges and moves the start to the segment. The order read through
// at() after each move is the one reverse_segment and transport_segment
// leave in a plain array. An entry is the city's number, or whatever of it
// the annealing reads most (its ends beside its number: one memory access
// for a city, not two).
template <class Entry> class tour_ring {
public:
    // Positions 1..count from the entries in order (at least one).
    explicit tour_ring(std::vector<Entry> entries)
        : slots_(std::move(entries)), count_(static_cast<int32_t>(slots_.size())) {}

    const Entry& at(int32_t p) const { return slots_[static_cast<size_t>(slot(p))]; }

    // The segment move.n[1]..move.n[2], its outer neighbours in move.n[3]
    // and move.n[4] (reverse_cost fills them).
    void reverse(const tour_move& move) {
        const int32_t length = 1 + ((move.n[2] - move.n[1] + count_) % count_);
        if (2 * length <= count_) {
            reverse_run(move.n[1], length);
            return;
        }
        reverse_run(move.n[4], count_ - length);
        // Reading the ring the other way, from the slot of the mirror of
        // position 1 about the segment's middle, gives the segment reversed
        // and the rest as it was.
        first_ = slot(wrap(move.n[1] + move.n[2] - 1));
        forward_ = !forward_;
    }

    // The segment move.n[1]..move.n[2] to between move.n[3] and move.n[4];
    // move.n[5], move.n[6] its old neighbours (transport_cost fills them).
    // The segment becomes position 1, as in transport_segment.
    void transport(const tour_move& move) {
        const int32_t* n = move.n;
        const int32_t segment = 1 + ((n[2] - n[1] + count_) % count_);  // n[1]..n[2]
        const int32_t after = 1 + ((n[3] - n[6] + count_) % count_);    // n[6]..n[3]
        const int32_t before = 1 + ((n[5] - n[4] + count_) % count_);   // n[4]..n[5]
        // The tour runs segment, after, before; it is to run segment,
        // before, after. Exchanging any two neighbouring runs does it.
        int32_t segment_at = 0;
        if (segment >= after && segment >= before) {
            segment_at = slot(n[1]);
            swap_runs(n[6], after, before);
        } else if (after >= before) {
            segment_at = slot(n[4]);
            swap_runs(n[4], before, segment);
        } else {
            segment_at = slot(wrap(n[1] + after));
            swap_runs(n[1], segment, after);
        }
        first_ = segment_at;
    }

private:
    // Position p (any integer within one turn of 1..count) as 1..count.
    int32_t wrap(int32_t p) const {
        if (p > count_) return p - count_;
        if (p < 1) return p + count_;
        return p;
    }

    int32_t slot(int32_t p) const {
        const int32_t s = forward_ ? first_ + (p - 1) : first_ - (p - 1);
        if (s >= count_) return s - count_;
        if (s < 0) return s + count_;
        return s;
    }

    int32_t next_slot(int32_t s) const {
        if (forward_) return s + 1 == count_ ? 0 : s + 1;
        return s == 0 ? count_ - 1 : s - 1;
    }

    int32_t previous_slot(int32_t s) const {
        if (forward_) return s == 0 ? count_ - 1 : s - 1;
        return s + 1 == count_ ? 0 : s + 1;
    }

    // Reverses positions p..p+length-1 (cyclic) in place.
    void reverse_run(int32_t p, int32_t length) {
        if (length < 2) return;
        int32_t a = slot(p);
        int32_t b = slot(wrap(p + length - 1));
        for (int32_t j = length / 2; j > 0; --j) {
            std::swap(slots_[static_cast<size_t>(a)], slots_[static_cast<size_t>(b)]);
            a = next_slot(a);
            b = previous_slot(b);
        }
    }

    // The run of first_length positions from p and the run of
    // second_length after it change places.
    void swap_runs(int32_t p, int32_t first_length, int32_t second_length) {
        reverse_run(p, first_length);
        reverse_run(wrap(p + first_length), second_length);
        reverse_run(p, first_length + second_length);
    }

    std::vector<Entry> slots_;
    int32_t count_ = 0;
    int32_t first_ = 0;  // the slot of position 1
    bool forward_ = true;
};

}  // namespace dova::boardcore
