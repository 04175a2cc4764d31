/*
 * Runs contours through polycalc at three levels: offset_contour on bare points, grow, shrink and
 * cut paths on shapes and shape lists, and the resolving of dark and clear shapes. Offsets are
 * total amounts, half of them on each side, and the expected areas follow from that. The fixtures
 * bind polycalc before each test. Spacing and join type are settings outside the shapes, so the
 * tests that change them set them back afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "arc_paths.h"
#include "geometry/arc_flatten.h"
#include "geometry/cut_paths.h"
#include "geometry/hull.h"
#include "geometry/plane.h"
#include "geometry/polygon_operations.h"
#include "geometry/shape_list.h"
#include "output/contour_offset.h"
#include "output/polycalc_operations.h"

using namespace dova::boardcore;

// The kernel's offsets and polarity resolution, and the band offsets of the
// outputs, computed by the built polycalc.

namespace {

using pts = std::vector<geo_point>;

double area_of(const pts& p) { return polygon_area(static_cast<int32_t>(p.size()), p.data()); }

// A unit square grown by 0.2: edges 0.1 out, corners mitred (1.44) or
// rounded (1 + 0.4 + 0.01 pi) by the join type in force.
void expect_grown_unit_square(double area) {
    // Fully rounded corners come to 1.4314 and mitred ones to 1.44, so the two bounds accept both.
    EXPECT_GT(area, 1.43);
    EXPECT_LT(area, 1.4401);
}

// Every test runs with polycalc bound and its operations installed; polycalc
// is part of the tree, so a failed binding fails the test.
class PolycalcOperations : public ::testing::Test {
protected:
    // ASSERT in SetUp stops the test before its body, so a failed binding shows up as such and not
    // as wrong areas.
    void SetUp() override { ASSERT_EQ(bind_polycalc_operations(), 0); }
};
class ContourOffset : public PolycalcOperations {};
class ResolvePolarity : public PolycalcOperations {};

// Two 2 x 2 squares and a 1 x 1 square joined by 0.2 wide bridges: an
// inward offset of 0.4 (0.2 per side) cuts the bridges.
pts three_islands() {
    return {{0, 0},   {2, 0},   {2, 0.9}, {3, 0.9}, {3, 0},   {5, 0},   {5, 0.9}, {6, 0.9}, {6, 0.5},
            {7, 0.5}, {7, 1.5}, {6, 1.5}, {6, 1.1}, {5, 1.1}, {5, 2},   {3, 2},   {3, 1.1}, {2, 1.1},
            {2, 2},   {0, 2}};
}

TEST_F(ContourOffset, SquareGrowsAndVanishes) {
    const pts square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // A contour is a list of points and a list of arcs; a plain polygon leaves the arcs empty.
    auto grown = offset_contour({square, {}}, 0.2);
    ASSERT_TRUE(grown);
    expect_grown_unit_square(area_of(grown->largest.points));
    EXPECT_TRUE(grown->largest.arcs.empty());
    EXPECT_TRUE(grown->split.empty());

    // Taking 0.5 from each side makes opposite edges meet and nothing remains. The result is still
    // set, with an empty contour, so a caller can tell a contour that vanished from an offset that
    // failed.
    const auto gone = offset_contour({square, {}}, -1.0);
    ASSERT_TRUE(gone);
    EXPECT_TRUE(gone->largest.empty());
    EXPECT_TRUE(gone->split.empty());

    const auto two = offset_contour({{{0, 0}, {1, 0}}, {}}, 0.5);
    ASSERT_TRUE(two);
    EXPECT_TRUE(two->largest.empty()) << "fewer than three points are not offset";
}

TEST_F(ContourOffset, SplitKeepsTheLargestAndReturnsTheRest) {
    const auto shrunk = offset_contour({three_islands(), {}}, -0.4);
    ASSERT_TRUE(shrunk);
    // The squares lose 0.4 in width and height: 2 becomes 1.6 and 1 becomes 0.6.
    EXPECT_NEAR(area_of(shrunk->largest.points), 1.6 * 1.6, 1e-3);
    ASSERT_EQ(shrunk->split.size(), 2u);
    // The two large squares are equal, so either may be the largest one. The split list then holds
    // the other and the small one; adding their areas keeps the check independent of their order.
    const double a = area_of(shrunk->split[0].points) + area_of(shrunk->split[1].points);
    EXPECT_NEAR(a, 1.6 * 1.6 + 0.6 * 0.6, 2e-3);
}

TEST_F(ContourOffset, ShrinkAllKeepsTheTagOnEveryIsland) {
    const pts shape = three_islands();
    Tbase_shapeEx list;
    list.set_current_tag(7);
    list.add_polygon(shape.data(), static_cast<int32_t>(shape.size()));
    list.set_current_tag(8);
    list.add_circle({10, 10}, 1);
    // The polygon falls into three shapes, which take its place in the list before the circle.
    // Tags and shapes are parallel lists, so tag 7 has to be repeated for each piece or the circle
    // would lose its tag 8.
    list.shrink_all(0.4);
    ASSERT_EQ(list.size(), 4);
    EXPECT_EQ(list.tags(), (std::vector<int32_t>{7, 7, 7, 8}));
    // The largest piece comes first; the order of the other two is left open.
    EXPECT_GE(list.at(0).get_area(), list.at(1).get_area());
    EXPECT_GE(list.at(0).get_area(), list.at(2).get_area());
    EXPECT_EQ(list.at(3).type(), SHAPE_CIRCLE);
}

TEST_F(ContourOffset, PolygonGrowsAndShrinksAway) {
    const geo_point square[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    shape_value s;
    s.set_polygon(square, 4);
    s.grow(0.2);
    EXPECT_EQ(s.type(), SHAPE_POLYGON);
    expect_grown_unit_square(s.get_area());
    // The square is 1.2 wide by now, and 1 from each side removes it. The shape stays a polygon
    // with no points, so code that reads the payload after a shrink has to allow for a count of 0.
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

TEST_F(ContourOffset, PolygonCutPathMatchesTheRectangle) {
    // The spacing is shared by everything that builds cut paths. It is put back right after the
    // build and before the first check, so a failed check cannot leave it changed for later tests.
    const double saved = cut_path_spacing.load();
    cut_path_spacing = 0.4;
    Tbase_shapeEx list;
    list.set_current_tag(1);
    const geo_point square[] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    list.add_polygon(square, 4);
    std::vector<cut_step> steps;
    list.build_cut_path(steps);
    cut_path_spacing = saved;
    const auto moves = std::count_if(steps.begin(), steps.end(), [](const cut_step& s) { return s.code == CUT_MOVE; });
    // Each contour begins with one move. The pattern of the disc test below, applied to this
    // square, gives widths of 2.6, 1.8, 1.0 and 0.2, which makes four.
    EXPECT_EQ(moves, 4);
}

TEST_F(ContourOffset, ArcPolygonDiscFillsLikeACircle) {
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
    // A contour runs from one move to the step before the next. Its width is taken from the end
    // points of its steps, which is enough here because the half arcs meet at 0 and 180 degrees,
    // the rightmost and leftmost points.
    for (size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].code != CUT_MOVE) continue;
        double x1 = steps[i].x, x2 = steps[i].x;
        size_t j = i + 1;
        for (; j < steps.size() && steps[j].code != CUT_MOVE; ++j) {
            // Centre and radius steps hold no point of the outline, so their x must not enter the
            // width.
            if (steps[j].code == CUT_ARC_CENTRE || steps[j].code == CUT_ARC_RADIUS) continue;
            x1 = std::min(x1, steps[j].x), x2 = std::max(x2, steps[j].x);
        }
        // j has stopped at the next move or at the end of the list, so j - 1 is the last step of
        // this contour.
        EXPECT_NEAR(steps[j - 1].x, steps[i].x, 1e-6);
        widths.push_back(x2 - x1);
    }
    // The first contour is one and a half spacings wider than the disc, 1 + 0.15, and each
    // following one is two spacings narrower.
    const double want[] = {1.15, 0.95, 0.75, 0.55, 0.35, 0.15};
    ASSERT_EQ(widths.size(), std::size(want));
    for (size_t i = 0; i < widths.size(); ++i) EXPECT_NEAR(widths[i], want[i], 2e-3) << "contour " << i;
}

// Round pads and rounded rectangles grown or shrunk through polycalc come
// back with their arcs, not as dense vertices, and with the exact area.
TEST_F(ContourOffset, ArcPolygonsKeepTheirArcs) {
    constexpr double pi = 3.141592653589793;
    // A delta of 0.1 moves the outline by 0.05: the pad's radius goes from 0.5 to 0.55, and the
    // rectangle's sides grow by 0.1 while its corner radius goes from 0.2 to 0.25.
    const struct row {
        std::string name;
        std::vector<arc_vertex> path;
        double delta;  // grow when positive, shrink by its size when negative
        double exact;
    } rows[] = {
        {"pad grown", dova::test::circle_path({1, 2}, 1.0), 0.1, pi * 0.55 * 0.55},
        {"pad shrunk", dova::test::circle_path({1, 2}, 1.0), -0.1, pi * 0.45 * 0.45},
        {"rounded rectangle grown", dova::test::rounded_rect_path({0, 0}, 2.4, 1.4, 0.2), 0.1,
         dova::test::rounded_rect_area(2.5, 1.5, 0.25)},
        {"rounded rectangle shrunk", dova::test::rounded_rect_path({0, 0}, 2.4, 1.4, 0.2), -0.1,
         dova::test::rounded_rect_area(2.3, 1.3, 0.15)},
    };
    // The join type decides how sharp corners are filled. These outlines have none, so both values
    // must give the same result.
    for (const int32_t join : {0, 1}) {
        set_polygon_offset_join_type(join);
        for (const row& r : rows) {
            SCOPED_TRACE(r.name + ", join " + std::to_string(join));
            shape_value s;
            s.set_arc_polygon(r.path.data(), static_cast<int32_t>(r.path.size()));
            if (r.delta > 0)
                s.grow(r.delta);
            else
                s.shrink(-r.delta);
            ASSERT_EQ(s.type(), SHAPE_ARC_POLYGON);
            const auto* p = s.payload_as<shape_arc_polygon>();
            const std::span<const arc_vertex> out(p->vertices, static_cast<size_t>(p->count));
            // An equal number of arcs shows that none was flattened or split, and only true arcs
            // meet the area within 1e-6.
            EXPECT_EQ(dova::test::arc_count(out), dova::test::arc_count(r.path));
            EXPECT_NEAR(dova::test::exact_path_area(out), r.exact, 1e-6);
        }
    }
    // Leaves the join type at 0 for the tests that follow in the same process.
    set_polygon_offset_join_type(0);
}

// The working contour as points, arcs flattened.
pts flattened(const pts& points, const arc_contour& arcs) {
    // The result is held either as points or as arcs; the arcs are looked at when there are no
    // points.
    if (!points.empty()) return points;
    pts out;
    append_flattened_path(arcs.data(), static_cast<int32_t>(arcs.size()), out);
    return out;
}

TEST_F(ContourOffset, RoundedCornersKeepTheExtent) {
    pts square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    arc_contour arcs;
    // Both arguments are rewritten in place, so the rounded contour may come back in either of
    // them.
    ASSERT_TRUE(contour_round_corners(square, arcs, 1.0));
    const pts flat = flattened(square, arcs);
    const geo_rect box = get_points_bounds(flat.data(), static_cast<int32_t>(flat.size()));
    EXPECT_NEAR(box.x1, 0.0, 1e-3);
    EXPECT_NEAR(box.y2, 10.0, 1e-3);
    // Each corner of radius 1 loses a square of side 1 and keeps a quarter disc, 0.858 over the
    // four. The tolerance covers the flattened arcs.
    EXPECT_NEAR(area_of(flat), 100.0 - (4.0 - 3.141592653589793), 0.02);  // four quarter-circle corners

    pts strip{{0, 0}, {1, 0}, {1, 10}, {0, 10}};
    // arcs is passed on from the call before and may still hold its result, so this also checks
    // that old arcs are cleared when nothing is left.
    ASSERT_TRUE(contour_round_corners(strip, arcs, 1.0));
    EXPECT_TRUE(strip.empty() && arcs.empty()) << "the first inward step removes the strip";

    pts zero{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // A radius of 0 empties the contour as well; it does not hand it back unrounded.
    ASSERT_TRUE(contour_round_corners(zero, arcs, 0.0));
    EXPECT_TRUE(zero.empty() && arcs.empty());
}

TEST_F(ResolvePolarity, SquareWithAClearHole) {
    Tbase_shapeEx list;
    list.set_current_tag(1);
    list.add_rect({0, 0}, {4, 4});
    // A negative tag makes the shape clear: it is taken away from the dark ones before it, so 16 -
    // 4 = 12 remains.
    list.set_current_tag(-2);
    list.add_rect({1, 1}, {3, 3});
    list.resolve_polarity();
    ASSERT_GE(list.size(), 1);
    // The remaining area comes back as dark pieces only (a ring may come
    // back cut in two); all of them solid and numbered in order.
    double total = 0.0;
    for (int32_t i = 0; i < list.size(); ++i) {
        // The resolved pieces get new tags from 1 upwards, and the tags they had before are gone.
        EXPECT_EQ(list.tags()[i], i + 1);
        total += list.at(i).get_area();
    }
    std::string listed;
    for (int32_t i = 0; i < list.size(); ++i)
        listed += " type " + std::to_string(list.at(i).type()) + " area " + std::to_string(list.at(i).get_area());
    EXPECT_NEAR(total, 12.0, 1e-3) << listed;
}

TEST_F(ResolvePolarity, ListWithoutClearShapesOnlyLosesDuplicates) {
    Tbase_shapeEx list;
    list.set_current_tag(3);
    list.add_circle({0, 0}, 1);
    list.add_circle({0, 0}, 1);
    list.set_current_tag(9);
    list.add_rect({0, 0}, {1, 1});
    list.resolve_polarity();
    // Without a clear shape nothing is merged: the rectangle overlaps the circle and both stay.
    // The tags are kept too, where the test above has them renumbered.
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list.tags(), (std::vector<int32_t>{3, 9}));
}

}  // namespace
