/*
 * Checks contour offsets, corner rounding, cut paths and polarity resolution against areas and
 * extents worked out by hand. Most tests first run a probe that binds polycalc and tries one small
 * operation, and skip when that yields nothing. A working contour lives in a point list or an arc
 * list, so the probes accept either and the rounding test flattens before measuring. The splitting
 * option, the split results and the cut spacing are shared state outside the tests, so the tests
 * that change them put them back before they compare results.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "document/polycalc_binding.h"
#include "geometry/arc_flatten.h"
#include "geometry/cut_paths.h"
#include "geometry/hull.h"
#include "geometry/plane.h"
#include "geometry/shape_list.h"
#include "output/contour_offset.h"

using namespace dova::boardcore;

// These tests run the offsets and the polarity resolution of the built
// polycalc. Until polycalc offers them, its entries give back nothing; the
// tests then skip with that reason instead of failing.

namespace {

using pts = std::vector<geo_point>;

// The count is passed apart from the pointer, so an emptied contour goes in as zero points.
double area_of(const pts& p) { return polygon_area(static_cast<int32_t>(p.size()), p.data()); }

// A unit square grown by 0.2: edges 0.1 out, corners mitred (1.44) or
// rounded (1 + 0.4 + 0.01 pi) by the join type in force.
void expect_grown_unit_square(double area) {
    // The bounds take in both joins: rounded gives about 1.4314 and mitred exactly 1.44, with a
    // little room on each side for flattening and rounding.
    EXPECT_GT(area, 1.43);
    EXPECT_LT(area, 1.4401);
}

// Binding comes first, and a non-zero result counts as unavailable. A true return from the offset
// is not enough either, because a contour that vanishes also returns true; the grown square must
// be present as points or arcs.
bool polycalc_offsets_available() {
    if (bind_polycalc() != 0) return false;
    pts square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    arc_contour arcs;
    return offset_contour(square, 0.2, arcs) && (!square.empty() || !arcs.empty());
}

// This has to be a macro: GTEST_SKIP returns from the function it stands in, so inside a helper it
// would leave the test running.
#define REQUIRE_POLYCALC_OFFSETS()                                                            \
    if (!polycalc_offsets_available()) GTEST_SKIP() << "polycalc gives no contour offsets yet"

// Two 2 x 2 squares and a 1 x 1 square joined by 0.2 wide bridges: an
// inward offset of 0.4 (0.2 per side) cuts the bridges.
pts three_islands() {
    // The bridges run from y 0.9 to 1.1. Taking 0.2 from each side leaves nothing of them, while
    // the islands become 1.6 x 1.6 twice and 0.6 x 0.6 once.
    return {{0, 0},   {2, 0},   {2, 0.9}, {3, 0.9}, {3, 0},   {5, 0},   {5, 0.9}, {6, 0.9}, {6, 0.5},
            {7, 0.5}, {7, 1.5}, {6, 1.5}, {6, 1.1}, {5, 1.1}, {5, 2},   {3, 2},   {3, 1.1}, {2, 1.1},
            {2, 2},   {0, 2}};
}

TEST(ContourOffset, SquareGrowsAndVanishes) {
    REQUIRE_POLYCALC_OFFSETS();
    pts square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    arc_contour arcs;
    ASSERT_TRUE(offset_contour(square, 0.2, arcs));
    expect_grown_unit_square(area_of(square));
    EXPECT_TRUE(arcs.empty());

    pts small{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // The amount is the change in full width, so -1.0 takes 0.5 from each side and a unit square
    // has no width left. Vanishing is a success with an empty contour, not a failure.
    ASSERT_TRUE(offset_contour(small, -1.0, arcs));
    EXPECT_TRUE(small.empty());
    EXPECT_TRUE(arcs.empty());

    pts two{{0, 0}, {1, 0}};
    ASSERT_TRUE(offset_contour(two, 0.5, arcs));
    EXPECT_TRUE(two.empty()) << "fewer than three points are not offset";
}

TEST(ContourOffset, SplitKeepsTheLargestAndCollectsTheRest) {
    REQUIRE_POLYCALC_OFFSETS();
    pts shape = three_islands();
    arc_contour arcs;
    // Split pieces go to a shared list that may hold an earlier result, so it is cleared first.
    // Collection is switched on for this one call.
    offset_split_polygons.clear();
    offset_collect_split = true;
    ASSERT_TRUE(offset_contour(shape, -0.4, arcs));
    offset_collect_split = false;
    EXPECT_NEAR(area_of(shape), 1.6 * 1.6, 1e-3);
    ASSERT_EQ(offset_split_polygons.size(), 2u);
    // The two pieces are summed so that their order does not matter: 2.56 + 0.36 = 2.92. The other
    // 1.6 x 1.6 island stays in the working contour.
    const double a = area_of(offset_split_polygons[0]) + area_of(offset_split_polygons[1]);
    EXPECT_NEAR(a, 1.6 * 1.6 + 0.6 * 0.6, 2e-3);
    offset_split_polygons.clear();
}

TEST(ContourOffset, ShrinkAllKeepsTheTagOnEveryIsland) {
    REQUIRE_POLYCALC_OFFSETS();
    const pts shape = three_islands();
    Tbase_shapeEx list;
    list.set_current_tag(7);
    list.add_polygon(shape.data(), static_cast<int32_t>(shape.size()));
    list.set_current_tag(8);
    list.add_circle({10, 10}, 1);
    // Here a positive amount shrinks. The one polygon turns into three entries that all inherit
    // tag 7, and the circle moves from second place to fourth with its tag 8.
    list.shrink_all(0.4);
    ASSERT_EQ(list.size(), 4);
    EXPECT_EQ(list.tags(), (std::vector<int32_t>{7, 7, 7, 8}));
    // The largest island comes first; the order of the other two is left open.
    EXPECT_GE(list.at(0).get_area(), list.at(1).get_area());
    EXPECT_GE(list.at(0).get_area(), list.at(2).get_area());
    EXPECT_EQ(list.at(3).type(), SHAPE_CIRCLE);
}

TEST(ContourOffset, PolygonGrowsAndShrinksAway) {
    REQUIRE_POLYCALC_OFFSETS();
    const geo_point square[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    shape_value s;
    s.set_polygon(square, 4);
    s.grow(0.2);
    EXPECT_EQ(s.type(), SHAPE_POLYGON);
    expect_grown_unit_square(s.get_area());
    // The square is 1.2 wide by now and loses 1.0 on each side, so nothing remains. The shape
    // keeps its polygon type with a count of zero instead of turning into another type.
    s.shrink(2.0);
    EXPECT_EQ(s.type(), SHAPE_POLYGON);
    EXPECT_EQ(s.payload_as<shape_polygon>()->count, 0);

    const arc_vertex disc[] = {{0, 0, 0, 1, 0, 180}, {0, 0, 0, 1, 180, 360}};
    shape_value a;
    a.set_arc_polygon(disc, 2);
    a.shrink(2.0);
    EXPECT_EQ(a.type(), SHAPE_ARC_POLYGON);
    EXPECT_EQ(a.payload_as<shape_arc_polygon>()->count, 0) << "a shrink that removes an arc polygon empties it";
}

TEST(ContourOffset, PolygonCutPathMatchesTheRectangle) {
    REQUIRE_POLYCALC_OFFSETS();
    const double saved = cut_path_spacing.load();
    // The spacing is shared by all path building. It is put back right after the call, before the
    // checks, so a failed check cannot leak 0.4 into later tests.
    cut_path_spacing = 0.4;
    Tbase_shapeEx list;
    list.set_current_tag(1);
    const geo_point square[] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    list.add_polygon(square, 4);
    std::vector<cut_step> steps;
    list.build_cut_path(steps);
    cut_path_spacing = saved;
    // A move opens a contour, so the number of moves is the number of contours filling the square.
    const auto moves = std::count_if(steps.begin(), steps.end(), [](const cut_step& s) { return s.code == CUT_MOVE; });
    EXPECT_EQ(moves, 4);
}

TEST(ContourOffset, ArcPolygonDiscFillsLikeACircle) {
    REQUIRE_POLYCALC_OFFSETS();
    const double saved = cut_path_spacing.load();
    cut_path_spacing = 0.1;
    Tbase_shapeEx list;
    list.set_current_tag(1);
    const arc_vertex disc[] = {{0, 0, 0, 1, 0, 180}, {0, 0, 0, 1, 180, 360}};
    list.add_arc_polygon(disc, 2);
    std::vector<cut_step> steps;
    list.build_cut_path(steps);
    cut_path_spacing = saved;
    // Contours of diameter 1.15, 0.95, ..., 0.15, each closed where it began.
    std::vector<double> widths;
    for (size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].code != CUT_MOVE) continue;
        double x1 = steps[i].x, x2 = steps[i].x;
        size_t j = i + 1;
        for (; j < steps.size() && steps[j].code != CUT_MOVE; ++j) {
            // Centre and radius steps describe an arc and are not positions on the contour, so
            // their x would falsify the width.
            if (steps[j].code == CUT_ARC_CENTRE || steps[j].code == CUT_ARC_RADIUS) continue;
            x1 = std::min(x1, steps[j].x), x2 = std::max(x2, steps[j].x);
        }
        // The inner loop stops at the next move or at the end, which makes j - 1 the last step of
        // this contour.
        EXPECT_NEAR(steps[j - 1].x, steps[i].x, 1e-6);
        widths.push_back(x2 - x1);
    }
    // Neighbouring contours differ by 0.2 because the 0.1 spacing counts on both sides. After 0.15
    // another step would give a negative width, so six contours are expected.
    const double want[] = {1.15, 0.95, 0.75, 0.55, 0.35, 0.15};
    ASSERT_EQ(widths.size(), std::size(want));
    for (size_t i = 0; i < widths.size(); ++i) EXPECT_NEAR(widths[i], want[i], 2e-3) << "contour " << i;
}

// Rounding corners relies on stroke unions, which may be missing even where plain offsets work, so
// it has a probe of its own.
bool polycalc_unions_available() {
    if (bind_polycalc() != 0) return false;
    pts square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    arc_contour arcs;
    return contour_band_offset(square, arcs, 0.2) && (!square.empty() || !arcs.empty());
}

// The working contour as points, arcs flattened.
pts flattened(const pts& points, const arc_contour& arcs) {
    // Points take precedence; the arcs are read only when there are none.
    if (!points.empty()) return points;
    pts out;
    append_flattened_path(arcs.data(), static_cast<int32_t>(arcs.size()), out);
    return out;
}

TEST(ContourOffset, RoundedCornersKeepTheExtent) {
    if (!polycalc_unions_available()) GTEST_SKIP() << "polycalc gives no unions of strokes yet";
    pts square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    arc_contour arcs;
    ASSERT_TRUE(contour_round_corners(square, arcs, 1.0));
    const pts flat = flattened(square, arcs);
    const geo_rect box = get_points_bounds(flat.data(), static_cast<int32_t>(flat.size()));
    EXPECT_NEAR(box.x1, 0.0, 1e-3);
    EXPECT_NEAR(box.y2, 10.0, 1e-3);
    // Each corner of radius 1 loses 1 - pi/4, about 0.215, so some 99.14 of the 100 remains. The
    // tolerance covers the chords that replace the arcs.
    EXPECT_NEAR(area_of(flat), 100.0 - (4.0 - 3.141592653589793), 0.02);  // four quarter-circle corners

    pts strip{{0, 0}, {1, 0}, {1, 10}, {0, 10}};
    ASSERT_TRUE(contour_round_corners(strip, arcs, 1.0));
    EXPECT_TRUE(strip.empty() && arcs.empty()) << "the first inward step removes the strip";

    pts zero{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // A zero radius does not leave the contour alone: the call succeeds and empties it.
    ASSERT_TRUE(contour_round_corners(zero, arcs, 0.0));
    EXPECT_TRUE(zero.empty() && arcs.empty());
}

bool polycalc_polarity_available() {
    if (bind_polycalc() != 0) return false;
    Tbase_shapeEx probe;
    probe.set_current_tag(1);
    probe.add_rect({0, 0}, {2, 2});
    // A negative tag marks a clear shape. The probe needs one, since a list without any is
    // resolved even when polycalc offers nothing; it lies apart from the dark square, which must
    // therefore survive.
    probe.set_current_tag(-1);
    probe.add_rect({5, 5}, {6, 6});
    probe.resolve_polarity();
    return probe.size() > 0;
}

TEST(ResolvePolarity, SquareWithAClearHole) {
    if (!polycalc_polarity_available()) GTEST_SKIP() << "polycalc gives no polarity resolution yet";
    Tbase_shapeEx list;
    list.set_current_tag(1);
    list.add_rect({0, 0}, {4, 4});
    list.set_current_tag(-2);
    list.add_rect({1, 1}, {3, 3});
    list.resolve_polarity();
    ASSERT_GE(list.size(), 1);
    // The remaining area comes back as dark pieces only (a ring may come
    // back cut in two); all of them solid and numbered in order.
    double total = 0.0;
    for (int32_t i = 0; i < list.size(); ++i) {
        // Resolving replaces the original tags with 1, 2, 3 and so on, all positive.
        EXPECT_EQ(list.tags()[i], i + 1);
        total += list.at(i).get_area();
    }
    std::string listed;
    for (int32_t i = 0; i < list.size(); ++i)
        listed += " type " + std::to_string(list.at(i).type()) + " area " + std::to_string(list.at(i).get_area());
    // The dark 4 x 4 square less the clear 2 x 2 one is 16 - 4 = 12, however the ring is divided.
    EXPECT_NEAR(total, 12.0, 1e-3) << listed;
}

// No probe is needed here. Without a clear shape the tags also stay as given, 3 and 9, where a
// full resolution would number them 1 and 2.
TEST(ResolvePolarity, ListWithoutClearShapesOnlyLosesDuplicates) {
    Tbase_shapeEx list;
    list.set_current_tag(3);
    list.add_circle({0, 0}, 1);
    list.add_circle({0, 0}, 1);
    list.set_current_tag(9);
    list.add_rect({0, 0}, {1, 1});
    list.resolve_polarity();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list.tags(), (std::vector<int32_t>{3, 9}));
}

}  // namespace
