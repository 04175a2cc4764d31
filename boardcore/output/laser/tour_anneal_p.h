#pragma once

// The annealing run shared by the tour optimisers, over a view of the
// tour: View gives order(p) and set_order(p, city) for positions 1..count,
// and start(c) and end(c) of city c. A run reads the view's cities into a
// ring of its own once and writes the order back when it ends.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <type_traits>
#include <utility>
#include <vector>

#include "geometry/list_progress.h"
#include "output/laser/tour_anneal.h"
#include "output/laser/tour_random.h"
#include "output/laser/tour_ring.h"

namespace dova::boardcore::tour_detail {

// The tours run over board coordinates in inches, far from where the
// squares could overflow or underflow: the plain root is within a unit in
// the last place of hypot and several times cheaper, and a long tour
// takes billions of cost changes.
inline double dist(geo_point a, geo_point b) {
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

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

// The cities as the annealing's ring holds them, each beside its number:
// one point (the laser program's cities, where each shape's cut starts) or
// a start and an end (the stencil layers' contours). A move copies
// entries, so the smaller the better.
struct ring_point {
    geo_point at;
    int32_t city = 0;
};

struct ring_city {
    geo_point start;
    geo_point end;
    int32_t city = 0;
};

inline geo_point start_of(const ring_point& c) { return c.at; }
inline geo_point end_of(const ring_point& c) { return c.at; }
inline geo_point start_of(const ring_city& c) { return c.start; }
inline geo_point end_of(const ring_city& c) { return c.end; }
inline geo_point start_of(const tour_city& c) { return c.start; }
inline geo_point end_of(const tour_city& c) { return c.end; }

template <class Entry, class View> Entry ring_entry(const View& v, int32_t c) {
    if constexpr (std::is_same_v<Entry, ring_point>)
        return {v.start(c), c};
    else
        return {v.start(c), v.end(c), c};
}

// The cost changes of the two moves. ends_at(p) gives the city at position
// p with its start and end; each position's city is read once.
template <class Ends> double reverse_cost(const Ends& ends_at, int32_t count, tour_move& m) {
    int32_t* n = m.n;
    n[3] = 1 + ((n[1] + count - 2) % count);
    n[4] = 1 + (n[2] % count);
    const auto& c1 = ends_at(n[1]);
    const auto& c2 = ends_at(n[2]);
    const auto& c3 = ends_at(n[3]);
    const auto& c4 = ends_at(n[4]);
    return dist(start_of(c4), end_of(c1)) - dist(start_of(c3), end_of(c1)) - dist(start_of(c4), end_of(c2)) +
           dist(start_of(c3), end_of(c2));
}

template <class Ends> double transport_cost(const Ends& ends_at, int32_t count, tour_move& m) {
    int32_t* n = m.n;
    n[4] = 1 + (n[3] % count);
    n[5] = 1 + ((n[1] + count - 2) % count);
    n[6] = 1 + (n[2] % count);
    const auto& c1 = ends_at(n[1]);
    const auto& c2 = ends_at(n[2]);
    const auto& c3 = ends_at(n[3]);
    const auto& c4 = ends_at(n[4]);
    const auto& c5 = ends_at(n[5]);
    const auto& c6 = ends_at(n[6]);
    return dist(start_of(c4), end_of(c2)) - dist(start_of(c6), end_of(c2)) - dist(start_of(c5), end_of(c1)) -
           dist(start_of(c4), end_of(c3)) + dist(start_of(c3), end_of(c1)) + dist(start_of(c6), end_of(c5));
}

// Whether the Metropolis test takes an uphill move de at temperature t,
// given the draw r in [0, 1). Below -746 the exponential is 0, which no
// draw is below; the library's exp reaches that 0 through a slow underflow
// path, so it is not asked there.
inline bool metropolis(double de, double t, double r) {
    const double x = -de / t;
    return x > -746.0 && r < std::exp(x);
}

// on_temperature(k) is called after the k-th temperature that accepted a
// move; false from it ends the run there. Entry: ring_point when every
// city starts where it ends, else ring_city.
template <class Entry, class View, class Report>
void anneal(View& v, int32_t count, const anneal_schedule& schedule, Report&& on_temperature) {
    if (count < 4) return;
    std::vector<Entry> cities(static_cast<size_t>(count));
    for (int32_t p = 1; p <= count; ++p) cities[static_cast<size_t>(p) - 1] = ring_entry<Entry>(v, v.order(p));
    tour_ring<Entry> ring(std::move(cities));
    const auto ends_at = [&ring](int32_t p) -> const Entry& { return ring.at(p); };
    subtractive_random_state random;
    int32_t seed = -1;
    int32_t accept_seed = acceptance_seed;
    uint32_t bits = random_bit_seed;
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
            const double de = reversal ? reverse_cost(ends_at, count, m) : transport_cost(ends_at, count, m);
            const bool take = de < schedule.uphill_limit &&
                              (de < 0.0 || metropolis(de, t, subtractive_random(random, accept_seed)));
            if (!take) continue;
            ++accepted;
            if (reversal)
                ring.reverse(m);
            else
                ring.transport(m);
            if (accepted >= enough) break;
        }
        t *= cooling;
        if (accepted == 0 || !on_temperature(k)) break;
    }
    for (int32_t p = 1; p <= count; ++p) v.set_order(p, ring.at(p).city);
}

// The laser program's single tour, of single points: at most 150
// temperatures, progress to the host callback (1, floor(2k/3) after each
// temperature k that accepted a move, 100). The host's stop ends it after
// the temperature running then, the order left as far as it got.
template <class View> void run_single(View& v, int32_t count) {
    if (count < 4) return;
    anneal_schedule schedule;
    schedule.temperatures = 150;
    if (!report_host_progress(1)) return;
    anneal<ring_point>(v, count, schedule, [](int32_t k) { return report_host_progress(2 * k / 3); });
    report_host_progress(100);
}

}  // namespace dova::boardcore::tour_detail
