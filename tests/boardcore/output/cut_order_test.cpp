// Cut order: start points of the laser program's shapes, the single tour's
// working block, the partition of long tours into slices and their joins,
// slice jobs on the worker pool, and tour figures on seeded random points
// against the nearest-neighbour tour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <random>
#include <vector>

#include "../model/scoped_setting.h"
#include "document/bindings/polycalc_binding.h"
#include "geometry/list_progress.h"
#include "laser_test_support.h"
#include "output/laser/shape_tour.h"
#include "output/laser/tour_anneal.h"
#include "output/laser/tour_partition.h"
#include "output/laser/tour_ring.h"
#include "output/serpentine_order.h"

using namespace dova::boardcore;
using namespace laser_test;

namespace {

// Checks how the laser program's cuts are put in order, from the start point of one shape up to
// whole tours of thousands of cities. Small cases are compared with exact orders or an exhaustive
// search, large ones with the greedy tour and the source order by length. Two numberings meet
// here: the single tour counts cities from 1 and leaves slot 0 unused, while slices and the
// partition count from 0. Fixed seeds give the same cities on each run of one build, so orders
// from separate runs can be compared exactly.
std::vector<tour_city> random_cities(size_t n, uint32_t seed, double side = 10.0) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(0.0, side);
    std::vector<tour_city> out(n);
    for (tour_city& c : out) {
        c.start = {u(gen), u(gen)};
        c.end = c.start;
    }
    return out;
}

std::vector<int32_t> identity(size_t n) {
    std::vector<int32_t> o(n);
    std::iota(o.begin(), o.end(), 0);
    return o;
}

// Sums the straight legs between consecutive points; a closed tour adds the leg from the last
// point back to the first. An order of fewer than two points has length 0.
double tour_length(const std::vector<geo_point>& p, const std::vector<int32_t>& order, bool closed) {
    double l = 0.0;
    for (size_t i = 1; i < order.size(); ++i)
        l += distance(p[static_cast<size_t>(order[i - 1])], p[static_cast<size_t>(order[i])]);
    if (closed && order.size() > 1)
        l += distance(p[static_cast<size_t>(order.back())], p[static_cast<size_t>(order.front())]);
    return l;
}

// Keeps the starts alone, which loses nothing for random_cities, where each city ends where it
// starts.
std::vector<geo_point> starts_of(const std::vector<tour_city>& c) {
    std::vector<geo_point> p;
    for (const tour_city& x : c) p.push_back(x.start);
    return p;
}

// The greedy tour from point 0: always on to the nearest point not visited.
std::vector<int32_t> nearest_neighbour(const std::vector<geo_point>& p) {
    // Point 0 is marked before the loop, so p must hold at least one point. Each step scans the
    // whole list, and the strict comparison lets the lowest index win a tie.
    std::vector<int32_t> order{0};
    std::vector<char> seen(p.size(), 0);
    seen[0] = 1;
    for (size_t k = 1; k < p.size(); ++k) {
        const geo_point here = p[static_cast<size_t>(order.back())];
        size_t best = 0;
        double d = HUGE_VAL;
        for (size_t i = 0; i < p.size(); ++i)
            if (!seen[i] && distance(here, p[i]) < d) d = distance(here, p[i]), best = i;
        seen[best] = 1;
        order.push_back(static_cast<int32_t>(best));
    }
    return order;
}

// Takes a copy because it sorts. A repeated value leaves another one of the range missing, so the
// sorted list then differs from 0, 1, 2 and so on.
bool is_permutation_of_range(std::vector<int32_t> o) {
    std::sort(o.begin(), o.end());
    return o == identity(o.size());
}

}  // namespace

