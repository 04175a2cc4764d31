#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <atomic>
#include <cmath>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "list/arc_rebuild.h"
#include "frame/library_state.h"
#include "union/merge_pool.h"
#include "union/tree_union.h"
#include "union/union_progress.h"
#include "raster_reference.h"
#include "test_shapes.h"
#include "union/union.h"

namespace polycalc {
namespace {

using test::pointers;
using test::signed_area;

constexpr double pi = 3.141592653589793;

shape_ptr tagged(shape_ptr s, int32_t tag) {
    s->tag = tag;
    return s;
}

std::vector<arc_vertex> arcs_of(const calc_shape& s) {
    std::vector<arc_vertex> out;
    for (const auto& v : s.vertices)
        if (is_rebuilt_arc(v)) out.push_back(v);
    return out;
}

TEST(arc_rebuild, clip_outlines_register_the_arcs_they_flatten) {
    const struct {
        const char* name;
        shape_ptr shape;
        size_t arcs;
        size_t points;  // 0: not checked
    } rows[] = {
        {"round: two halves", make_round({0, 0}, 1), 2, 0},
        {"hairline: 45-degree caps, nothing registered", make_line({0, 0}, {0.5, 0}, 1e-5), 0, 10},
        {"line of width 0.001: two caps", make_line({0, 0}, {0.5, 0}, 0.001), 2, 0},
        {"stroked arc: outer, caps, inner", make_arc({0.1, 0, 0, 1, 0, 90}), 4, 0},
        {"rectangle", make_rect(0, 0, 1, 1), 0, 4},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        arc_registry reg;
        std::vector<geo_point> outline;
        calc_shape_clip_outline(*row.shape, outline, reg);
        EXPECT_EQ(reg.arcs.size(), row.arcs);
        if (row.points) {
            EXPECT_EQ(outline.size(), row.points);
        }
    }
    arc_registry reg;
    std::vector<geo_point> outline;
    calc_shape_clip_outline(*make_round({0, 0}, 1), outline, reg);
    ASSERT_EQ(reg.arcs.size(), 2u);
    EXPECT_EQ(reg.arcs[0].arc.start_angle, 0);
    EXPECT_EQ(reg.arcs[0].arc.end_angle, 180);
    EXPECT_EQ(reg.arcs[1].arc.start_angle, 180);
    EXPECT_EQ(reg.arcs[1].arc.end_angle, 360);
    // The joint points stay doubled across the halves.
    EXPECT_EQ(outline.size(), reg.point_count());
}

TEST(arc_rebuild, polygon_without_registered_points) {
    const std::vector<double> square_xy{0, 0, 1e6, 0, 1e6, 1e6, 0, 1e6};
    std::vector<arc_vertex> out;
    arc_registry empty;
    rebuild_arcs(empty, square_xy, out);
    EXPECT_TRUE(out.empty()) << "no arcs in the input: the caller keeps the point polygon";

    arc_registry elsewhere;
    std::vector<geo_point> outline;
    calc_shape_clip_outline(*make_round({5, 5}, 1), outline, elsewhere);
    rebuild_arcs(elsewhere, square_xy, out);
    ASSERT_EQ(out.size(), 4u);
    for (const auto& v : out) EXPECT_FALSE(is_rebuilt_arc(v));
}

TEST(arc_rebuild, edge_end_near_an_arc_end_is_absorbed) {
    // Arc of diameter 1 around the origin from 90 to 180 degrees; the edge
    // ends at P1 on the circle, the given angle short of the arc's start or
    // past its end, and comes from P0 outside the circle.
    auto on_circle = [](double deg) {
        return geo_point{0.5 * std::cos(deg * pi / 180), 0.5 * std::sin(deg * pi / 180)};
    };
    const struct {
        const char* name;
        bool at_start;
        double p1_deg;
        bool absorbed;
    } rows[] = {
        {"3 degrees before the start", true, 87, true},
        {"7 degrees before the start", true, 83, false},
        {"3 degrees past the end", false, 183, true},
        {"7 degrees past the end", false, 187, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        arc_vertex arc{0, 0, 0, 1, 90, 180};
        const geo_point p1 = on_circle(row.p1_deg);
        const geo_point p0{p1.x * 3, p1.y * 3};  // edge along the radius, outward
        const bool changed = row.at_start ? extend_arc_start(arc, p1, p0) : extend_arc_end(arc, p1, p0);
        EXPECT_EQ(changed, row.absorbed);
        if (row.absorbed) {
            EXPECT_NEAR(row.at_start ? arc.start_angle : arc.end_angle, row.p1_deg, 1e-6);
        }
    }
}

class union_of : public ::testing::Test {
protected:
    std::vector<shape_ptr> input;
    calc_list dest;

    void add(shape_ptr s, int32_t tag) { input.push_back(tagged(std::move(s), tag)); }
    bool run() { return side_polygons(pointers(input), dest); }
};

TEST_F(union_of, two_overlapping_rounds_give_one_arc_polygon_with_their_circles) {
    add(make_round({0, 0}, 1.0), 4);
    add(make_round({0.6, 0.1}, 0.8), 9);
    dest.attr1 = 3;
    ASSERT_TRUE(run());
    ASSERT_EQ(dest.shapes.size(), 1u);
    const calc_shape& s = *dest.shapes[0];
    EXPECT_EQ(s.type, CALC_ARC_POLYGON);
    EXPECT_EQ(s.tag, 1);
    EXPECT_EQ(dest.tag, 1);
    EXPECT_EQ(s.attr1, 3u) << "a serial union gives its shapes the destination's words";
    const auto arcs = arcs_of(s);
    ASSERT_GE(arcs.size(), 2u);
    bool first = false, second = false;
    for (const auto& a : arcs) {
        const bool is_first = std::hypot(a.x, a.y) < 1e-9 && std::abs(a.diameter - 1.0) < 1e-9;
        const bool is_second = std::hypot(a.x - 0.6, a.y - 0.1) < 1e-9 && std::abs(a.diameter - 0.8) < 1e-9;
        EXPECT_TRUE(is_first || is_second) << a.x << "," << a.y << " d " << a.diameter;
        first |= is_first;
        second |= is_second;
    }
    EXPECT_TRUE(first && second);
    // Every edge between arcs is a short link at a crossing, so the outline
    // holds (nearly) only arcs: a plain vertex at most at each crossing.
    EXPECT_LE(s.vertices.size() - arcs.size(), 2u);
    // Area of two overlapping discs.
    const double r1 = 0.5, r2 = 0.4, d = std::hypot(0.6, 0.1);
    const double lens = r1 * r1 * std::acos((d * d + r1 * r1 - r2 * r2) / (2 * d * r1)) +
                        r2 * r2 * std::acos((d * d + r2 * r2 - r1 * r1) / (2 * d * r2)) -
                        0.5 * std::sqrt((-d + r1 + r2) * (d + r1 - r2) * (d - r1 + r2) * (d + r1 + r2));
    EXPECT_NEAR(calc_shape_area(s), pi * (r1 * r1 + r2 * r2) - lens, 2e-4);
}

TEST_F(union_of, nested_dark_rounds_take_the_circle_shortcut) {
    add(make_round({1, 1}, 0.4), 2);
    add(make_round({1.05, 1}, 1.0), 7);
    ASSERT_TRUE(run());
    ASSERT_EQ(dest.shapes.size(), 1u);
    EXPECT_EQ(dest.shapes[0]->type, CALC_ROUND);
    EXPECT_EQ(dest.shapes[0]->round.diameter, 1.0);
    EXPECT_EQ(dest.shapes[0]->tag, 7);
    EXPECT_EQ(dest.tag, 7);

    // Shifted so the small one pokes out, or made clear: the clipper decides.
    for (const auto& [x, tag] : {std::pair{1.36, 2}, std::pair{1.0, -2}}) {
        input[0] = tagged(make_round({x, 1}, 0.4), tag);
        dest = calc_list{};
        ASSERT_TRUE(run());
        ASSERT_FALSE(dest.shapes.empty());
        EXPECT_EQ(dest.shapes[0]->type, CALC_ARC_POLYGON);
    }
}

TEST_F(union_of, square_with_clear_square_gives_outer_and_hole) {
    add(make_polygon(test::square(0, 0, 1)), 5);
    add(make_polygon(test::square(0.25, 0.25, 0.5)), -6);
    ASSERT_TRUE(run());
    ASSERT_EQ(dest.shapes.size(), 2u);
    EXPECT_EQ(dest.shapes[0]->type, CALC_POLYGON) << "no arcs anywhere: point polygons";
    EXPECT_EQ(dest.shapes[0]->tag, 1);
    EXPECT_EQ(dest.shapes[1]->tag, -2);
    EXPECT_EQ(dest.tag, -2);
    EXPECT_NEAR(signed_area(dest), 0.75, 1e-9);
}

TEST_F(union_of, whole_round_survives_as_two_halves) {
    add(make_round({0, 0}, 1.0), 1);
    add(make_rect(2, 2, 3, 3), 2);
    add(make_line({0, 0}, {0.2, 0}, 0.1), 3);  // inside the round
    ASSERT_TRUE(run());
    const calc_shape* round = nullptr;
    for (const auto& s : dest.shapes)
        if (s->type == CALC_ARC_POLYGON) round = s.get();
    ASSERT_NE(round, nullptr);
    const auto arcs = arcs_of(*round);
    ASSERT_EQ(arcs.size(), 2u) << "halves of one circle are not merged past 350 degrees";
    for (const auto& a : arcs) EXPECT_NEAR(std::abs(a.end_angle - a.start_angle), 180, 1e-3);
}

TEST_F(union_of, hairline_keeps_its_points) {
    add(make_line({0, 0}, {0.5, 0}, 1e-5), 1);
    add(make_rect(0.4, -0.1, 0.6, 0.1), 2);
    ASSERT_TRUE(run());
    ASSERT_EQ(dest.shapes.size(), 1u);
    EXPECT_EQ(dest.shapes[0]->type, CALC_POLYGON) << "a hairline registers no arcs";
}

TEST_F(union_of, trivial_sets) {
    ASSERT_TRUE(run());
    EXPECT_TRUE(dest.shapes.empty());

    dest.attr1 = 8;
    add(make_line({0, 0}, {1, 0}, 0.1), -3);
    ASSERT_TRUE(run());
    ASSERT_EQ(dest.shapes.size(), 1u);
    EXPECT_EQ(dest.shapes[0]->type, CALC_LINE);
    EXPECT_EQ(dest.shapes[0]->tag, -3);
    EXPECT_EQ(dest.shapes[0]->attr1, 0u);
    EXPECT_EQ(dest.tag, 0);

    input.clear();
    dest = calc_list{};
    add(make_arc_polyline(std::vector<arc_vertex>{{0.1, 0, 0, 0, 0, 0}, {0.1, 1, 0, 0, 0, 0}}), 1);
    ASSERT_TRUE(run());
    EXPECT_TRUE(dest.shapes.empty());
}

TEST(union_with_results, holes_of_earlier_results_are_filled_by_later_shapes) {
    auto piece = [](double x, double side, int32_t tag) { return tagged(make_polygon(test::square(x, x, side)), tag); };
    const struct {
        const char* name;
        std::vector<std::pair<double, double>> results;  // (corner, side); negative side: a hole
        bool round_in_hole;
        double area;
    } rows[] = {
        {"outer and hole", {{0, 1}, {0.25, -0.5}}, false, 0.75},
        {"a later round fills part of the hole", {{0, 1}, {0.25, -0.5}}, true, 0.75 + pi * 0.15 * 0.15},
        {"an island inside the hole survives", {{0, 1}, {0.2, -0.6}, {0.4, 0.2}}, false, 1 - 0.36 + 0.04},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<shape_ptr> results;
        int32_t k = 1;
        for (const auto& [corner, side] : row.results)
            results.push_back(piece(corner, std::abs(side), side < 0 ? -k++ : k++));
        std::vector<shape_ptr> more;
        if (row.round_in_hole) more.push_back(tagged(make_round({0.5, 0.5}, 0.3), 1));
        calc_list dest;
        ASSERT_TRUE(union_with_results(results, pointers(more), dest));
        EXPECT_NEAR(signed_area(dest), row.area, 1e-4);
    }
}

// Rounds and tracks over a board, with some clear pads punching holes.
std::vector<shape_ptr> pads_and_traces(int n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> x(0, 4), y(0, 3), size(0.02, 0.08), dir(-0.3, 0.3);
    std::vector<shape_ptr> out;
    for (int i = 0; i < n; ++i) {
        const geo_point c{x(rng), y(rng)};
        shape_ptr s = i % 2 ? make_round(c, size(rng)) : make_line(c, {c.x + dir(rng), c.y + dir(rng)}, 0.01);
        s->tag = i % 17 == 5 ? -(i + 1) : i + 1;
        if (s->tag < 0) s = tagged(make_round(c, 0.01), s->tag);
        out.push_back(std::move(s));
    }
    return out;
}

void expect_same_shapes(const calc_list& a, const calc_list& b) {
    ASSERT_EQ(a.shapes.size(), b.shapes.size());
    for (size_t i = 0; i < a.shapes.size(); ++i) {
        const calc_shape &s = *a.shapes[i], &t = *b.shapes[i];
        ASSERT_EQ(s.type, t.type) << i;
        ASSERT_EQ(s.tag, t.tag) << i;
        ASSERT_EQ(s.points.size(), t.points.size()) << i;
        for (size_t k = 0; k < s.points.size(); ++k) {
            ASSERT_EQ(s.points[k].x, t.points[k].x);
            ASSERT_EQ(s.points[k].y, t.points[k].y);
        }
    }
}

TEST(parallel_union, matches_the_serial_union_and_repeats_exactly) {
    const auto shapes = pads_and_traces(1001, 11);
    const auto set = pointers(shapes);
    calc_list serial;
    ASSERT_TRUE(union_shape_set(set, serial));

    merge_pool pool(4);
    calc_list first, second;
    first.attr1 = second.attr1 = 5;
    ASSERT_TRUE(parallel_union(set, first, &pool));
    ASSERT_TRUE(parallel_union(set, second, &pool));

    const double a = signed_area(serial);
    EXPECT_NEAR(signed_area(first), a, 1e-6 * a);
    bool seen_hole = false;
    size_t holes = 0;
    for (const auto& s : first.shapes) {
        if (s->tag < 0) seen_hole = true, ++holes;
        EXPECT_FALSE(seen_hole && s->tag >= 0) << "an outer contour after a hole";
        EXPECT_EQ(s->attr1, 0u);
    }
    EXPECT_GT(holes, 0u) << "the fixture should make holes";
    expect_same_shapes(first, second);
}

// Progress of the merge tree, on the calling thread and on a pool: reports
// come on the calling thread, count up to the shape count, and a report
// answering false stops the union at once with dest as it was.
TEST(union_progress, reports_count_up_and_a_stop_leaves_dest_unchanged) {
    const auto shapes = pads_and_traces(1500, 21);
    const auto set = pointers(shapes);
    merge_pool pool(4);
    for (merge_pool* p : {static_cast<merge_pool*>(nullptr), &pool}) {
        SCOPED_TRACE(p ? "pool" : "calling thread");
        calc_list quiet;
        ASSERT_TRUE(tree_union(set, quiet, p, 0));

        // Every step reports (no interval), so the whole sequence shows.
        std::vector<size_t> done;
        const auto caller = std::this_thread::get_id();
        union_progress watch{[&](size_t d, size_t total) {
                                 EXPECT_EQ(total, set.size());
                                 EXPECT_EQ(std::this_thread::get_id(), caller);
                                 done.push_back(d);
                                 return true;
                             },
                             std::chrono::milliseconds(0)};
        calc_list watched;
        ASSERT_TRUE(tree_union(set, watched, p, 0, &watch));
        expect_same_shapes(watched, quiet);
        ASSERT_GE(done.size(), 2u);
        EXPECT_EQ(done.front(), 0u);
        EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));
        EXPECT_LE(done.back(), set.size());
        if (!p) {
            EXPECT_EQ(done.back(), set.size()) << "all shapes merged by the last report";
        }

        // Stopped at the first report, and half-way through.
        for (const size_t stop_at : {size_t{0}, set.size() / 2}) {
            SCOPED_TRACE(::testing::Message() << "stopped at " << stop_at << " shapes");
            size_t calls_after_stop = 0;
            bool stopped = false;
            union_progress stop{[&](size_t d, size_t) {
                                    calls_after_stop += stopped;
                                    stopped = d >= stop_at;
                                    return !stopped;
                                },
                                std::chrono::milliseconds(0)};
            calc_list dest;
            dest.tag = 7;
            calc_list_append(dest, make_round({0, 0}, 1));
            EXPECT_FALSE(tree_union(set, dest, p, 0, &stop));
            EXPECT_TRUE(stopped);
            EXPECT_EQ(calls_after_stop, 0u);
            ASSERT_EQ(dest.shapes.size(), 1u);
            EXPECT_EQ(dest.tag, 7);
        }
    }
    // Small unions never report.
    size_t calls = 0;
    union_progress count_calls{[&](size_t, size_t) { return ++calls > 0; }, std::chrono::milliseconds(0)};
    calc_list small;
    ASSERT_TRUE(side_polygons(std::span(set).first(union_serial_limit), small, &count_calls));
    EXPECT_EQ(calls, 0u);
}

TEST(parallel_union, tree_splits_only_with_eleven_shapes_on_each_side) {
    // 295 shapes left of the centre line and 10 right of it: no split.
    std::vector<shape_ptr> shapes;
    for (int i = 0; i < 295; ++i) shapes.push_back(make_round({0.01 * i, 0}, 0.005));
    for (int i = 0; i < 10; ++i) shapes.push_back(make_round({100 + 0.01 * i, 0}, 0.005));
    merge_tree tree;
    const merge_node& root = make_merge_tree(tree, pointers(shapes), union_leaf_size, union_start_depth);
    EXPECT_EQ(tree.nodes.size(), 1u);
    EXPECT_EQ(root.own.size(), 305u);

    shapes.push_back(make_round({101, 0}, 0.005));
    merge_tree split;
    const merge_node& top = make_merge_tree(split, pointers(shapes), union_leaf_size, union_start_depth);
    ASSERT_EQ(split.nodes.size(), 3u);
    EXPECT_EQ(top.low.size(), 295u);
    EXPECT_EQ(top.high.size(), 11u);
    EXPECT_EQ(&split.nodes[0]->all, &top.left->all) << "children come before their parent";
}

// A pour of pads in rows, each row joined by a trace along it that touches
// the next row's pads: a line across the rows cuts every trace, and the
// node above it would merge the whole pour in one call. The splits run
// along the rows instead, and the union is the serial union's.
TEST(parallel_union, tree_splits_along_traces_that_cross_the_board) {
    constexpr int rows = 40, columns = 60;
    constexpr double pitch = 0.04;
    std::vector<shape_ptr> shapes;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) shapes.push_back(make_round({pitch * c, pitch * r}, 0.03));
        shapes.push_back(make_line({0, pitch * r + 0.02}, {pitch * (columns - 1), pitch * r + 0.02}, 0.02));
    }
    const auto set = pointers(shapes);
    const auto is_trace = [](const calc_shape* s) {
        const calc_box b = calc_shape_box(*s);
        return b.xmax - b.xmin > 1;
    };
    merge_tree tree;
    make_merge_tree(tree, set, union_leaf_size, union_start_depth);
    ASSERT_GT(tree.nodes.size(), 1u);
    // The nodes of the top three levels, above a quarter of the pour or
    // more, each hold at most the trace their line runs along.
    for (const auto& node : tree.nodes) {
        int depth = 0;
        for (const merge_node* n = node.get(); n->parent; n = n->parent) ++depth;
        if (depth > 2) continue;
        EXPECT_LE(std::count_if(node->own.begin(), node->own.end(), is_trace), 1) << "a split across the traces";
    }

    calc_list serial, merged;
    ASSERT_TRUE(union_shape_set(set, serial));
    merge_pool pool(4);
    ASSERT_TRUE(parallel_union(set, merged, &pool));
    const double a = signed_area(serial);
    EXPECT_NEAR(signed_area(merged), a, 1e-6 * a);
}

