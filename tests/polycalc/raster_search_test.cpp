/*
 * Tests the search that offers pairs of shapes which may touch or lie near each other, and the
 * parts it stands on: the pixel grid, its layout, progress reports, the set of seen pairs and the
 * loading of outside libraries. The search may offer too much but must not miss a contact, so the
 * main test compares it with exact distances computed here. For that, core_of reduces a shape to a
 * bare core and a radius, core_distance measures between cores and gap_between takes off the
 * radii. The record callback collects what the search offers, with the stored shape first and the
 * drawn one second.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "list/calc_list.h"
#include "frame/outside_libs.h"
#include "list/primitives.h"
#include "frame/raster_search.h"
#include "frame/seen_pairs.h"
#include "test_shapes.h"
#include "test_support.h"

namespace polycalc {
namespace {

using test::square;
using pair_set = std::set<std::pair<const calc_shape*, const calc_shape*>>;

// The context must point to a pair_set. Repeated offers of a pair collapse into one entry, but (a,
// b) and (b, a) stay distinct, which lets the tests check which shape was stored and which was
// drawn.
int32_t record(void* context, calc_shape* stored, calc_shape* drawn) {
    static_cast<pair_set*>(context)->insert({stored, drawn});
    return 1;
}

TEST(raster_grid, transform_sizes_and_buffer) {
    const gapraster_table* api = outside().gapraster();
    ASSERT_NE(api, nullptr);
    raster_grid g;
    // Asked for 3 and 2, the grid still comes back with 5 columns and 5 rows, so very small
    // requests are raised.
    ASSERT_TRUE(raster_grid_create(g, *api, 3, 2));
    EXPECT_EQ(g.columns, 5);
    EXPECT_EQ(g.rows, 5);
    EXPECT_EQ(g.scale, 2.0);
    raster_grid_release(g);

    ASSERT_TRUE(raster_grid_create(g, *api, 20, 10));
    // The window is 100 wide and 10 high. 100 / 20 gives 5 and 10 / 10 gives 1; the larger becomes
    // the one scale for both directions, so the whole window fits.
    raster_grid_set_window(g, 0, 0, 100, 10);
    EXPECT_EQ(g.scale, 5.0);
    geo_point p[2] = {{-12.5, 12.5}, {0, 0}};
    // Converts the points in place. With a scale of 5, -12.5 becomes -2.5 and then -3, and 12.5
    // becomes 3: halves round away from zero.
    raster_grid_to_pixels(g, p);
    EXPECT_EQ(p[0].x, -3);
    EXPECT_EQ(p[0].y, 3);
    struct {
        double size_px;
        int32_t sent;
    } sizes[] = {{0.4, 1}, {1.6, 3}, {2.6, 4}, {0, 0}, {-1, -1}};
    // The table is in cells, so it is multiplied by the scale first. The positive rows fit
    // rounding and then adding one: 1.6 rounds to 2 and is sent as 3, 0.4 rounds to 0 and is sent
    // as 1. Zero and -1 come through as they are.
    for (const auto& s : sizes) EXPECT_EQ(raster_grid_size_px(g, s.size_px * g.scale), s.sent) << s.size_px;

    std::vector<geo_point> big(5000);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = {std::cos(i * 0.00125) * 10 + 50, std::sin(i * 0.00125) * 10 + 25};
    auto shape = make_polygon(big);
    // The null context works only because this single draw reports no pair; record would insert
    // through it.
    contact_search search(calc_shape_box(*shape), 1000, 5, record, nullptr);
    ASSERT_TRUE(search.uses_raster());
    search.draw(*shape);
    // 5000 points need a larger buffer. The conversion to pixels overwrites its input, so it has
    // to run on a copy there.
    EXPECT_EQ(search.grid()->point_capacity, 5008);
    EXPECT_EQ(shape->points[17].x, big[17].x);  // the shape's own points are untouched
    raster_grid_release(g);
}

TEST(raster_grid, layout_over_a_box) {
    // The box is 1 by 0.8, so 81920 cells of equal area have a side of sqrt(0.8 / 81920) =
    // 0.003125. That gives 320 by 256 cells; a margin of 5 on both sides and one extra make 331 by
    // 267. The origin moves out by 5 * 0.003125 = 0.015625, and the width and height grow by twice
    // that.
    const auto l = layout_grid({2, 3, 5, 5.8}, 81920, 5);
    ASSERT_TRUE(l);
    EXPECT_NEAR(l->cell, 0.003125, 1e-15);
    EXPECT_EQ(l->columns, 331);
    EXPECT_EQ(l->rows, 267);
    EXPECT_NEAR(l->x0, 2 - 0.015625, 1e-12);
    EXPECT_NEAR(l->y0, 5 - 0.015625, 1e-12);
    EXPECT_NEAR(l->width, 1.03125, 1e-12);
    EXPECT_NEAR(l->height, 0.83125, 1e-12);

    EXPECT_FALSE(layout_grid(calc_box{}, 1000, 5));  // nothing drawable
    // A point or a line has no area to divide into cells, so the cell size needs another source:
    // it must stay above zero, and the cell count must stay within reach of the target.
    const auto point = layout_grid({1, 1, 2, 2}, 307200, 8);  // a single point
    ASSERT_TRUE(point);
    EXPECT_GT(point->cell, 0);
    const auto sliver = layout_grid({0, 10, 0, 0}, 307200, 8);  // all on one line
    ASSERT_TRUE(sliver);
    EXPECT_LT(int64_t{sliver->columns} * sliver->rows, 2 * 307200);
}

TEST(raster_search, bounds_of_shapes) {
    const calc_box none = shapes_bounds({});
    EXPECT_EQ(none.xmin, 1e9);
    EXPECT_EQ(none.xmax, -1e9);
    auto a = make_round({0, 0}, 2);
    auto b = make_arc({0.2, 5, 5, 2, 0, 90});
    calc_shape* both[] = {a.get(), b.get()};
    const calc_box box = shapes_bounds(both);
    EXPECT_EQ(box.xmin, -1);
    // The arc's centre is at 5, its radius is 1 and half its stroke is 0.1, so the box must
    // include the stroke width.
    EXPECT_NEAR(box.xmax, 6.1, 1e-12);
}

TEST(raster_search, progress_countdown) {
    std::vector<std::pair<uint32_t, uint32_t>> calls;
    // The callback is a plain function and cannot capture, so it reaches the local vector through
    // a static pointer.
    static std::vector<std::pair<uint32_t, uint32_t>>* sink;
    sink = &calls;
    const calc_progress_callback progress = [](uint32_t p, uint32_t r, uint32_t) {
        sink->push_back({p, r});
        return 0;
    };
    std::vector<shape_ptr> owned;
    std::vector<calc_shape*> shapes;
    for (int i = 0; i < 400; ++i) {
        owned.push_back(make_round({0, 0}, 1));
        shapes.push_back(owned.back().get());
    }
    int drawn = 0;
    // With 199 shapes there is a single report, (0, 0), yet the draw function still runs for each
    // shape. With 400, a report comes at every second shape.
    draw_with_progress(std::span(shapes).first(199), progress, [&](calc_shape&) { ++drawn; });
    EXPECT_EQ(drawn, 199);
    EXPECT_EQ(calls, (std::vector<std::pair<uint32_t, uint32_t>>{{0, 0}}));
    calls.clear();
    draw_with_progress(shapes, progress, [](calc_shape&) {});
    ASSERT_EQ(calls.size(), 199u);  // before shapes 2, 4, ..., 398
    EXPECT_EQ(calls[0], std::make_pair(0u, 200u));
    EXPECT_EQ(calls[1], std::make_pair(1u, 0u));
}

// Reference geometry: each shape as a core (point, segment or polygon) and
// a radius around it.
struct cored {
    // One point for a round, two for a line, the corners in order for an outline.
    std::vector<geo_point> pts;
    double radius = 0;
    // True when the points enclose an area: the last point is then joined to the first, and a core
    // lying inside counts as distance 0.
    bool area = false;
};

cored core_of(const calc_shape& s) {
    switch (s.type) {
    case CALC_ROUND:
        return {{s.round.centre}, s.round.diameter / 2, false};
    case CALC_LINE:
        return {{s.line.p1, s.line.p2}, s.line.width / 2, false};
    case CALC_RECT:
        return {{{s.rect.x1, s.rect.y1}, {s.rect.x1, s.rect.y2}, {s.rect.x2, s.rect.y2}, {s.rect.x2, s.rect.y1}},
                0,
                true};
    default:
        // A polygon of two points is a bare segment with no inside. Other kinds land here too and
        // are measured by their points alone.
        return {s.points, 0, s.points.size() >= 3};
    }
}

double core_distance(const cored& a, const cored& b) {
    auto edges = [](const cored& c) {
        std::vector<std::pair<geo_point, geo_point>> e;
        // A lone point becomes an edge of no length, so the loops below have something to measure.
        if (c.pts.size() == 1) e.push_back({c.pts[0], c.pts[0]});
        for (size_t i = 0; i + 1 < c.pts.size(); ++i) e.push_back({c.pts[i], c.pts[i + 1]});
        if (c.area) e.push_back({c.pts.back(), c.pts.front()});
        return e;
    };
    // Containment comes first, because a core deep inside another can be far from its edges. One
    // point is enough: if no edges meet, the core is either wholly inside or wholly outside. Both
    // cores need at least one point.
    if (b.area && calc_point_in_polygon(a.pts[0], b.pts)) return 0;
    if (a.area && calc_point_in_polygon(b.pts[0], a.pts)) return 0;
    double best = INFINITY;
    for (const auto& [p, q] : edges(a))
        for (const auto& [u, v] : edges(b)) {
            // Ends that merely touch are not a crossing, but the end-point distances below then
            // give 0. For segments that do not cross, the shortest distance is found at one of the
            // four ends.
            if (segments_cross(p, q, u, v)) return 0;
            best = std::min({best, point_segment_dist(p, u, v), point_segment_dist(q, u, v),
                             point_segment_dist(u, p, q), point_segment_dist(v, p, q)});
        }
    return best;
}

double gap_between(const calc_shape& a, const calc_shape& b) {
    const cored ca = core_of(a), cb = core_of(b);
    // Overlap makes the difference negative, hence the floor of 0. Two rounds of diameter 0.1 with
    // centres 0.12 apart have a gap of 0.02.
    return std::max(0.0, core_distance(ca, cb) - ca.radius - cb.radius);
}

// The generator is passed by reference, so consecutive calls continue its sequence and give
// different sets.
std::vector<shape_ptr> random_shapes(std::mt19937& rng, int n) {
    std::uniform_real_distribution<double> pos(0, 4), size(0.005, 0.15), unit(-1, 1);
    std::vector<shape_ptr> out;
    for (int i = 0; i < n; ++i) {
        const geo_point c{pos(rng), pos(rng)};
        switch (i % 4) {
        case 0:
            out.push_back(make_round(c, size(rng)));
            break;
        case 1:
            out.push_back(make_rect(c.x, c.y, c.x + size(rng), c.y + size(rng)));
            break;
        case 2:
            out.push_back(make_line(c, {c.x + unit(rng) * 0.3, c.y + unit(rng) * 0.3}, size(rng) / 4));
            break;
        default: {
            // The corner offsets may have either sign, so triangles of both windings occur.
            std::vector<geo_point> tri{c, {c.x + size(rng), c.y + unit(rng) * 0.1}, {c.x + unit(rng) * 0.1, c.y + size(rng)}};
            out.push_back(make_polygon(tri));
        }
        }
    }
    return out;
}

std::vector<calc_shape*> raw(const std::vector<shape_ptr>& v) {
    std::vector<calc_shape*> out;
    for (const auto& s : v) out.push_back(s.get());
    return out;
}

class pair_search_coverage : public ::testing::TestWithParam<bool> {};

// Every pair the exact tests would find is offered, in the mode order the
// callers rely on, with and without gapraster.
TEST_P(pair_search_coverage, reports_a_superset_of_touching_and_near_pairs) {
    const bool with_raster = GetParam();
    const auto empty = dova::test::make_test_folder();
    // A binder pointed at an empty folder finds no library, which forces the search onto its
    // box-only path. The capture swallows the error text that the failed bind prints.
    outside_binder missing;
    missing.set_folder(empty.path().c_str());
    testing::internal::CaptureStdout();
    outside_binder& libs = with_raster ? outside() : missing;
    // Makes sure the run uses the path it is named for; otherwise both parameters could test the
    // same one.
    ASSERT_EQ(libs.bind_gapraster() == 0, with_raster);
    testing::internal::GetCapturedStdout();

    std::mt19937 rng(20261213);
    for (const double distance : {-1.0, 0.0, 0.02, 0.1}) {
        SCOPED_TRACE(distance);
        const auto first = random_shapes(rng, 120), second = random_shapes(rng, 120), third = random_shapes(rng, 60);
        const auto f = raw(first), s = raw(second), t = raw(third);
        pair_set got;
        raster_search_job job;
        job.first_set = f;
        job.second_set = s;
        job.third_set = t;
        job.callback_context = &got;
        job.pair_callback = record;
        job.compare_distance = distance;
        raster_pair_search(job, libs);

        const std::set<const calc_shape*> in_first(f.begin(), f.end()), in_second(s.begin(), s.end());
        // First-set shapes may only be stored and second-set shapes only drawn. Third-set shapes
        // may take either role.
        for (const auto& [stored, drawn] : got) {
            EXPECT_FALSE(in_second.count(stored)) << "a second-set shape was stored";
            EXPECT_FALSE(in_first.count(drawn)) << "a first-set shape was drawn for reports";
        }
        // A distance of -1 still demands the touching pairs, so the reach is not allowed below 0.
        const double reach = std::max(distance, 0.0);
        int near_pairs = 0;
        auto expect_offered = [&](const calc_shape* a, const calc_shape* b, const char* sets) {
            const bool near = calc_shapes_touch(*a, *b) || gap_between(*a, *b) <= reach;
            near_pairs += near;
            // Only the order (a, b) counts here, since a comes from the first set and must be the
            // stored one.
            if (near && !got.count({a, b}))
                ADD_FAILURE() << sets << " pair missed, gap " << gap_between(*a, *b) << " kinds " << a->type << "/"
                              << b->type;
        };
        for (const calc_shape* a : f) {
            for (const calc_shape* b : s) expect_offered(a, b, "first/second");
            for (const calc_shape* b : t) expect_offered(a, b, "first/third");
        }
        for (size_t i = 0; i < t.size(); ++i)
            for (size_t j = i + 1; j < t.size(); ++j) {
                const calc_shape *a = t[i], *b = t[j];
                const bool near = calc_shapes_touch(*a, *b) || gap_between(*a, *b) <= reach;
                // Within the third set either shape may have been stored, so both orders are
                // accepted.
                if (near && !got.count({a, b}) && !got.count({b, a})) ADD_FAILURE() << "third/third pair missed";
            }
        if (HasFailure()) return;
        EXPECT_GT(near_pairs, 20);  // the sample holds real contacts
        // And it is a narrowing, not every pair.
        EXPECT_LT(got.size(), f.size() * (s.size() + t.size()) / 4);
    }
}

INSTANTIATE_TEST_SUITE_P(backends, pair_search_coverage, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "gapraster" : "boxes"; });

// Shapes that only just touch, placed at random fractions of a cell: the
// rounding of their vertices to cells must never separate them.
TEST(raster_search, exact_contacts_survive_rounding_to_cells) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(0, 1);
    for (int trial = 0; trial < 300; ++trial) {
        SCOPED_TRACE(trial);
        // Box about 4 x 3 inches: cells of about 0.006 inch.
        auto frame_a = make_round({0, 0}, 0.001), frame_b = make_round({4, 3}, 0.001);
        const geo_point p{1 + u(rng), 1 + u(rng)};
        const geo_point q{p.x + 0.013 * u(rng) + 0.002, p.y + 0.017 * u(rng) - 0.008};  // shared slanted edge p-q
        const geo_point apex_left{p.x - 0.01, q.y + 0.01}, apex_right{q.x + 0.01, p.y - 0.01};
        auto left = make_polygon(std::vector<geo_point>{p, q, apex_left});
        // Uses the same p and q values as the left triangle, in reverse order, so the shared edge
        // is exactly equal and the contact has no gap.
        auto right = make_polygon(std::vector<geo_point>{q, p, apex_right});
        // A round whose circle passes exactly through the right triangle's apex.
        const double r = 0.004 + 0.01 * u(rng), a = u(rng) * 6.283185307179586;
        auto round = make_round({apex_right.x + r * std::cos(a), apex_right.y + r * std::sin(a)}, 2 * r);
        ASSERT_TRUE(calc_shapes_touch(*left, *right));
        // Both triangles are stored and drawn, so their contact must be offered in both orders.
        // The two tiny frame rounds in the corners hold the search area, and with it the cell
        // size, nearly constant across trials.
        calc_shape* stored[] = {frame_a.get(), left.get(), right.get()};
        calc_shape* drawn[] = {frame_b.get(), right.get(), left.get(), round.get()};
        pair_set got;
        raster_search_job job;
        job.first_set = stored;
        job.second_set = drawn;
        job.callback_context = &got;
        job.pair_callback = record;
        job.compare_distance = -1;
        raster_pair_search(job);
        ASSERT_TRUE(got.count({left.get(), right.get()}));
        ASSERT_TRUE(got.count({right.get(), left.get()}));
        // The sine and cosine are rounded, so the apex can fall just outside the circle. The pair
        // is required only when the exact test sees a contact.
        if (calc_shapes_touch(*right, *round)) {
            ASSERT_TRUE(got.count({right.get(), round.get()}));
        }
    }
}

TEST(raster_search, arcs_and_short_polygons_are_drawn_as_strokes) {
    auto arc = make_arc({0.05, 0, 0, 2, 0, 90});
    // The stroke reaches out to radius 1.025 and this round starts at 1.01, so they overlap. The
    // far round lies within the arc's circle but in the opposite quadrant, away from the stroke.
    auto dot = make_round({0.0, 1.02}, 0.02);
    auto far = make_round({-0.5, -0.5}, 0.02);
    auto seg = make_polygon(std::vector<geo_point>{{0.5, 0.5}, {0.8, 0.8}});
    // Its centre is 0.01 / sqrt(2), about 0.007, from the segment, less than its radius of 0.01.
    auto on_seg = make_round({0.65, 0.66}, 0.02);
    calc_shape* stored[] = {arc.get(), seg.get()};
    calc_shape* drawn[] = {dot.get(), far.get(), on_seg.get()};
    pair_set got;
    raster_search_job job;
    job.first_set = stored;
    job.second_set = drawn;
    job.callback_context = &got;
    job.pair_callback = record;
    job.compare_distance = -1;
    raster_pair_search(job);
    EXPECT_TRUE(got.count({arc.get(), dot.get()}));
    EXPECT_TRUE(got.count({seg.get(), on_seg.get()}));
    EXPECT_FALSE(got.count({arc.get(), far.get()}));
}

TEST(raster_search, nothing_to_draw_calls_nothing) {
    pair_set got;
    // A polygon without points has no extent, so there is no area to lay a grid over. The second
    // run, with no shapes at all, must end just as quietly.
    auto empty_polygon = make_polygon({});
    calc_shape* shapes[] = {empty_polygon.get()};
    raster_search_job job;
    job.first_set = shapes;
    job.second_set = shapes;
    job.callback_context = &got;
    job.pair_callback = record;
    raster_pair_search(job);
    job.first_set = {};
    job.second_set = {};
    raster_pair_search(job);
    EXPECT_TRUE(got.empty());
}

// The grid follows the shape count between its floor and its cap, so a
// board ten times larger keeps cells of the same size.
TEST(raster_search, grid_cells_follow_the_shape_count) {
    EXPECT_EQ(pair_search_cells(0), pair_search_target_cells);
    EXPECT_EQ(pair_search_cells(1000), pair_search_target_cells);
    EXPECT_EQ(pair_search_cells(100000), 100000 * pair_search_cells_per_shape);
    EXPECT_EQ(pair_search_cells(1000000000), pair_search_max_cells);
}

// Against a node set over enough keys to grow the table many times, with
// every key offered twice: the first offer is new, the second is not, and
// nothing stored is lost while growing or reserving.
TEST(seen_pairs, matches_a_set_through_growth) {
    std::mt19937_64 rng(157);
    std::uniform_int_distribution<uint64_t> narrow(1, 50000);  // many repeats
    std::set<uint64_t> reference;
    seen_pairs seen;
    for (int i = 0; i < 200000; ++i) {
        // Every third key is drawn from the full 64-bit range and the rest from 1 to 50000, where
        // repeats are common. Setting the lowest bit keeps 0 out, as that value marks an empty
        // slot.
        const uint64_t key = (i % 3 == 0) ? rng() | 1 : narrow(rng);
        ASSERT_EQ(seen.insert(key), reference.insert(key).second) << key;
        if (i == 5000) seen.reserve(300000);  // a rehash holding keys
    }
    EXPECT_EQ(seen.size(), reference.size());
    // Offering the stored keys again shows that growth lost none of them.
    for (const uint64_t key : reference) ASSERT_FALSE(seen.insert(key));
    EXPECT_FALSE(seen.insert(0));  // the empty mark is never a key
}

TEST(outside_libraries, missing_folder_prints_and_fails) {
    const auto empty = dova::test::make_test_folder();
    outside_binder libs;
    libs.set_folder(empty.path().c_str());
    testing::internal::CaptureStdout();
    EXPECT_EQ(libs.polyclip(), nullptr);
    EXPECT_EQ(libs.polyclip(), nullptr);  // tried once
    EXPECT_EQ(libs.bind_gapraster(), 1);
    EXPECT_EQ(libs.gapraster(), nullptr);
    const std::string out = testing::internal::GetCapturedStdout();
    // The second polyclip() call adds no text, so a failed load is remembered rather than retried.
    // The output is compared character for character, including the spacing and the missing line
    // end after the last message.
    EXPECT_EQ(out, "ERROR dlopen - polyclip.so  " + (empty.path() / "polyclip.so").string() + "\r\nERROR dlopen -gapraster");

    outside_binder relative;
    relative.set_folder("bin");
    testing::internal::CaptureStdout();
    EXPECT_EQ(relative.polyclip(), nullptr);  // never from the working folder
    testing::internal::GetCapturedStdout();
}

}  // namespace
}  // namespace polycalc