TEST(cut_order, start_point_by_shape_type) {
    shape_value point, arc, arc_polyline, empty_polygon;
    point.set_point({1, 2});
    arc.set_arc(0.1, {0, 0}, 1, 0, 90);
    const std::vector<arc_vertex> path{{0, 1, 1, 0, 0, 0}, {0, 2, 1, 0, 0, 0}};
    arc_polyline.set_arc_polyline(path.data(), 2, 0.1);
    const std::vector<geo_point> poly{{3, 4}, {5, 4}, {5, 6}};
    shape_value polyline;
    polyline.set_polyline(poly.data(), 3, 0.1, 0, 0.1);
    struct row {
        const char* name;
        // A reference, so the shapes in the table must be named variables that outlive it.
        const shape_value& shape;
        bool found;
        geo_point expected;
    };
    const shape_value r = rect({1, 2, 3, 5});
    // The lower left corner is 1 - 0.4 / 2 = 0.8 and 1 - 0.2 / 2 = 0.9.
    const shape_value cr = center_rect({1, 1}, 0.4, 0.2);
    // The second argument acts as a diameter: the bottom lies at 1 - 0.5 / 2 = 0.75.
    const shape_value c = circle({1, 1}, 0.5);
    const shape_value t = track(0.1, 0.1, {7, 8}, {9, 9}, 0);
    const shape_value pg = polygon({{2, 3}, {4, 3}, {4, 5}});
    // The lower edge runs at y = -0.5, and its right end, before the corner of 0.25, is at x = 1 -
    // 0.25 = 0.75.
    const shape_value ap = arc_polygon(rounded_rect({0, 0}, 2, 1, 0.25));
    const std::vector<row> rows{
        {"rectangle: first corner", r, true, {1, 2}},
        {"centred rectangle: lower left", cr, true, {0.8, 0.9}},
        {"circle: bottom", c, true, {1, 0.75}},
        {"track: start", t, true, {7, 8}},
        {"polyline: first point", polyline, true, {3, 4}},
        {"polygon: first point", pg, true, {2, 3}},
        {"arc polygon: first element's start", ap, true, {0.75, -0.5}},
        {"point", point, false, {}},
        {"arc", arc, false, {}},
        {"arc polyline", arc_polyline, false, {}},
        {"empty shape", empty_polygon, false, {}},
    };
    for (const row& x : rows) {
        SCOPED_TRACE(x.name);
        geo_point p{-99, -99};
        EXPECT_EQ(start_point(x.shape, p), x.found);
        if (x.found) {
            EXPECT_NEAR(p.x, x.expected.x, 1e-12);
            EXPECT_NEAR(p.y, x.expected.y, 1e-12);
        }
    }
}

TEST(cut_order, fewer_than_four_shapes_with_a_start_keep_the_source_order) {
    Tbase_shapeEx source;
    source.add_rect({0, 0}, {1, 1});
    // The arc sits between the other two shapes, so dropping it must not disturb their order:
    // source entries 0 and 2 become 0 and 1.
    source.add_arc({5, 5}, 1, 0, 90);
    const geo_point line[] = {{3, 3}, {4, 3}};
    source.add_polyline(line, 2, 0.01);
    geo_point home;
    Tbase_shapeEx ordered;
    order_by_tour(source, home, ordered);
    ASSERT_EQ(ordered.size(), 2) << "the arc has no start point";
    EXPECT_EQ(ordered.entry(0).payload, source.entry(0).payload);
    EXPECT_EQ(ordered.entry(1).payload, source.entry(2).payload);
    // Home: the lower-left of the two shapes' bounds, 0.2 in further out.
    EXPECT_NEAR(home.x, -0.2, 1e-9);
    EXPECT_NEAR(home.y, -0.2, 1e-9);
}