// The tree built from each shape's box taken once, its large splits shared
// out in runs and its subtrees built by jobs on several threads at once, is
// the tree built shape by shape on one thread: node for node, in the same
// order, with the same own shapes and links. A runner that stops leaves no
// tree.
TEST(parallel_union, tree_built_in_shared_runs_is_the_tree_built_alone) {
    auto shapes = pads_and_traces(70000, 5);
    // Long tracks across the board straddle splits at many levels.
    for (int i = 0; i < 50; ++i) shapes.push_back(make_line({0, 0.06 * i}, {4, 3 - 0.06 * i}, 0.01));
    const auto set = pointers(shapes);
    const int depth = union_tree_start_depth(set.size());
    merge_tree want;
    make_merge_tree(want, set, union_leaf_size, depth);
    ASSERT_GT(want.nodes.size(), 200u);
    const job_runner on_threads = [](size_t count, const std::function<bool(size_t)>& job) {
        std::atomic<size_t> next{0};
        std::atomic<bool> ok{true};
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&] {
                for (size_t j; (j = next++) < count;)
                    if (!job(j)) ok = false;
            });
        for (auto& t : threads) t.join();
        return ok.load();
    };
    const auto positions = [](const merge_tree& tree) {
        std::map<const merge_node*, size_t> at{{nullptr, SIZE_MAX}};
        for (size_t i = 0; i < tree.nodes.size(); ++i) at[tree.nodes[i].get()] = i;
        return at;
    };
    const auto at_want = positions(want);
    for (const auto& [run, ways] : {std::pair{job_runner(), size_t{1}}, std::pair{on_threads, size_t{4}}}) {
        SCOPED_TRACE(run ? "shared out" : "one thread");
        merge_tree got;
        const merge_node* root = make_merge_tree(got, set, union_leaf_size, depth, run, ways);
        ASSERT_EQ(root, &got.root());
        ASSERT_EQ(got.nodes.size(), want.nodes.size());
        const auto at_got = positions(got);
        for (size_t i = 0; i < got.nodes.size(); ++i) {
            const merge_node &g = *got.nodes[i], &w = *want.nodes[i];
            ASSERT_EQ(g.own, w.own) << "node " << i;
            EXPECT_EQ(at_got.at(g.parent), at_want.at(w.parent)) << "node " << i;
            EXPECT_EQ(at_got.at(g.left), at_want.at(w.left)) << "node " << i;
            EXPECT_EQ(at_got.at(g.right), at_want.at(w.right)) << "node " << i;
            EXPECT_TRUE(g.all.empty() && g.low.empty() && g.high.empty()) << "node " << i;
        }
    }
    merge_tree stopped;
    const job_runner stops = [](size_t, const std::function<bool(size_t)>&) { return false; };
    EXPECT_EQ(make_merge_tree(stopped, set, union_leaf_size, depth, stops, 4), nullptr);
    EXPECT_TRUE(stopped.nodes.empty());
}

