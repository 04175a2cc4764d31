#pragma once

// The annealing run shared by the tour optimisers, over a view of the
// tour: View gives order(p) and set_order(p, city) for positions 1..count,
// and start(c) and end(c) of city c.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "geometry/list_progress.h"
#include "output/laser/tour_anneal.h"
#include "output/laser/tour_random.h"

namespace dova::boardcore::tour_detail {

inline double dist(geo_point a, geo_point b) { return std::hypot(a.x - b.x, a.y - b.y); }

struct anneal_schedule {
    int32_t temperatures = 150;
    double uphill_limit = HUGE_VAL;  // a move costing this or more is never taken [in]
    bool report_progress = false;
};

inline constexpr double start_temperature = 0.5;
inline constexpr double cooling = 0.8;
inline constexpr int32_t trials_per_city = 300;
inline constexpr int32_t accepts_per_city = 30;
inline constexpr uint32_t random_bit_seed = 111;
inline constexpr int32_t acceptance_seed = 123456789;

template <class View> geo_point S(const View& v, int32_t p) { return v.start(v.order(p)); }
template <class View> geo_point E(const View& v, int32_t p) { return v.end(v.order(p)); }

template <class View> double reverse_cost(const View& v, int32_t count, tour_move& m) {
    int32_t* n = m.n;
    n[3] = 1 + ((n[1] + count - 2) % count);
    n[4] = 1 + (n[2] % count);
    return dist(S(v, n[4]), E(v, n[1])) - dist(S(v, n[3]), E(v, n[1])) - dist(S(v, n[4]), E(v, n[2])) +
           dist(S(v, n[3]), E(v, n[2]));
}

template <class View> double transport_cost(const View& v, int32_t count, tour_move& m) {
    int32_t* n = m.n;
    n[4] = 1 + (n[3] % count);
    n[5] = 1 + ((n[1] + count - 2) % count);
    n[6] = 1 + (n[2] % count);
    return dist(S(v, n[4]), E(v, n[2])) - dist(S(v, n[6]), E(v, n[2])) - dist(S(v, n[5]), E(v, n[1])) -
           dist(S(v, n[4]), E(v, n[3])) + dist(S(v, n[3]), E(v, n[1])) + dist(S(v, n[6]), E(v, n[5]));
}

template <class View> void reverse(View& v, int32_t count, const tour_move& m) {
    const int32_t swaps = (1 + ((m.n[2] - m.n[1] + count) % count)) / 2;
    for (int32_t j = 1; j <= swaps; ++j) {
        const int32_t k = 1 + ((m.n[1] + j - 2) % count);
        const int32_t l = 1 + ((m.n[2] - j + count) % count);
        const int32_t t = v.order(k);
        v.set_order(k, v.order(l));
        v.set_order(l, t);
    }
}

template <class View> void transport(std::vector<int32_t>& scratch, View& v, int32_t count, const tour_move& m) {
    const int32_t* n = m.n;
    scratch.resize(static_cast<size_t>(count) + 1);
    const int32_t m1 = 1 + ((n[2] - n[1] + count) % count);
    const int32_t m2 = 1 + ((n[5] - n[4] + count) % count);
    const int32_t m3 = 1 + ((n[3] - n[6] + count) % count);
    size_t at = 1;
    for (int32_t j = 1; j <= m1; ++j) scratch[at++] = v.order(1 + ((j + n[1] - 2) % count));
    for (int32_t j = 1; j <= m2; ++j) scratch[at++] = v.order(1 + ((j + n[4] - 2) % count));
    for (int32_t j = 1; j <= m3; ++j) scratch[at++] = v.order(1 + ((j + n[6] - 2) % count));
    for (int32_t j = 1; j <= count; ++j) v.set_order(j, scratch[static_cast<size_t>(j)]);
}

// on_temperature(k) is called after the k-th temperature that accepted a
// move; false from it ends the run there.
template <class View, class Report>
void anneal(View& v, int32_t count, const anneal_schedule& schedule, Report&& on_temperature) {
    if (count < 4) return;
    subtractive_random_state random;
    int32_t seed = -1;
    int32_t accept_seed = acceptance_seed;
    uint32_t bits = random_bit_seed;
    std::vector<int32_t> scratch;
    const int64_t trials = int64_t{trials_per_city} * count;
    const int64_t enough = int64_t{accepts_per_city} * count;
    double t = start_temperature;
    for (int32_t k = 1; k <= schedule.temperatures; ++k) {
        int64_t accepted = 0;
        for (int64_t trial = 0; trial < trials; ++trial) {
            tour_move m;
            int32_t span = 0;
            do {
                m.n[1] = 1 + static_cast<int32_t>(count * subtractive_random(random, seed));
                m.n[2] = 1 + static_cast<int32_t>((count - 1) * subtractive_random(random, seed));
                if (m.n[2] >= m.n[1]) ++m.n[2];
                span = 1 + ((m.n[1] - m.n[2] + count - 1) % count);
            } while (span < 3);
            const bool reversal = random_bit(bits) == 1;
            if (!reversal)
                m.n[3] = 1 + ((m.n[2] + static_cast<int32_t>(std::abs(span - 2) * subtractive_random(random, seed))) %
                              count);
            const double de = reversal ? reverse_cost(v, count, m) : transport_cost(v, count, m);
            const bool take =
                de < schedule.uphill_limit && (de < 0.0 || subtractive_random(random, accept_seed) < std::exp(-de / t));
            if (!take) continue;
            ++accepted;
            if (reversal)
                reverse(v, count, m);
            else
                transport(scratch, v, count, m);
            if (accepted >= enough) break;
        }
        t *= cooling;
        if (accepted == 0 || !on_temperature(k)) return;
    }
}

// The laser program's single tour: at most 150 temperatures, progress to
// the host callback (1, floor(2k/3) after each temperature k that accepted
// a move, 100). The host's stop ends it after the temperature running then,
// the order left as far as it got.
template <class View> void run_single(View& v, int32_t count) {
    if (count < 4) return;
    anneal_schedule schedule;
    schedule.temperatures = 150;
    if (!report_host_progress(1)) return;
    anneal(v, count, schedule, [](int32_t k) { return report_host_progress(2 * k / 3); });
    report_host_progress(100);
}

}  // namespace dova::boardcore::tour_detail