TEST(cut_order, working_block_layout_and_the_tour_after_the_home_city) {
    const std::vector<geo_point> starts{{0, 0}, {3, 0}, {1, 0}, {2, 0}, {0.5, 1}};
    const geo_point home{-0.2, -0.2};
    tour_block block(starts, home);
    ASSERT_TRUE(block.ok());
    // The cities start at byte 1024, 16 bytes each, with the order entries of 4 bytes behind them.
    // Seven slots of both end at 1024 + 112 + 28 = 1164, which leaves 128 bytes up to 1292.
    ASSERT_EQ(block.bytes().size(), 1292u);
    int32_t head = 0;
    std::memcpy(&head, block.bytes().data(), 4);
    // Seven slots: the unused slot 0, the five starts as cities 1 to 5, and home as city 6.
    EXPECT_EQ(head, 7);
    EXPECT_EQ(block.city_count(), 6);
    EXPECT_EQ(block.city(6).x, home.x);
    EXPECT_EQ(block.city(2).x, 3.0);
    double x3 = 0;
    // City k holds starts[k - 1], so city 3 is the point (1, 0), and its x is at byte 1024 + 48 =
    // 1072.
    std::memcpy(&x3, block.bytes().data() + 1024 + 16 * 3, 8);
    EXPECT_EQ(x3, 1.0);
    for (int32_t k = 1; k <= 6; ++k) {
        int32_t entry = 0;
        std::memcpy(&entry, block.bytes().data() + 1024 + 16 * 7 + 4 * k, 4);
        // Before annealing, the order is simply the cities in sequence.
        EXPECT_EQ(entry, k);
    }
    // Beyond the data, zero to the end.
    const auto tail = block.bytes().subspan(1024 + 16 * 7 + 4 * 7);
    EXPECT_TRUE(std::all_of(tail.begin(), tail.end(), [](std::byte b) { return b == std::byte{0}; }));

    // The shapes come out in the block's annealed order, starting after the
    // home city.
    Tbase_shapeEx source;
    // A square of side 0.1 centred 0.05 right of and above s has its lower left corner on s, so
    // the shapes' start points equal the starts given to the block.
    for (const geo_point& s : starts) source.add_center_rect({s.x + 0.05, s.y + 0.05}, 0.1, 0.1);
    geo_point got_home;
    Tbase_shapeEx ordered;
    order_by_tour(source, got_home, ordered);
    EXPECT_NEAR(got_home.x, -0.2, 1e-9);
    // Built from the home that order_by_tour returned, so both anneal the same input; the
    // comparison relies on equal input giving an equal order.
    tour_block reference(starts, got_home);
    anneal_tour_single(reference);
    std::vector<int32_t> cities;
    for (int32_t k = 1; k <= 6; ++k) cities.push_back(reference.order(k));
    const auto at_home = std::find(cities.begin(), cities.end(), 6);
    ASSERT_NE(at_home, cities.end());
    // Turns the cycle until home is last, and the next line drops it: 2 6 1 3 4 5 becomes 1 3 4 5
    // 2 6, then 1 3 4 5 2. If home is already last, the rotation changes nothing.
    std::rotate(cities.begin(), at_home + 1, cities.end());
    cities.pop_back();
    ASSERT_EQ(ordered.size(), 5);
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(ordered.entry(i).payload, source.entry(cities[static_cast<size_t>(i)] - 1).payload) << i;
    // Six cities: the annealed tour is the shortest closed tour there is.
    std::vector<geo_point> all = starts;
    // Home becomes index 5 of this 0-based list, which is why both the annealed and the trial
    // tours begin with 5.
    all.push_back(got_home);
    const auto closed = [&](const std::vector<int32_t>& o) { return tour_length(all, o, true); };
    std::vector<int32_t> annealed{5};
    for (int32_t c : cities) annealed.push_back(c - 1);
    std::vector<int32_t> perm{0, 1, 2, 3, 4};
    double best = HUGE_VAL;
    // With home fixed in front, the 5! = 120 orders of the other cities cover every closed tour.
    // next_permutation reaches all of them only because perm starts sorted.
    do {
        std::vector<int32_t> o{5};
        o.insert(o.end(), perm.begin(), perm.end());
        best = std::min(best, closed(o));
    } while (std::next_permutation(perm.begin(), perm.end()));
    EXPECT_NEAR(closed(annealed), best, 1e-12);
}

