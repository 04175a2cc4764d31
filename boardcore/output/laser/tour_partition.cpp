/*
 * Orders many cities into one tour by splitting, annealing and rejoining. The order span is the
 * shared state: it holds city indices, and partitioning, slice jobs and joins all rewrite it in
 * place. Splitting also records which ranges were cut apart, and the joins replay that record
 * backwards once the slices have been annealed. A cut is remembered by its cities rather than
 * their positions, because later sorting and annealing move cities about within a range. Contours
 * enter by their first points, as cities without length.
 */
#include "output/laser/tour_partition.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>

#include "output/worker_pool.h"

namespace dova::boardcore {

namespace {

double dist(geo_point a, geo_point b) { return std::hypot(a.x - b.x, a.y - b.y); }

const tour_city& city_at(std::span<const tour_city> cities, std::span<const int32_t> order, int32_t p) {
    return cities[static_cast<size_t>(order[static_cast<size_t>(p)])];
}

// Only start points count. A box 6 wide and 4 high sorts by x, a 4 by 4 box by y. The index
// tie-break makes the result repeatable, since std::sort does not keep equal elements in order.
void sort_range(std::span<const tour_city> cities, std::span<int32_t> order, tour_range r) {
    double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
    for (int32_t p = r.first; p <= r.last; ++p) {
        const geo_point s = city_at(cities, order, p).start;
        x0 = std::min(x0, s.x), x1 = std::max(x1, s.x);
        y0 = std::min(y0, s.y), y1 = std::max(y1, s.y);
    }
    const bool by_x = x1 - x0 > y1 - y0;
    const auto key = [&](int32_t c) {
        const geo_point s = cities[static_cast<size_t>(c)].start;
        return by_x ? s.x : s.y;
    };
    std::sort(order.begin() + r.first, order.begin() + r.last + 1, [&](int32_t a, int32_t b) {
        const double ka = key(a), kb = key(b);
        return ka < kb || (ka == kb && a < b);
    });
}

}  // namespace

tour_partition partition_tour(std::span<const tour_city> cities, std::span<int32_t> order, int32_t last) {
    tour_partition out;
    if (last < 0) return out;
    out.ranges.push_back({0, last});
    // The vector grows during the walk, so it is indexed afresh each time: an insert invalidates
    // iterators and references. The lower half stays at i and is split on until it fits, before i
    // moves to the upper half.
    for (size_t i = 0; i < out.ranges.size(); ++i) {
        while (out.ranges[i].size() > tour_slice_limit) {
            const tour_range r = out.ranges[i];
            sort_range(cities, order, r);
            // An odd size leaves the extra position in the lower half: 0..2000 becomes 0..1000 and
            // 1001..2000.
            const int32_t m = (r.first + r.last) / 2;
            out.ranges[i] = {r.first, m};
            out.ranges.insert(out.ranges.begin() + static_cast<std::ptrdiff_t>(i) + 1, tour_range{m + 1, r.last});
            out.joins.push_back({{r.first, m}, {m + 1, r.last}, order[static_cast<size_t>(m)],
                                 order[static_cast<size_t>(m) + 1]});
        }
    }
    return out;
}

// The neighbour ends up last in the path, so the edge between it and start is the one opened. In
// range 0..4 with start 2, neighbour 3 gives positions 2, 1, 0, 4, 3 and neighbour 1 gives 2, 3,
// 4, 0, 1.
void rotate_range_to_path(std::span<int32_t> order, tour_range r, int32_t start, int32_t neighbour) {
    const int32_t k = r.size();
    if (k < 1 || start < r.first || start > r.last) return;
    const int32_t successor = start == r.last ? r.first : start + 1;
    const int32_t step = neighbour == successor ? -1 : 1;
    std::vector<int32_t> path(static_cast<size_t>(k));
    int32_t p = start;
    for (int32_t j = 0; j < k; ++j) {
        path[static_cast<size_t>(j)] = order[static_cast<size_t>(p)];
        p += step;
        if (p > r.last) p = r.first;
        if (p < r.first) p = r.last;
    }
    std::copy(path.begin(), path.end(), order.begin() + r.first);
}

void join_tours(std::span<const tour_city> cities, std::span<int32_t> order, tour_range a, tour_range b, int32_t key1,
                int32_t key2) {
    const auto find = [&](tour_range r, int32_t key) {
        for (int32_t p = r.first; p <= r.last; ++p)
            if (order[static_cast<size_t>(p)] == key) return p;
        return -1;
    };
    // key2 is only checked for presence; the edge opened in b comes from the search below.
    const int32_t p = find(a, key1);
    if (p < 0 || find(b, key2) < 0) {
        std::printf("error inthread_calc_tuihuo_out_compress\r\n");
        std::fflush(stdout);
        return;
    }
    if (b.size() < 2) return;
    // q is next to p on the closed tour a: the position before it, except that the last position
    // pairs with the first.
    const int32_t q = p == a.last ? a.first : (p == a.first ? a.last : p - 1);
    const tour_city& P = city_at(cities, order, p);
    const tour_city& Q = city_at(cities, order, q);
    const double d = -dist(P.start, Q.end);
    double best = 1e10;
    int32_t h = -1, o = -1;
    for (int32_t l = b.first; l < b.last; ++l) {
        const tour_city& R = city_at(cities, order, l);
        const tour_city& U = city_at(cities, order, l + 1);
        // Both costs drop the edges P-Q and R-U. c1 links R to Q and U to P, c2 the other way
        // round. With Q (0,0), P (1,0), R (0,1), U (1,1) and equal starts and ends, c1 is 0 and c2
        // about 0.83, so h is R and o is U.
        const double c1 = d - dist(U.start, R.end) + dist(R.start, Q.end) + dist(U.start, P.end);
        const double c2 = d - dist(R.start, U.end) + dist(U.start, Q.end) + dist(R.start, P.end);
        if (c1 < best) best = c1, h = l, o = l + 1;
        if (c2 < best) best = c2, h = l + 1, o = l;
    }
    if (h < 0) return;  // no finite cost: coordinates that are no numbers
    rotate_range_to_path(order, a, q, p);
    rotate_range_to_path(order, b, h, o);
    // a now runs from Q to P and b from h to o. Reversing b puts o right after P and leaves h
    // last, where the closing edge leads back to Q.
    std::reverse(order.begin() + b.first, order.begin() + b.last + 1);
}

void anneal_tour_partitioned(std::span<const tour_city> cities, std::span<int32_t> order, int32_t last) {
    if (last < 0 || static_cast<size_t>(last) >= order.size()) return;
    const tour_partition parts = partition_tour(cities, order, last);
    worker_pool& pool = start_worker_pool();
    // At least 1, or the loop over i would never advance.
    const auto batch = static_cast<size_t>(std::max(usable_worker_slots(pool), 1));
    std::vector<std::function<void()>> jobs;
    for (size_t i = 0; i < parts.ranges.size(); i += batch) {
        jobs.clear();
        for (size_t j = i; j < std::min(i + batch, parts.ranges.size()); ++j) {
            const tour_range r = parts.ranges[j];
            const std::span<int32_t> slice = order.subspan(static_cast<size_t>(r.first), static_cast<size_t>(r.size()));
            jobs.emplace_back([cities, slice] { anneal_tour_slice(cities, slice); });
        }
        pool.run(jobs);
    }
    // A split is recorded before the splits of its halves, so going backwards makes each half a
    // whole tour before it is joined. For 5000 cities the halves 2500..4999 and 0..2499 are joined
    // first, then 0..4999.
    for (auto j = parts.joins.rbegin(); j != parts.joins.rend(); ++j)
        join_tours(cities, order, j->a, j->b, j->key1, j->key2);
}

std::vector<int32_t> order_contours_by_tour(const std::vector<cut_path>& contours, bool calc_path) {
    const auto n = static_cast<int32_t>(contours.size());
    std::vector<int32_t> order(contours.size());
    for (int32_t i = 0; i < n; ++i) order[static_cast<size_t>(i)] = i;
    if (n <= 3 || !calc_path) return order;
    std::vector<tour_city> cities(contours.size());
    for (size_t i = 0; i < contours.size(); ++i)
        if (!contours[i].empty()) {
            const geo_point first{contours[i].front().x, contours[i].front().y};
            cities[i] = {first, first};
        }
    anneal_tour_partitioned(cities, order, n - 1);
    return order;
}

}  // namespace dova::boardcore