// A merge shares jobs with the workers that have no node to merge: every
// job runs once, on more than one thread while the workers wait for the
// merge's node, and a job that fails makes the share, not the run, fail.
TEST(merge_pool, a_merge_shares_its_jobs_with_the_waiting_workers) {
    merge_pool pool(4);
    merge_tree tree;
    auto leaf = std::make_unique<merge_node>();
    auto root = std::make_unique<merge_node>();
    leaf->parent = root.get();
    root->left = leaf.get();
    tree.nodes.push_back(std::move(leaf));
    tree.nodes.push_back(std::move(root));
    struct shared_run {
        merge_pool* pool = nullptr;
        std::vector<std::atomic<int>> runs = std::vector<std::atomic<int>>(200);
        std::mutex mutex;
        std::set<std::thread::id> threads;
        bool all_ok = false, failed_share = true;
    } context;
    context.pool = &pool;
    const auto merge = [](merge_node& node, void* c) {
        auto& run = *static_cast<shared_run*>(c);
        if (node.parent) return true;  // the leaf
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        run.all_ok = run.pool->share(run.runs.size(), [&](size_t i) {
            ++run.runs[i];
            std::unique_lock lock(run.mutex);
            run.threads.insert(std::this_thread::get_id());
            // Holds the first jobs until a second thread has taken one.
            while (run.threads.size() < 2 && std::chrono::steady_clock::now() < deadline) {
                lock.unlock();
                std::this_thread::yield();
                lock.lock();
            }
            return true;
        });
        run.failed_share = run.pool->share(50, [](size_t i) { return i != 17; });
        return true;
    };
    ASSERT_TRUE(pool.run(tree, merge, &context));
    EXPECT_TRUE(context.all_ok);
    for (size_t i = 0; i < context.runs.size(); ++i) EXPECT_EQ(context.runs[i].load(), 1) << "job " << i;
    EXPECT_GE(context.threads.size(), 2u);
    EXPECT_FALSE(context.failed_share);
}