// At namespace scope because the progress callback is a plain function and can't carry a reference
// to a local list.
std::vector<int32_t> reported;
int32_t record_progress(int32_t percent) {
    reported.push_back(percent);
    return 1;  // go on
}

// The single tour reports 1 first, then two thirds of each temperature's
// number while moves are accepted, and 100 last.
TEST(cut_order, single_tour_reports_progress) {
    reported.clear();
    const std::vector<tour_city> cities = random_cities(50, 9);
    // Slot 0 is a filler: the 50 cities take indices 1 to 50, hence the order of 51 entries and
    // the count of 50 passed on.
    std::vector<geo_point> points{{0, 0}};
    for (const tour_city& c : cities) points.push_back(c.start);
    std::vector<int32_t> order(51);
    std::iota(order.begin(), order.end(), 0);
    {
        const host_progress_scope scope(&record_progress);
        anneal_tour_single(points, order, 50);
    }
    ASSERT_GE(reported.size(), 3u);
    EXPECT_EQ(reported.front(), 1);
    EXPECT_EQ(reported.back(), 100);
    // Leaves out the first and last reports, which are fixed. In between, the report at index i
    // belongs to temperature i, and the division cuts off: temperature 4 gives 8 / 3 = 2.
    for (size_t i = 1; i + 1 < reported.size(); ++i) {
        EXPECT_EQ(reported[i], static_cast<int32_t>(2 * i / 3)) << "temperature " << i;
    }
}

// The annealing moves its tours in a ring that rewrites only the shorter
// side of a move and turns its reading direction: after every move of a
// long random sequence it reads as the plain array moved the plain way,
// for tours down to the fewest cities a move can be drawn on.
TEST(cut_order, ring_moves_give_the_plain_array_moves_orders) {
    for (const int32_t count : {4, 5, 6, 9, 64, 301}) {
        const std::vector<tour_city> cities = random_cities(static_cast<size_t>(count) + 1, 17);
        std::vector<int32_t> plain(static_cast<size_t>(count) + 1);
        std::iota(plain.begin(), plain.end(), 0);
        // The ring gets the cities without slot 0, yet its positions count from 1 too, so
        // ring.at(p) compares directly with plain[p].
        tour_ring<int32_t> ring(std::vector<int32_t>(plain.begin() + 1, plain.end()));
        std::vector<int32_t> scratch;
        std::mt19937 gen(static_cast<uint32_t>(count));
        std::uniform_int_distribution<int32_t> position(1, count);
        for (int step = 0; step < 3000; ++step) {
            tour_move m;
            int32_t span = 0;
            do {
                m.n[1] = position(gen);
                m.n[2] = position(gen);
                // One more than the number of cities outside the segment n[1]..n[2], which may
                // wrap past the end. With 6 cities and 2..4, cities 5, 6 and 1 are outside and
                // span is 4. Asking for at least 3 keeps two cities outside; with the two inside,
                // that makes 4 the smallest tour.
                span = 1 + ((m.n[1] - m.n[2] + count - 1) % count);
            } while (m.n[1] == m.n[2] || span < 3);
            if (step % 2 == 0) {
                // The cost call gets plain as it stands before the move; both reversals then
                // receive the same m.
                reverse_cost_cities(cities, plain, count, m);
                reverse_segment(plain, count, m);
                ring.reverse(m);
            } else {
                // Draws a position after the segment so that both it and its successor lie
                // outside. With 6 cities and a segment of 2..4, the offset is 0 or 1, giving 5 or
                // 6 but not 1, whose successor is the segment's first city.
                m.n[3] = 1 + ((m.n[2] + std::uniform_int_distribution<int32_t>(0, span - 3)(gen)) % count);
                transport_cost_cities(cities, plain, count, m);
                transport_segment(scratch, plain, count, m);
                ring.transport(m);
            }
            // Comparing after every move stops at the first one that differs, not at a later
            // result of it.
            for (int32_t p = 1; p <= count; ++p)
                ASSERT_EQ(ring.at(p), plain[static_cast<size_t>(p)])
                    << count << " cities, move " << step << " (" << m.n[1] << ".." << m.n[2] << "), position " << p;
        }
    }
}

