// The long single steps of a large union done in short steps: the arc-point
// key table and the box grid give what one step gives, and a stop between
// steps leaves nothing half built, nor a half written union result.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "frame/clip_ops.h"
#include "list/arc_rebuild.h"
#include "list/primitives.h"
#include "union/box_grid.h"
#include "union/merge_pool.h"
#include "union/tree_union.h"
#include "union/union_progress.h"
#include "hatched_pour.h"

namespace polycalc {
namespace {

// Answers true until its count of calls reaches `stop_at` (0: never stops).
struct stop_after {
    size_t stop_at = 0;
    size_t calls = 0;
    bool operator()() {
        ++calls;
        return stop_at == 0 || calls < stop_at;
    }
};

// Rounds and traces, a few of them repeated in place so that equal points
// of different arcs are in the table.
arc_registry registry_of_many_arcs() {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> x(0, 3), size(0.01, 0.05);
    arc_registry reg;
    std::vector<geo_point> outline;
    for (int i = 0; i < 1500; ++i) {
        const geo_point c{x(rng), x(rng)};
        const shape_ptr s = i % 2 ? make_round(c, size(rng)) : make_line(c, {c.x + 0.1, c.y - 0.05}, 0.01);
        for (int copies = i % 50 == 0 ? 2 : 1; copies > 0; --copies) {
            outline.clear();
            calc_shape_clip_outline(*s, outline, reg);
        }
    }
    return reg;
}

TEST(arc_point_keys, built_in_steps_as_one_sort_and_a_stop_leaves_no_table) {
    arc_registry reg = registry_of_many_arcs();
    // The table as one sort gives it: by point, equal points in the order
    // they were registered.
    std::vector<arc_point_key> expected;
    for (uint32_t r = 0; r < reg.arcs.size(); ++r)
        for (uint32_t k = 0; k < reg.arcs[r].count; ++k) {
            const arc_grid_point& p = reg.points[reg.arcs[r].first + k];
            expected.push_back({p.x, p.y, r, k});
        }
    std::stable_sort(expected.begin(), expected.end(),
                     [](const arc_point_key& a, const arc_point_key& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    ASSERT_GT(expected.size(), 100000u) << "the table should take many steps";
    ASSERT_TRUE(std::adjacent_find(expected.begin(), expected.end(), [](const auto& a, const auto& b) {
                    return a.x == b.x && a.y == b.y;
                }) != expected.end())
        << "the fixture should hold equal points";

    stop_after count;
    ASSERT_TRUE(build_arc_point_keys(reg, std::ref(count)));
    ASSERT_GT(count.calls, 4u) << "built in steps";
    ASSERT_EQ(reg.keys.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const arc_point_key &k = reg.keys[i], &e = expected[i];
        ASSERT_TRUE(k.x == e.x && k.y == e.y && k.arc == e.arc && k.point == e.point) << "key " << i;
    }

    // A ring made of registered points: a rebuild after a stopped build
    // gives what it gives after a whole one.
    std::vector<double> ring;
    const registered_arc& first = reg.arcs[1];
    for (uint32_t k = 0; k < first.count; ++k) {
        ring.push_back(static_cast<double>(reg.points[first.first + k].x));
        ring.push_back(static_cast<double>(reg.points[first.first + k].y));
    }
    std::vector<arc_vertex> whole;
    rebuild_arcs(reg, ring, whole);
    ASSERT_FALSE(whole.empty());
    for (const size_t stop_at : {size_t{1}, count.calls / 2, count.calls}) {
        SCOPED_TRACE(::testing::Message() << "stopped at look " << stop_at);
        stop_after stop{stop_at};
        EXPECT_FALSE(build_arc_point_keys(reg, std::ref(stop)));
        EXPECT_TRUE(reg.keys.empty());
        std::vector<arc_vertex> again;
        rebuild_arcs(reg, ring, again);
        ASSERT_EQ(again.size(), whole.size());
        for (size_t i = 0; i < whole.size(); ++i) {
            EXPECT_EQ(again[i].x, whole[i].x);
            EXPECT_EQ(again[i].y, whole[i].y);
            EXPECT_EQ(again[i].diameter, whole[i].diameter);
        }
    }
}

// Runs the jobs on `threads` threads at once, each taking the next job;
// fails from the job numbered `fail_at` on, counted over all its runs
// (never when negative).
job_runner threads_runner(size_t threads, long fail_at = -1) {
    auto started = std::make_shared<std::atomic<long>>(0);
    return [=](size_t count, const std::function<bool(size_t)>& job) {
        std::atomic<size_t> next{0};
        std::atomic<bool> ok{true};
        std::vector<std::thread> pool;
        for (size_t t = 0; t < threads; ++t)
            pool.emplace_back([&] {
                for (size_t j; (j = next++) < count;)
                    if ((fail_at >= 0 && (*started)++ >= fail_at) || !job(j)) ok = false;
            });
        for (auto& t : pool) t.join();
        return ok.load();
    };
}

TEST(arc_point_keys, spread_over_threads_as_one_sort_and_a_failed_job_leaves_no_table) {
    arc_registry reg = registry_of_many_arcs();
    ASSERT_TRUE(build_arc_point_keys(reg, std::function<bool()>{}));
    const auto one_sort = reg.keys;
    for (const size_t ways : {size_t{1}, size_t{3}, size_t{8}}) {
        SCOPED_TRACE(::testing::Message() << ways << " ways");
        ASSERT_TRUE(build_arc_point_keys(reg, threads_runner(ways), ways));
        ASSERT_EQ(reg.keys.size(), one_sort.size());
        for (size_t i = 0; i < one_sort.size(); ++i) {
            const arc_point_key &k = reg.keys[i], &e = one_sort[i];
            ASSERT_TRUE(k.x == e.x && k.y == e.y && k.arc == e.arc && k.point == e.point) << "key " << i;
        }
    }
    // Failing in the fill, in a partition and in the last sort.
    long jobs = 0;
    const job_runner counting = [&](size_t count, const std::function<bool(size_t)>& job) {
        jobs += static_cast<long>(count);
        return threads_runner(4)(count, job);
    };
    ASSERT_TRUE(build_arc_point_keys(reg, counting, 4));
    ASSERT_GT(jobs, 20) << "filled, split and sorted in several steps";
    for (const long fail_at : {0L, jobs / 2, jobs - 1}) {
        SCOPED_TRACE(::testing::Message() << "failing from job " << fail_at << " of " << jobs);
        EXPECT_FALSE(build_arc_point_keys(reg, threads_runner(4, fail_at), 4));
        EXPECT_TRUE(reg.keys.empty());
    }
}

// A registered point lies on the grid as std::llround puts it: halves away
// from zero, either sign, -0, near the limit of the exact conversion and
// beyond it, infinite and NaN.
TEST(arc_registry, points_are_rounded_to_the_grid_as_llround_rounds) {
    std::vector<double> inches;
    for (int m = -4; m <= 4; ++m) {
        const double half = (m + 0.5) / 1e6;
        inches.insert(inches.end(), {half, std::nextafter(half, 1.0), std::nextafter(half, -1.0), m / 1e6});
    }
    inches.insert(inches.end(), {-0.0, 0.4999999999999999e-6, 3.1234567e12, -4.6e12, 4.7e12, -9e12, 1e300,
                                 std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()});
    std::vector<angled_point> points;
    bool half_met = false;
    for (const double x : inches) {
        points.push_back({x, -x, 0});
        const double units = x * clip_units_per_inch;
        half_met = half_met || units - std::trunc(units) == 0.5;
    }
    ASSERT_TRUE(half_met) << "the fixture should land on a half";
    arc_registry reg;
    register_arc(reg, arc_vertex{0, 0, 0, 1, 0, 90}, points);
    ASSERT_EQ(reg.point_count(), points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(reg.points[i].x, std::llround(points[i].x * clip_units_per_inch)) << points[i].x;
        EXPECT_EQ(reg.points[i].y, std::llround(points[i].y * clip_units_per_inch)) << points[i].y;
    }
}

// Registries filled apart and joined in order are the registry filled in
// that order: the same arcs, pointing at the same points, none matched yet.
TEST(arc_registry, joined_parts_are_the_registry_filled_at_once) {
    const arc_registry whole = registry_of_many_arcs();
    std::vector<arc_registry> parts(1);
    for (size_t r = 0; r < whole.arcs.size(); ++r) {
        const registered_arc& a = whole.arcs[r];
        std::vector<angled_point> points;
        for (uint32_t k = 0; k < a.count; ++k) {
            const arc_grid_point& p = whole.points[a.first + k];
            points.push_back({static_cast<double>(p.x) / 1e6, static_cast<double>(p.y) / 1e6, 0});
        }
        register_arc(parts.back(), a.arc, points);
        if (parts.back().arcs.size() == 700) parts.emplace_back();
    }
    ASSERT_GT(parts.size(), 4u);
    auto failing = parts;
    arc_registry joined;
    ASSERT_TRUE(join_registries(joined, parts, threads_runner(3)));
    for (const arc_registry& p : parts) EXPECT_EQ(p.point_count(), 0u) << "each part is freed once copied";
    ASSERT_EQ(joined.arcs.size(), whole.arcs.size());
    ASSERT_EQ(joined.point_count(), whole.point_count());
    for (size_t r = 0; r < whole.arcs.size(); ++r) {
        ASSERT_EQ(joined.arcs[r].first, whole.arcs[r].first) << "arc " << r;
        ASSERT_EQ(joined.arcs[r].count, whole.arcs[r].count) << "arc " << r;
    }
    for (size_t i = 0; i < whole.point_count(); ++i)
        ASSERT_TRUE(joined.points[i].x == whole.points[i].x && joined.points[i].y == whole.points[i].y) << i;
    // Rebuilt against the joined registry a ring comes out as against the
    // registry filled at once.
    arc_registry at_once = whole;
    std::vector<double> ring;
    const registered_arc& first = whole.arcs[1];
    for (uint32_t k = 0; k < first.count; ++k) {
        ring.push_back(static_cast<double>(whole.points[first.first + k].x));
        ring.push_back(static_cast<double>(whole.points[first.first + k].y));
    }
    std::vector<arc_vertex> a, b;
    rebuild_arcs(at_once, ring, a);
    rebuild_arcs(joined, ring, b);
    ASSERT_FALSE(a.empty());
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) EXPECT_TRUE(a[i].x == b[i].x && a[i].diameter == b[i].diameter) << i;

    arc_registry stopped;
    EXPECT_FALSE(join_registries(stopped, failing, threads_runner(2, 2)));
}

TEST(box_grid, answers_as_a_scan_of_every_box_built_at_once_in_steps_or_in_runs_and_a_stop_gives_none) {
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> at(0, 1e6), size(0, 2e4);
    std::vector<clip_box> boxes(40000);
    for (auto& b : boxes) {
        const double x = at(rng), y = at(rng);
        b.add(x, y);
        b.add(x + size(rng), y + size(rng));
    }
    boxes[7] = {};  // empty boxes are never found
    boxes[20000] = {-1, -1, 2e6, 2e6};  // one over everything
    const box_grid whole(boxes);
    stop_after count;
    const auto stepped = box_grid::make(boxes, std::ref(count));
    ASSERT_TRUE(stepped);
    ASSERT_GT(count.calls, 4u) << "built in steps";
    // Built in runs side by side: more ways than the boxes make runs of, and
    // a run that fails gives no grid.
    const auto in_runs = box_grid::make(boxes, threads_runner(3), 8);
    ASSERT_TRUE(in_runs);
    EXPECT_FALSE(box_grid::make(boxes, threads_runner(2, 1), 8));
    std::vector<size_t> a, b, c, scanned;
    for (int q = 0; q < 200; ++q) {
        clip_box probe;
        const double x = at(rng), y = at(rng);
        probe.add(x, y);
        // Every fourth probe spans most of the board, as a pour's piece does.
        if (q % 4 == 0)
            probe.add(x > 5e5 ? x - 9e5 : x + 9e5, y > 5e5 ? y - 8e5 : y + 8e5);
        else
            probe.add(x + 3 * size(rng), y + size(rng));
        whole.overlapping(probe, a);
        stepped->overlapping(probe, b);
        scanned.clear();
        for (size_t i = 0; i < boxes.size(); ++i)
            if (!boxes[i].empty() && boxes[i].overlaps(probe)) scanned.push_back(i);
        ASSERT_EQ(a, scanned) << "query " << q;
        ASSERT_EQ(a, b) << "query " << q;
        in_runs->overlapping(probe, c);
        ASSERT_EQ(a, c) << "query " << q;
        EXPECT_EQ(in_runs->any_overlaps(probe), !a.empty()) << "query " << q;
        EXPECT_TRUE(std::binary_search(b.begin(), b.end(), size_t{20000}));
        EXPECT_FALSE(std::binary_search(b.begin(), b.end(), size_t{7}));
    }
    for (const size_t stop_at : {size_t{1}, count.calls / 2, count.calls}) {
        stop_after stop{stop_at};
        EXPECT_FALSE(box_grid::make(boxes, std::ref(stop))) << "stopped at look " << stop_at;
    }
}

// Coordinates scaled onto the grid can overflow to infinity (a hostile
// file's huge but finite values): such boxes, and queries reaching them, are
// still answered as the scan answers them.
TEST(box_grid, boxes_reaching_infinity_are_found_as_a_scan_finds_them) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct grid_case {
        const char* name;
        clip_box odd;
    };
    const grid_case cases[] = {
        {"across the whole line", {-inf, 10, inf, 20}},
        {"to plus infinity", {500, 10, inf, 20}},
        {"from minus infinity", {-inf, 10, 500, 20}},
        {"at plus infinity", {inf, inf, inf, inf}},
        {"finite but wider than a double", {-1e308, -1e308, 1e308, 1e308}},
    };
    for (const grid_case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<clip_box> boxes;
        for (int i = 0; i < 400; ++i) {
            clip_box b;
            b.add(i * 100.0, (i % 20) * 100.0);
            b.add(i * 100.0 + 50, (i % 20) * 100.0 + 50);
            boxes.push_back(b);
        }
        boxes.push_back(c.odd);
        const box_grid grid(boxes);
        const clip_box probes[] = {{0, 0, 1e5, 3e3}, {10, 12, 60, 15}, {-inf, -inf, inf, inf}, {inf, inf, inf, inf},
                                   {-inf, 0, -1e300, 30}, {39900, 1900, 39950, 1950}};
        std::vector<size_t> found, scanned;
        for (const clip_box& probe : probes) {
            grid.overlapping(probe, found);
            scanned.clear();
            for (size_t i = 0; i < boxes.size(); ++i)
                if (boxes[i].overlaps(probe)) scanned.push_back(i);
            EXPECT_EQ(found, scanned) << probe.xmin << " " << probe.ymin << " " << probe.xmax << " " << probe.ymax;
            EXPECT_EQ(grid.any_overlaps(probe), !scanned.empty());
        }
    }
}

// A small pour: one piece near every shape, so its arcs are rebuilt
// against a key table of many steps.
std::vector<shape_ptr> small_pour() { return hatched_pour(26, 7, 3); }

// Stopped at any look, the union fails and leaves dest as it was.
TEST(union_progress, a_stop_at_any_look_of_a_pour_leaves_dest_unchanged) {
    const auto shapes = small_pour();
    std::vector<calc_shape*> set;
    for (const auto& s : shapes) set.push_back(s.get());
    size_t looks = 0;
    const union_progress count{[&](size_t, size_t) { return ++looks > 0; }, std::chrono::milliseconds(0)};
    calc_list full;
    ASSERT_TRUE(tree_union(set, full, nullptr, 0, &count));
    ASSERT_GT(looks, 20u);
    size_t holes = 0;
    for (const auto& s : full.shapes) holes += s->tag < 0;
    ASSERT_GT(holes, 100u) << "the fixture should make a net with many holes";

    // Every look up to 100, then evenly spread to the last.
    std::vector<size_t> stops;
    for (size_t k = 1; k <= looks; k += k < 100 ? 1 : looks / 50) stops.push_back(k);
    stops.push_back(looks);
    for (const size_t stop_at : stops) {
        SCOPED_TRACE(::testing::Message() << "stopped at look " << stop_at << " of " << looks);
        size_t seen = 0;
        const union_progress stop{[&](size_t, size_t) { return ++seen < stop_at; }, std::chrono::milliseconds(0)};
        calc_list dest;
        dest.tag = 7;
        calc_list_append(dest, make_round({0, 0}, 1));
        EXPECT_FALSE(tree_union(set, dest, nullptr, 0, &stop));
        EXPECT_EQ(seen, stop_at) << "no look after the stop";
        ASSERT_EQ(dest.shapes.size(), 1u);
        EXPECT_EQ(dest.tag, 7);
    }
}

// On a pool the root of a pour is settled by all workers at once, after
// every shape is merged; stopped there it fails and leaves dest as it was,
// and the pool works on.
TEST(union_progress, a_stop_while_the_workers_share_a_pours_root_leaves_dest_unchanged) {
    const auto shapes = hatched_pour(84, 20, 7);
    std::vector<calc_shape*> set;
    for (const auto& s : shapes) set.push_back(s.get());
    merge_pool pool(3);
    calc_list full;
    ASSERT_TRUE(parallel_union(set, full, &pool));
    for (const size_t reports_after_merge : {1, 2, 5}) {
        SCOPED_TRACE(::testing::Message() << "stopped at report " << reports_after_merge << " after the merge");
        size_t seen = 0;
        const union_progress stop{[&](size_t done, size_t total) { return done < total || ++seen < reports_after_merge; },
                                  std::chrono::milliseconds(0)};
        calc_list dest;
        dest.tag = 7;
        calc_list_append(dest, make_round({0, 0}, 1));
        EXPECT_FALSE(parallel_union(set, dest, &pool, &stop));
        EXPECT_EQ(seen, reports_after_merge);
        ASSERT_EQ(dest.shapes.size(), 1u);
        EXPECT_EQ(dest.tag, 7);
    }
    calc_list again;
    ASSERT_TRUE(parallel_union(set, again, &pool));
    EXPECT_EQ(again.shapes.size(), full.shapes.size());
}

}  // namespace
}  // namespace polycalc