// Leaves stay near the leaf size however many shapes: 32 leaves up to 9600
// shapes, twice as many for every doubling, past the 10 levels of a
// separation tree.
TEST(parallel_union, tree_grows_a_level_for_every_doubling) {
    struct row {
        size_t shapes;
        int depth;
    };
    for (const row& r : {row{1001, 5}, row{9600, 5}, row{9601, 4}, row{307200, 0}, row{307201, -1},
                         row{1000000, -2}, row{10000000, -6}}) {
        SCOPED_TRACE(r.shapes);
        EXPECT_EQ(union_tree_start_depth(r.shapes), r.depth);
    }
}

// The pool is decided at the process's first union and kept: a later
// count changes nothing. Run alone (as ctest runs it) this test makes that
// first decision, with no pool; in one process with the other tests an
// earlier union may have made it.
TEST(parallel_union, pool_is_decided_once_per_process) {
    settings().worker_thread_count.store(2);
    merge_pool* const first = union_pool();
    const size_t workers = first ? first->workers() : 0;
    const auto shapes = pads_and_traces(1001, 3);
    calc_list dest;
    dest.attr2 = 9;
    ASSERT_TRUE(side_polygons(pointers(shapes), dest));
    if (!first) {
        EXPECT_EQ(dest.shapes.front()->attr2, 9u) << "serial: the destination's words";
    }
    settings().worker_thread_count.store(8);
    EXPECT_EQ(union_pool(), first) << "a later count starts no other pool";
    if (first) {
        EXPECT_EQ(first->workers(), workers);
    }
}