TEST(cut_order, long_tours_split_into_slices_joined_last_first) {
    const std::vector<tour_city> cities = random_cities(4500, 7);
    std::vector<int32_t> order = identity(4500);
    const tour_partition parts = partition_tour(cities, order, 4499);
    // 4500 cities halved twice make four slices of 1125, with both ends of a range included.
    EXPECT_EQ(parts.ranges, (std::vector<tour_range>{{0, 1124}, {1125, 2249}, {2250, 3374}, {3375, 4499}}));
    ASSERT_EQ(parts.joins.size(), 3u);
    // The first join is the widest. Its two sides are whole tours only once the later joins have
    // merged the quarters, so the list has to be worked from the back.
    EXPECT_EQ(parts.joins[0].a, (tour_range{0, 2249}));
    EXPECT_EQ(parts.joins[0].b, (tour_range{2250, 4499}));
    EXPECT_EQ(parts.joins[1].a, (tour_range{0, 1124}));
    EXPECT_EQ(parts.joins[2].b, (tour_range{3375, 4499}));
    // The keys, the cities beside each cut, lie in their halves.
    for (const tour_join& j : parts.joins) {
        // Ranges include their last position, so the search ends one past it, and that same
        // iterator means not found.
        EXPECT_NE(std::find(order.begin() + j.a.first, order.begin() + j.a.last + 1, j.key1), order.begin() + j.a.last + 1);
        EXPECT_NE(std::find(order.begin() + j.b.first, order.begin() + j.b.last + 1, j.key2), order.begin() + j.b.last + 1);
    }
    // Each half lies on one side of its cut.
    const auto key = [&](int32_t p, bool x) {
        const geo_point s = cities[static_cast<size_t>(order[static_cast<size_t>(p)])].start;
        return x ? s.x : s.y;
    };
    for (const tour_join& j : parts.joins) {
        // A cut may run across x or across y, so one of the two is enough, but it must hold for
        // all comparisons made: each city of the first half against the two end positions of the
        // second.
        bool split_x = true, split_y = true;
        for (int32_t p = j.a.first; p <= j.a.last; ++p)
            for (int32_t q : {j.b.first, j.b.last}) split_x &= key(p, true) <= key(q, true), split_y &= key(p, false) <= key(q, false);
        EXPECT_TRUE(split_x || split_y);
    }
    EXPECT_TRUE(is_permutation_of_range(order));
}

TEST(cut_order, three_contours_keep_their_order_and_four_make_one_slice) {
    std::vector<cut_path> contours;
    for (const geo_point p : {geo_point{0, 0}, {3, 0}, {1, 0}})
        contours.push_back({{p.x, p.y, CUT_MOVE}, {p.x + 0.1, p.y, CUT_LINE}});
    EXPECT_EQ(order_contours_by_tour(contours, true), (std::vector<int32_t>{0, 1, 2}));
    // The fourth contour reaches the number at which touring starts; the flag alone now decides
    // whether the source order stays.
    contours.push_back({{2, 0, CUT_MOVE}});
    EXPECT_EQ(order_contours_by_tour(contours, false), (std::vector<int32_t>{0, 1, 2, 3}));
    const std::vector<int32_t> toured = order_contours_by_tour(contours, true);
    // One slice annealed alone gives the same order.
    std::vector<tour_city> cities{{{0, 0}, {0, 0}}, {{3, 0}, {3, 0}}, {{1, 0}, {1, 0}}, {{2, 0}, {2, 0}}};
    // Each city starts and ends at its contour's first point, although the first three contours
    // also draw a line of 0.1.
    std::vector<int32_t> slice = identity(4);
    anneal_tour_slice(cities, slice);
    EXPECT_EQ(toured, slice);
    // Closed, the source order is 3 + 2 + 1 + 2 = 8 long, while going out along the line and back
    // takes 6.
    EXPECT_NE(toured, (std::vector<int32_t>{0, 1, 2, 3})) << "0 3 1 2 around is longer than the line";
    EXPECT_TRUE(is_permutation_of_range(toured));
}

