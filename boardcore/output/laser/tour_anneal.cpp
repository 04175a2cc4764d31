/*
 * Runs the tour annealing on plain arrays and offers its two moves and their costs as separate
 * functions. Small views translate positions 1 to count into array entries, so the same templates
 * serve a 1-based order and a slice that starts at entry 0. A cost function fills in the move's
 * remaining positions, which the matching segment function then relies on. The views own nothing:
 * the caller's arrays are permuted in place.
 */
#include "output/laser/tour_anneal.h"

#include "output/laser/tour_anneal_p.h"

namespace dova::boardcore {

namespace {

using namespace tour_detail;

// An order over cities with a start and an end: position p is entry
// p - first of the array (first 0 for a 1-based array, 1 for a slice).
template <class Int> struct city_view {
    std::span<const tour_city> cities;
    Int* entries;
    int32_t first = 0;
    int32_t order(int32_t p) const { return entries[p - first]; }
    // Instantiated only where it is called, which lets the cost functions use a view over const
    // entries.
    void set_order(int32_t p, int32_t c) { entries[p - first] = c; }
    geo_point start(int32_t c) const { return cities[static_cast<size_t>(c)].start; }
    geo_point end(int32_t c) const { return cities[static_cast<size_t>(c)].end; }
    // The returned function holds a pointer to this view, so the view must outlive it.
    auto ends_at() const {
        return [this](int32_t p) -> const tour_city& { return cities[static_cast<size_t>(order(p))]; };
    }
};

// A 1-based order over single points (entry 0 of both unused).
struct point_view {
    std::span<const geo_point> cities;
    int32_t* order_1based;
    int32_t order(int32_t p) const { return order_1based[p]; }
    void set_order(int32_t p, int32_t c) { order_1based[p] = c; }
    geo_point start(int32_t c) const { return cities[static_cast<size_t>(c)]; }
    geo_point end(int32_t c) const { return cities[static_cast<size_t>(c)]; }
};

// The two moves on a plain order, as the annealing's ring must leave it.
template <class View> void reverse_in_place(View& v, int32_t count, const tour_move& m) {
    // Half the segment's length, rounded down; a middle entry stays put. With count 10 and a
    // segment from 8 round to 2, five positions give 2 swaps: 8 with 2, then 9 with 1, while 10
    // stays.
    const int32_t swaps = (1 + ((m.n[2] - m.n[1] + count) % count)) / 2;
    for (int32_t j = 1; j <= swaps; ++j) {
        const int32_t k = 1 + ((m.n[1] + j - 2) % count);
        // Adding count keeps the left operand from going negative when the segment wraps, as %
        // would keep the sign.
        const int32_t l = 1 + ((m.n[2] - j + count) % count);
        const int32_t t = v.order(k);
        v.set_order(k, v.order(l));
        v.set_order(l, t);
    }
}

// Lays the tour out anew as the segment, then n[4] to n[5], then n[6] to n[3]; the three lengths
// must add up to count. With count 10, segment 3 to 5 and gap 8 to 9, n[5] is 2 and n[6] is 6,
// giving 3 4 5, 9 10 1 2, 6 7 8. The tour is closed, so its new starting point changes no
// distance.
template <class View>
void transport_through(std::vector<int32_t>& scratch, View& v, int32_t count, const tour_move& m) {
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

constexpr int32_t slice_temperatures = 100;
constexpr double slice_uphill_limit = 1.0;  // [in]

}  // namespace

double reverse_cost_cities(std::span<const tour_city> cities, std::span<const int32_t> order, int32_t count,
                           tour_move& move) {
    const city_view<const int32_t> v{cities, order.data()};
    return reverse_cost(v.ends_at(), count, move);
}

double transport_cost_cities(std::span<const tour_city> cities, std::span<const int32_t> order, int32_t count,
                             tour_move& move) {
    const city_view<const int32_t> v{cities, order.data()};
    return transport_cost(v.ends_at(), count, move);
}

void reverse_segment(std::span<int32_t> order, int32_t count, const tour_move& move) {
    // The city list can stay empty because a move only exchanges entries and never looks up a
    // place.
    city_view<int32_t> v{{}, order.data()};
    reverse_in_place(v, count, move);
}

void transport_segment(std::vector<int32_t>& scratch, std::span<int32_t> order, int32_t count,
                       const tour_move& move) {
    city_view<int32_t> v{{}, order.data()};
    transport_through(scratch, v, count, move);
}

void anneal_tour_single(std::span<const geo_point> cities, std::span<int32_t> order, int32_t count) {
    // Both arrays need count + 1 entries, as entry 0 is unused. Testing count first keeps a
    // negative one from becoming a huge unsigned size.
    if (count < 4 || order.size() <= static_cast<size_t>(count) || cities.size() <= static_cast<size_t>(count))
        return;
    point_view v{cities, order.data()};
    run_single(v, count);
}

void anneal_tour_slice(std::span<const tour_city> cities, std::span<int32_t> slice) {
    const auto count = static_cast<int32_t>(slice.size());
    if (count < 4) return;
    // With first 1, position 1 is slice entry 0. The entries themselves still index the whole city
    // list, not the slice.
    city_view<int32_t> v{cities, slice.data(), 1};
    anneal_schedule schedule;
    schedule.temperatures = slice_temperatures;
    schedule.uphill_limit = slice_uphill_limit;
    anneal<ring_city>(v, count, schedule, [](int32_t) { return true; });
}

}  // namespace dova::boardcore
