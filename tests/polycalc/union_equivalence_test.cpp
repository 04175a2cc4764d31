// The merge tree must give the point set of one clipper call over all the
// shapes: the tree on the calling thread, the tree on the pool, and the
// clipper library called directly on the same flattened outlines must agree
// in their rings and holes, and differ by no measurable area.
#include <gtest/gtest.h>

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <random>
#include <vector>

#include "frame/clip_ops.h"
#include "list/arc_rebuild.h"
#include "list/primitives.h"
#include "raster_reference.h"
#include "union/merge_pool.h"
#include "union/tree_union.h"
#include "union/union.h"
#include "hatched_pour.h"

namespace polycalc {
namespace {

using ClipperLib::Path;
using ClipperLib::Paths;

// Pads and tracks over a board, with clusters of three pads that overlap in
// pairs and leave a pinhole between them, and a few clear pads.
std::vector<shape_ptr> board_with_pinholes(int n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> x(0, 4), y(0, 3), size(0.02, 0.08), dir(-0.3, 0.3), turn(0, 6.283);
    std::vector<shape_ptr> out;
    int32_t tag = 1;
    while (static_cast<int>(out.size()) < n) {
        const geo_point c{x(rng), y(rng)};
        const int kind = static_cast<int>(out.size() % 5);
        if (kind == 0) {
            // Three pads of diameter d on a triangle of side 0.9 d: each pair
            // overlaps, the centre stays open.
            const double d = size(rng), r = 0.9 * d / std::sqrt(3.0), a = turn(rng);
            for (int k = 0; k < 3; ++k) {
                const double t = a + k * 2.0943951023931953;
                out.push_back(make_round({c.x + r * std::cos(t), c.y + r * std::sin(t)}, d));
                out.back()->tag = tag++;
            }
        } else if (kind == 4 && out.size() % 7 == 0) {
            out.push_back(make_round(c, 0.01));
            out.back()->tag = -tag++;
        } else {
            out.push_back(kind % 2 ? make_round(c, size(rng)) : make_line(c, {c.x + dir(rng), c.y + dir(rng)}, 0.01));
            out.back()->tag = tag++;
        }
    }
    return out;
}

Paths paths_of(const std::vector<clip_ring>& rings) {
    Paths out;
    for (const auto& r : rings) {
        Path p;
        for (size_t i = 0; i + 1 < r.xy.size(); i += 2)
            p.emplace_back(static_cast<ClipperLib::cInt>(r.xy[i]), static_cast<ClipperLib::cInt>(r.xy[i + 1]));
        out.push_back(std::move(p));
    }
    return out;
}

// The union as one clipper call on the flattened outlines, clear shapes cut.
Paths clipper_union(const std::vector<shape_ptr>& shapes) {
    Paths dark, clear;
    arc_registry unused;
    std::vector<geo_point> outline;
    for (const auto& s : shapes) {
        outline.clear();
        calc_shape_clip_outline(*s, outline, unused);
        Path p;
        for (const auto& q : outline) p.emplace_back(std::llround(q.x * 1e6), std::llround(q.y * 1e6));
        if (!ClipperLib::Orientation(p)) ClipperLib::ReversePath(p);
        (s->tag < 0 ? clear : dark).push_back(std::move(p));
    }
    ClipperLib::Clipper c;
    c.AddPaths(dark, ClipperLib::ptSubject, true);
    c.AddPaths(clear, ClipperLib::ptClip, true);
    Paths out;
    c.Execute(ClipperLib::ctDifference, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    return out;
}

struct ring_counts {
    size_t outers = 0, holes = 0;
    double area = 0;  // holes counted negative [square micro-inch]
};

ring_counts count(const Paths& rings) {
    ring_counts c;
    for (const auto& r : rings) {
        const double a = ClipperLib::Area(r);
        (a >= 0 ? c.outers : c.holes) += 1;
        c.area += a;
    }
    return c;
}

double symmetric_difference_area(const Paths& a, const Paths& b) {
    ClipperLib::Clipper c;
    c.AddPaths(a, ClipperLib::ptSubject, true);
    c.AddPaths(b, ClipperLib::ptClip, true);
    Paths out;
    c.Execute(ClipperLib::ctXor, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    return std::abs(count(out).area);
}

TEST(union_equivalence, tree_on_one_or_many_workers_gives_the_clippers_union) {
    merge_pool pool(4);
    for (const auto& [n, seed] : {std::pair{1500, 1u}, {5000, 2u}}) {
        SCOPED_TRACE(::testing::Message() << n << " shapes, seed " << seed);
        const auto shapes = board_with_pinholes(n, seed);
        const auto set = pointers_of(shapes);
        const Paths direct = clipper_union(shapes);
        const ring_counts want = count(direct);
        ASSERT_GT(want.holes, 10u) << "the fixture should make pinholes";
        Paths on_calling_thread;
        for (merge_pool* p : {static_cast<merge_pool*>(nullptr), &pool}) {
            SCOPED_TRACE(p ? "pool" : "calling thread");
            std::vector<clip_ring> rings;
            ASSERT_TRUE(tree_union_rings(set, p, rings));
            const Paths tree = paths_of(rings);
            // The union with one worker and with many: the same rings, to the
            // last grid step, in the same order.
            if (p == nullptr)
                on_calling_thread = tree;
            else
                EXPECT_EQ(tree, on_calling_thread);
            const ring_counts got = count(tree);
            EXPECT_EQ(got.outers, want.outers);
            EXPECT_EQ(got.holes, want.holes);
            // A node's result re-enters the clipper with its crossings already
            // on the grid, so an edge that is crossed again is cut by its
            // rounded piece, not by the edge itself, and that crossing may land
            // one grid step away from where a single call puts it. Measured:
            // 13 of 122 890 vertices differ at 1500 shapes, 232 of 239 900 at
            // 5000, each leaving a sliver about a quarter of a grid step wide
            // on average along its two edges: 1e-7 and 4e-7 of the area. One
            // such vertex on a 0.003 inch edge is already 1e-9 of the area at
            // 1500 shapes, so that bound needs bit-equal results, which no
            // tree that rounds between its merges gives. Never a ring or a
            // hole more or less.
            EXPECT_LT(symmetric_difference_area(tree, direct), 1e-6 * want.area);
            // Every hole follows its own outer ring: the one before it holds
            // it. Holes that sat out a merge are given back to their owner.
            size_t outer = 0;
            for (size_t k = 0; k < rings.size(); ++k) {
                EXPECT_EQ(rings[k].hole, ClipperLib::Area(tree[k]) < 0);
                if (!rings[k].hole) {
                    outer = k;
                    continue;
                }
                ASSERT_FALSE(rings[outer].hole) << "a hole ahead of every outer ring";
                EXPECT_NE(ClipperLib::PointInPolygon(tree[k][0], tree[outer]), 0) << "hole " << k;
            }
        }
    }
}

// A shape as text: its kind, hole or not, and every vertex or arc, to the
// last bit that matters.
std::string signature(const calc_shape& s) {
    std::string out = std::to_string(static_cast<int>(s.type)) + (s.tag < 0 ? "h" : "o");
    char buf[160];
    for (const auto& v : s.vertices) {
        std::snprintf(buf, sizeof buf, " %.12g,%.12g,%.12g,%.12g,%.12g", v.x, v.y, v.diameter, v.start_angle,
                      v.end_angle);
        out += buf;
    }
    for (const auto& p : s.points) {
        std::snprintf(buf, sizeof buf, " %.12g,%.12g", p.x, p.y);
        out += buf;
    }
    return out;
}

// A ring as its points, sorted, to find equal rings whatever their start.
using point_set = std::vector<std::pair<int64_t, int64_t>>;
point_set sorted_points(std::span<const double> xy) {
    point_set v;
    for (size_t i = 0; i + 1 < xy.size(); i += 2)
        v.emplace_back(static_cast<int64_t>(xy[i]), static_cast<int64_t>(xy[i + 1]));
    std::sort(v.begin(), v.end());
    return v;
}

// How many of `got` are not found among `want`, each found one used once.
template <class T>
size_t count_unmatched(std::multiset<T> want, const std::vector<T>& got) {
    size_t missing = 0;
    for (const auto& g : got) {
        const auto it = want.find(g);
        if (it == want.end())
            ++missing;
        else
            want.erase(it);
    }
    return missing;
}

// The shapes made from the rings: the same as a single polyclip call gives,
// whichever way the tree ran. Pieces are rebuilt where they stop changing,
// each against the arcs of the shapes around it, which give the arcs the
// single call's registry of every arc gives: every ring the tree gives as
// the single call does becomes the same shape to the last digit.
TEST(union_equivalence, rebuilt_shapes_match_a_single_clipper_call) {
    const auto shapes = board_with_pinholes(3000, 7);
    const auto set = pointers_of(shapes);
    const polyclip_table* clip = outside().polyclip();
    ASSERT_NE(clip, nullptr);
    arc_registry registry;
    void* result = union_outlines(*clip, set, &registry);
    ASSERT_NE(result, nullptr);
    clip_handle guard(result, clip->destroy_ex);
    calc_list single;
    std::vector<arc_vertex> scratch;
    std::multiset<point_set> single_rings;
    for_each_result_polygon(*clip, result, [&](std::span<const double> xy, int32_t k, bool hole) {
        append_result_polygon(xy, k, hole, &registry, single, 0, scratch);
        single_rings.insert(sorted_points(xy));
    });
    std::multiset<std::string> single_shapes;
    for (const auto& sh : single.shapes) single_shapes.insert(signature(*sh));
    // The rings whose crossings the tree rounded twice (see above).
    std::vector<clip_ring> rings;
    ASSERT_TRUE(tree_union_rings(set, nullptr, rings));
    std::vector<point_set> tree_rings;
    for (const auto& r : rings) tree_rings.push_back(sorted_points(r.xy));
    const size_t rings_differ = count_unmatched(single_rings, tree_rings);
    EXPECT_LT(rings_differ, rings.size() / 10);

    merge_pool pool(3);
    for (merge_pool* p : {static_cast<merge_pool*>(nullptr), &pool}) {
        SCOPED_TRACE(p ? "pool" : "calling thread");
        calc_list tree;
        ASSERT_TRUE(parallel_union(set, tree, p));
        ASSERT_EQ(tree.shapes.size(), single.shapes.size());
        const double a = test::signed_area(single);
        EXPECT_NEAR(test::signed_area(tree), a, 1e-6 * a);
        std::vector<std::string> got;
        for (const auto& sh : tree.shapes) got.push_back(signature(*sh));
        EXPECT_LE(count_unmatched(single_shapes, got), rings_differ);
    }
}

// A pour is one piece near every shape: on a pool its arcs are registered,
// their point table sorted and its rings rebuilt by all workers at once. The
// shapes are those the calling thread makes alone, in the same order, to the
// last digit.
TEST(union_equivalence, pour_settled_by_all_workers_gives_the_calling_threads_shapes) {
    const auto shapes = hatched_pour(84, 20, 7);
    ASSERT_GT(shapes.size(), 17000u) << "the pour should be near enough shapes to share out";
    const auto set = pointers_of(shapes);
    calc_list alone;
    ASSERT_TRUE(parallel_union(set, alone, static_cast<merge_pool*>(nullptr)));
    size_t holes = 0;
    for (const auto& sh : alone.shapes) holes += sh->tag < 0;
    ASSERT_GT(holes, 100u) << "the fixture should be one net with many holes";
    merge_pool pool(4);
    calc_list shared;
    ASSERT_TRUE(parallel_union(set, shared, &pool));
    ASSERT_EQ(shared.shapes.size(), alone.shapes.size());
    for (size_t k = 0; k < alone.shapes.size(); ++k) {
        ASSERT_EQ(shared.shapes[k]->tag, alone.shapes[k]->tag) << "shape " << k;
        ASSERT_EQ(signature(*shared.shapes[k]), signature(*alone.shapes[k])) << "shape " << k;
    }
}

// A board whose nodes near the top settle hundreds of pieces and clip
// dozens of groups: on a pool those are shared out among the workers that
// wait for the node. The shapes are the calling thread's, to the last digit
// and in its order, outer contours first (as a pool gives them).
TEST(union_equivalence, board_settled_and_clipped_by_waiting_workers_gives_the_calling_threads_shapes) {
    const auto shapes = board_with_pinholes(20000, 3);
    const auto set = pointers_of(shapes);
    calc_list alone;
    ASSERT_TRUE(parallel_union(set, alone, static_cast<merge_pool*>(nullptr)));
    std::vector<std::string> want;
    for (const bool holes : {false, true})
        for (const auto& sh : alone.shapes)
            if ((sh->tag < 0) == holes) want.push_back(signature(*sh));
    ASSERT_GT(std::count_if(want.begin(), want.end(), [](const std::string& w) { return w.find('h') != std::string::npos; }), 100)
        << "the fixture should make holes";
    merge_pool pool(4);
    calc_list shared;
    ASSERT_TRUE(parallel_union(set, shared, &pool));
    ASSERT_EQ(shared.shapes.size(), want.size());
    for (size_t k = 0; k < want.size(); ++k) ASSERT_EQ(signature(*shared.shapes[k]), want[k]) << "shape " << k;
}

// Clear shapes cut what every dark shape covers, also the dark shapes the
// tree merges far above the part where a clear lies: a wide track across the
// whole board (merged at the top) runs over a row of pads, and each clear on
// that row lies on both a pad and the track. Clears inside the other pads
// are cut where those pads are merged. One hole per clear, on the calling
// thread and on the pool.
TEST(union_equivalence, clears_cut_dark_shapes_merged_above_their_part) {
    constexpr int columns = 40, rows = 30, track_row = 15;
    std::vector<shape_ptr> shapes, clear_pads;
    for (int i = 0; i < columns; ++i)
        for (int j = 0; j < rows; ++j) {
            const geo_point c{0.05 + 0.1 * i, 0.05 + 0.1 * j};
            shapes.push_back(make_round(c, 0.05));
            if (j == track_row)
                clear_pads.push_back(make_round({c.x + 0.022, c.y}, 0.012));  // across the pad's edge, inside the track
            else if ((i + j) % 12 == 0)
                clear_pads.push_back(make_round(c, 0.012));
        }
    shapes.push_back(make_line({0, 0.05 + 0.1 * track_row}, {0.1 * columns, 0.05 + 0.1 * track_row}, 0.04));
    const size_t clears = clear_pads.size();
    for (auto& c : clear_pads) shapes.push_back(std::move(c));
    for (size_t k = 0; k < shapes.size(); ++k) {
        const auto number = static_cast<int32_t>(k + 1);
        shapes[k]->tag = k < shapes.size() - clears ? number : -number;
    }
    ASSERT_GT(shapes.size(), union_serial_limit) << "the union should go through the tree";
    const auto set = pointers_of(shapes);
    merge_pool pool(3);
    for (merge_pool* p : {static_cast<merge_pool*>(nullptr), &pool}) {
        SCOPED_TRACE(p ? "pool" : "calling thread");
        calc_list dest;
        ASSERT_TRUE(parallel_union(set, dest, p));
        size_t holes = 0;
        for (const auto& sh : dest.shapes) holes += sh->tag < 0;
        EXPECT_EQ(holes, clears);
        // The pads off the track's row, and the track with its row.
        EXPECT_EQ(dest.shapes.size() - holes, static_cast<size_t>(columns * (rows - 1) + 1));
    }
}

// A shape with a coordinate that is not a number is refused by the clipper
// and takes no part; the rest of the union is as without it.
TEST(union_equivalence, shape_with_a_nan_coordinate_takes_no_part) {
    auto shapes = board_with_pinholes(1200, 5);
    merge_pool pool(3);
    calc_list without;
    ASSERT_TRUE(parallel_union(pointers_of(shapes), without, &pool));
    shapes.push_back(make_round({std::nan(""), 1.0}, 0.05));
    shapes.back()->tag = 5000;
    for (merge_pool* p : {static_cast<merge_pool*>(nullptr), &pool}) {
        SCOPED_TRACE(p ? "pool" : "calling thread");
        calc_list with;
        ASSERT_TRUE(parallel_union(pointers_of(shapes), with, p));
        EXPECT_EQ(with.shapes.size(), without.shapes.size());
        EXPECT_NEAR(test::signed_area(with), test::signed_area(without), 1e-9);
    }
}

}  // namespace
}  // namespace polycalc