TEST(cut_order, join_with_a_missing_key_reports_and_keeps_both_sub_tours) {
    const std::vector<tour_city> cities = random_cities(8, 3);
    std::vector<int32_t> order = identity(8);
    testing::internal::CaptureStdout();
    // City 6 is in the second range, so the first key can't be found. The join then prints its
    // message and leaves the order as it was.
    join_tours(cities, order, {0, 3}, {4, 7}, 6, 5);  // 6 is not in the first range
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "error inthread_calc_tuihuo_out_compress\r\n");
    EXPECT_EQ(order, identity(8));

    // A found pair makes one tour: the first range a path from the key's
    // neighbour to the key, then the second range from its best edge.
    join_tours(cities, order, {0, 3}, {4, 7}, 3, 4);
    EXPECT_TRUE(is_permutation_of_range(order));
    EXPECT_EQ(std::vector<int32_t>(order.begin(), order.begin() + 4), (std::vector<int32_t>{0, 1, 2, 3}));
    // The second range is its cycle cut open at one edge, either way round.
    std::vector<int32_t> b(order.begin() + 4, order.end());
    const auto four = std::find(b.begin(), b.end(), 4);
    ASSERT_NE(four, b.end());
    // Turning the range until 4 comes first removes the place where the cycle was opened, which
    // leaves just the two directions to compare.
    std::rotate(b.begin(), four, b.end());
    EXPECT_TRUE(b == (std::vector<int32_t>{4, 5, 6, 7}) || b == (std::vector<int32_t>{4, 7, 6, 5}));
}