TEST(parallel_union, pool_size_follows_the_thread_count) {
    const int32_t saved = settings().worker_thread_count.load();
    struct row {
        int32_t count;
        size_t workers;  // 0: no pool
        int32_t stored;
    };
    for (const row& r : {row{0, 0, 1}, row{2, 0, 2}, row{3, 2, 3}, row{4, 3, 4},
                         row{100, max_union_workers, 100}}) {
        SCOPED_TRACE(r.count);
        settings().worker_thread_count.store(r.count);
        const auto pool = pool_for_thread_count(max_union_workers);
        EXPECT_EQ(pool ? pool->workers() : 0, r.workers);
        EXPECT_EQ(settings().worker_thread_count.load(), r.stored);
    }
    settings().worker_thread_count.store(saved);
}

TEST(union_property, area_matches_a_fine_raster_of_the_inputs) {
    for (const unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        auto shapes = test::random_shapes(180, seed);
        // A few clear shapes: the union takes them out of everything.
        for (size_t i = 7; i < shapes.size(); i += 23) shapes[i]->tag = -shapes[i]->tag;
        calc_box box;
        for (const auto& s : shapes) box.add(calc_shape_box(*s));
        test::raster_reference ref(box, 2000);
        for (const auto& s : shapes)
            if (s->tag >= 0) ref.paint(*s, true);
        for (const auto& s : shapes)
            if (s->tag < 0) ref.paint(*s, false);
        calc_list dest;
        ASSERT_TRUE(side_polygons(pointers(shapes), dest));
        EXPECT_NEAR(signed_area(dest), ref.area(), 0.005 * ref.area());
    }
}

}  // namespace
}  // namespace polycalc