TEST(cut_order, rotate_range_to_path_walks_away_from_the_neighbour) {
    struct row {
        const char* name;
        int32_t start, neighbour;
        std::vector<int32_t> expected;
    };
    const std::vector<row> rows{
        {"neighbour before: forwards", 4, 3, {4, 5, 2, 3}},
        {"neighbour after: backwards", 4, 5, {4, 3, 2, 5}},
        {"last position, successor wraps to first", 5, 2, {5, 4, 3, 2}},
        {"first position, neighbour the last", 2, 5, {2, 3, 4, 5}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // City and position are equal here, so positions 2 to 5 hold cities 2 to 5. Each expected
        // row begins at the start city, ends at the neighbour and wraps inside the range.
        std::vector<int32_t> order{0, 1, 2, 3, 4, 5, 6};
        rotate_range_to_path(order, {2, 5}, r.start, r.neighbour);
        EXPECT_EQ(std::vector<int32_t>(order.begin() + 2, order.begin() + 6), r.expected);
        // The cities just outside the range must stay put, since in a long tour they belong to
        // other slices.
        EXPECT_EQ(order[1], 1);
        EXPECT_EQ(order[6], 6);
    }
}

// Seeded uniform points: the partitioned tour (two slices on the pool,
// one or four workers alike) and the single tour beat the greedy tour and
// are far shorter than the random source order. The two runs also show
// that one input gives one order.
TEST(cut_order, partitioned_tour_figures_and_worker_count_independence) {
    const std::vector<tour_city> cities = random_cities(2400, 11);
    const std::vector<geo_point> points = starts_of(cities);
    std::vector<int32_t> one = identity(cities.size());
    {
        dova::test::scoped_setting count(worker_thread_count, 1);
        anneal_tour_partitioned(cities, one, 2399);
    }
    std::vector<int32_t> four = identity(cities.size());
    {
        dova::test::scoped_setting count(worker_thread_count, 4);
        anneal_tour_partitioned(cities, four, 2399);
    }
    // Holds only if a slice's result doesn't depend on which worker runs it or on when it
    // finishes.
    EXPECT_EQ(one, four);
    ASSERT_TRUE(is_permutation_of_range(one));
    const double annealed = tour_length(points, one, true);
    const double greedy = tour_length(points, nearest_neighbour(points), true);
    const double source = tour_length(points, identity(points.size()), true);
    // The limits leave some room: at least 5 percent shorter than the greedy tour, and at most a
    // tenth of the source order.
    EXPECT_LE(annealed, 0.95 * greedy) << annealed / greedy;
    EXPECT_LE(annealed, 0.1 * source) << annealed / source;
    std::printf("partitioned 2400: annealed / nearest neighbour %.3f, / source %.3f\n", annealed / greedy,
                annealed / source);
}

TEST(cut_order, single_tour_figure) {
    const std::vector<tour_city> cities = random_cities(600, 5);
    std::vector<geo_point> points{{0, 0}};  // city 0 unused
    for (const tour_city& c : cities) points.push_back(c.start);
    std::vector<int32_t> order(601);
    std::iota(order.begin(), order.end(), 0);
    anneal_tour_single(points, order, 600);
    const std::vector<geo_point> zero_based = starts_of(cities);
    std::vector<int32_t> toured;
    // Drops slot 0 and shifts the cities down by one to match zero_based; without the shift, the
    // permutation check would fail.
    for (size_t k = 1; k < order.size(); ++k) toured.push_back(order[k] - 1);
    ASSERT_TRUE(is_permutation_of_range(toured));
    const double annealed = tour_length(zero_based, toured, true);
    const double greedy = tour_length(zero_based, nearest_neighbour(zero_based), true);
    const double source = tour_length(zero_based, identity(600), true);
    EXPECT_LE(annealed, 0.95 * greedy) << annealed / greedy;
    EXPECT_LE(annealed, 0.1 * source) << annealed / source;
    std::printf("single 600: annealed / nearest neighbour %.3f, / source %.3f\n", annealed / greedy, annealed / source);
}

// A shuffled 50 x 50 grid of 0.05 in pitch, each point moved up to 0.005 in:
// the serpentine rows beat the greedy path.
TEST(cut_order, serpentine_figure_on_a_jittered_grid) {
    std::mt19937 gen(21);
    // Points of one row differ by at most 0.01 in y, while neighbouring rows stay at least 0.05 -
    // 0.01 = 0.04 apart, so the jitter never mixes rows.
    std::uniform_real_distribution<double> jitter(-0.005, 0.005);
    std::vector<geo_point> points;
    for (int r = 0; r < 50; ++r)
        for (int c = 0; c < 50; ++c) points.push_back({c * 0.05 + jitter(gen), r * 0.05 + jitter(gen)});
    std::shuffle(points.begin(), points.end(), gen);
    std::vector<point_order_record> records;
    // The index is taken after the shuffle and travels with the record, so the sorted records
    // still tell which point each one was.
    for (size_t i = 0; i < points.size(); ++i) records.push_back({points[i].x, points[i].y, static_cast<int32_t>(i)});
    ASSERT_TRUE(order_points_serpentine(records, 0, 0, 2, 0.025));
    std::vector<int32_t> rows;
    for (const point_order_record& r : records) rows.push_back(r.index);
    ASSERT_TRUE(is_permutation_of_range(rows));
    // Both paths are measured open: the serpentine ends far from where it began, and no leg back
    // is counted.
    const double serpentine = tour_length(points, rows, false);
    const double greedy = tour_length(points, nearest_neighbour(points), false);
    EXPECT_LE(serpentine, 0.95 * greedy) << serpentine / greedy;
    std::printf("serpentine 2500: / nearest neighbour %.3f\n", serpentine / greedy);
}
