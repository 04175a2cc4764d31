/*
 * Tests how shapes, shape lists, cut paths and pad recognition use the results of the installed
 * polygon operations. Most tests create an installed_fake, script its results through fake.ops,
 * call the geometry code and then check both the shape and what the fake recorded. The first test
 * instead needs nothing installed when it starts. Three outcomes are kept apart throughout: a
 * result with contours, a successful result with nothing left, and a failure, which leaves the
 * shape or list as it was.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "fake_polygon_operations.h"
#include "geometry/cut_paths.h"
#include "geometry/hull.h"
#include "geometry/list_progress.h"
#include "geometry/pad_recognition.h"
#include "geometry/polygon_operations.h"
#include "geometry/shape_list.h"
#include "geometry/shape_measures.h"

using namespace dova::boardcore;
using dova::boardcore::test::installed_fake;

// The kernel's own handling of what its polygon operations give back: the
// choice of the largest contour, split pieces, copies, polarity tags and the
// turned copies of pad recognition, against a scripted stand-in
// (fake_polygon_operations.h).

namespace {

using pts = std::vector<geo_point>;

// Offset distances are totals across the shape, not per side: growing this square by 0.2 gives
// side 1.2 and area 1.44.
const pts unit_square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
const arc_contour disc4{{0, 5, 5, 4, 0, 180}, {0, 5, 5, 4, 180, 360}};  // area 4 pi

double area_of(const pts& p) { return polygon_area(static_cast<int32_t>(p.size()), p.data()); }

TEST(PolygonOperations, NothingInstalledMeansNothingRuns) {
    // The expectations below hold only without operations, so stop here if some are still
    // installed.
    ASSERT_EQ(installed_polygon_operations(), nullptr);
    EXPECT_FALSE(offset_contour({unit_square, {}}, 0.2));
    // The square shares its whole area of 1 with itself, so 0 here stands for no answer and not
    // for a measured overlap.
    EXPECT_EQ(polygons_common_area(unit_square, unit_square), 0.0);

    // Shapes that need an operation stay as they are.
    shape_value s;
    s.set_polygon(unit_square.data(), 4);
    s.grow(0.2);
    EXPECT_TRUE(s.shrink(0.2).empty());
    EXPECT_NEAR(s.get_area(), 1.0, 1e-12);
    Tbase_shapeEx list;
    list.set_current_tag(1);
    list.add_rect({0, 0}, {4, 4});
    list.set_current_tag(-2);
    list.add_rect({1, 1}, {3, 3});
    // Without operations the negative shape cannot be cut out, so both rectangles and their tags
    // must survive unchanged.
    list.resolve_polarity();
    EXPECT_EQ(list.size(), 2);
    EXPECT_EQ(list.tags(), (std::vector<int32_t>{1, -2}));
}

TEST(PolygonOperations, LargestOuterContourWinsInEitherForm) {
    installed_fake fake;
    // The scripted contours follow the fake's own grown square. In order the areas are 1.44, about
    // 12.57 and 0.02, so the largest is neither first nor last.
    fake.ops.offset_extra = {{{}, disc4}, {{{3, 0}, {3.2, 0}, {3.2, 0.2}}, {}}};
    const auto r = offset_contour({unit_square, {}}, 0.2);
    ASSERT_TRUE(r);
    // The distance is handed to the operation unchanged, not halved on the way.
    EXPECT_EQ(fake.ops.offset_distances, std::vector<double>{0.2});
    EXPECT_TRUE(r->largest.points.empty());
    EXPECT_EQ(r->largest.arcs.size(), 2u) << "the disc is larger than the grown square";
    ASSERT_EQ(r->split.size(), 2u) << "the others in the order computed";
    EXPECT_NEAR(area_of(r->split[0].points), 1.44, 1e-12);
    EXPECT_EQ(r->split[1].points.size(), 3u);

    // A working contour too small to offset never reaches the operations.
    const auto none = offset_contour({{{0, 0}, {1, 1}}, {}}, 0.5);
    // Two points enclose nothing, so the call succeeds with an empty contour. That differs from
    // the missing value returned when the operation fails, and callers rely on the difference.
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->largest.empty());
    // Still the one input from the first call.
    EXPECT_EQ(fake.ops.offset_inputs.size(), 1u);

    fake.ops.offsets_fail = true;
    EXPECT_FALSE(offset_contour({unit_square, {}}, 0.2));
}

TEST(PolygonOperations, GrowAndShrinkOfFilledShapes) {
    installed_fake fake;
    shape_value s;
    s.set_polygon(unit_square.data(), 4);
    s.grow(0.2);
    ASSERT_EQ(s.type(), SHAPE_POLYGON);
    EXPECT_NEAR(s.get_area(), 1.44, 1e-12);

    // The disc, at about 12.57, beats the square, which by now would have side 1.4 and area 1.96.
    // The shape therefore changes type as well as size.
    fake.ops.offset_extra = {{{}, disc4}};
    s.grow(0.2);
    EXPECT_EQ(s.type(), SHAPE_ARC_POLYGON) << "a larger arc contour replaces the polygon";
    fake.ops.offset_extra.clear();

    s.grow(0.5);  // the stand-in's offset yields nothing for paths
    EXPECT_EQ(s.payload_as<shape_arc_polygon>()->count, 2) << "a failed outward offset keeps the shape";
    // The same empty result that grow ignored is meaningful for a shrink: the shape is used up. It
    // keeps its type with a count of 0 and does not become SHAPE_NONE.
    EXPECT_TRUE(s.shrink(1.0).empty());
    ASSERT_EQ(s.type(), SHAPE_ARC_POLYGON);
    EXPECT_EQ(s.payload_as<shape_arc_polygon>()->count, 0) << "a shrink that removes an arc polygon empties it";

    shape_value p;
    p.set_polygon(unit_square.data(), 4);
    // Taking 1.0 off a side of 1 leaves no area, so the polygon is emptied.
    EXPECT_TRUE(p.shrink(1.0).empty());
    ASSERT_EQ(p.type(), SHAPE_POLYGON);
    EXPECT_EQ(p.payload_as<shape_polygon>()->count, 0);

    shape_value kept;
    kept.set_polygon(unit_square.data(), 4);
    // A failure must not be mistaken for an empty result, or the shape would be lost.
    fake.ops.offsets_fail = true;
    EXPECT_TRUE(kept.shrink(0.2).empty());
    EXPECT_NEAR(kept.get_area(), 1.0, 1e-12) << "a failed offset changes nothing";
}

TEST(PolygonOperations, ShrinkReturnsTheSplitPiecesAndShrinkAllPutsThemBehindTheirShape) {
    installed_fake fake;
    const pts piece{{3, 0}, {3.2, 0}, {3.2, 0.2}};
    fake.ops.offset_extra = {{piece, {}}, {{}, disc4}};  // the disc is larger than the shrunk box
    const pts big{{0, 0}, {2, 0}, {2, 2}, {0, 2}};

    shape_value s;
    s.set_polygon(big.data(), 4);
    // The largest contour replaces the shape, and the rest come back to the caller in the order
    // computed: first the box with side 2 - 0.2 = 1.8, then the triangle.
    const std::vector<shape_value> pieces = s.shrink(0.2);
    EXPECT_EQ(s.type(), SHAPE_ARC_POLYGON);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_NEAR(pieces[0].get_area(), 1.8 * 1.8, 1e-12);
    EXPECT_EQ(pieces[1].payload_as<shape_polygon>()->count, 3);

    Tbase_shapeEx list;
    list.set_current_tag(-4);
    list.add_polygon(big.data(), 4);
    list.set_current_tag(5);
    list.add_rect({0, 0}, {1, 1});
    // One polygon becomes three shapes. The split pieces go in directly behind their source and
    // take its tag, -4, so the rectangle moves from index 1 to 3 with its tag 5. Shapes and tags
    // have to be inserted in step for this to hold.
    list.shrink_all(0.2);
    ASSERT_EQ(list.size(), 4);
    EXPECT_EQ(list.tags(), (std::vector<int32_t>{-4, -4, -4, 5}));
    EXPECT_EQ(list.at(0).type(), SHAPE_ARC_POLYGON);
    ASSERT_EQ(list.at(1).type(), SHAPE_POLYGON);
    EXPECT_EQ(list.at(1).payload_as<shape_polygon>()->count, 4);
    ASSERT_EQ(list.at(2).type(), SHAPE_POLYGON);
    EXPECT_EQ(list.at(2).payload_as<shape_polygon>()->count, 3);
    EXPECT_EQ(list.at(3).type(), SHAPE_RECT);
}

TEST(PolygonOperations, GrownCopiesTakeEveryOuterContour) {
    installed_fake fake;
    fake.ops.offset_extra = {{{}, disc4}};
    Tbase_shapeEx copies;
    copies.set_current_tag(-6);
    shape_value s;
    s.set_polygon(unit_square.data(), 4);
    // Unlike grow, this picks no largest contour: each one is added to the target list, in the
    // order computed and under that list's current tag.
    s.add_grown_to(0.2, copies);
    ASSERT_EQ(copies.size(), 2);
    EXPECT_EQ(copies.at(0).type(), SHAPE_POLYGON);
    EXPECT_EQ(copies.at(1).type(), SHAPE_ARC_POLYGON);
    EXPECT_EQ(copies.tags(), (std::vector<int32_t>{-6, -6}));

    fake.ops.offset_extra.clear();
    // A negative distance shrinks: 1 - 1.0 leaves nothing to copy.
    s.add_grown_to(-1.0, copies);
    EXPECT_EQ(copies.size(), 2) << "nothing when the area vanishes";
}

TEST(PolygonOperations, CutPathOfAPolygonShrinksThroughTheOffset) {
    installed_fake fake;
    // The spacing is shared by the whole program. It is put back right after the path is built and
    // before the first ASSERT, because a failing ASSERT returns from the test and would leave 0.4
    // behind for later tests.
    const double saved = cut_path_spacing.load();
    cut_path_spacing = 0.4;
    Tbase_shapeEx list;
    list.set_current_tag(1);
    const pts square{{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    list.add_polygon(square.data(), 4);
    std::vector<cut_step> steps;
    list.build_cut_path(steps);
    cut_path_spacing = saved;
    std::vector<double> sides;
    // A move starts each outline, so the x distance to the next step is the length of its first
    // side. The bound i + 1 keeps steps[i + 1] in range and copes with an empty path.
    for (size_t i = 0; i + 1 < steps.size(); ++i)
        if (steps[i].code == CUT_MOVE) sides.push_back(steps[i + 1].x - steps[i].x);
    ASSERT_EQ(sides.size(), 4u);
    // Each round is 0.8 smaller, the spacing of 0.4 on both sides. After 0.2 another round would
    // have a negative side, so there are four.
    const double want[] = {2.6, 1.8, 1.0, 0.2};
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(sides[i], want[i], 1e-9);
}

TEST(PolygonOperations, PolarityResolutionRenumbersTheResult) {
    installed_fake fake;
    Tbase_shapeEx list;
    list.set_current_tag(7);
    list.add_rect({0, 0}, {4, 4});
    list.add_rect({0, 0}, {4, 4});  // duplicate: dropped first
    list.set_current_tag(-2);
    list.add_rect({1, 1}, {3, 3});
    list.set_current_tag(9);
    list.add_circle({8, 8}, 1);
    list.resolve_polarity();
    // Three tags for four shapes show that the duplicate was gone before the operation ran, while
    // the original order and signs were kept.
    EXPECT_EQ(fake.ops.resolved_tags, (std::vector<int32_t>{7, -2, 9}));
    ASSERT_EQ(list.size(), 2);
    // The old tags 7 and 9 do not survive: the resolved shapes are numbered from 1.
    EXPECT_EQ(list.tags(), (std::vector<int32_t>{1, 2}));

    Tbase_shapeEx refused;
    refused.set_current_tag(1);
    refused.add_rect({0, 0}, {4, 4});
    refused.set_current_tag(-1);
    refused.add_rect({1, 1}, {3, 3});
    fake.ops.lists_fail = true;
    refused.resolve_polarity();
    EXPECT_EQ(refused.tags(), (std::vector<int32_t>{1, -1})) << "left as it was, not emptied";
}

TEST(PolygonOperations, WidePathBecomesTheUnionOnlyWhenItIsOneOutline) {
    installed_fake fake;
    const geo_point path[] = {{0, 0}, {2, 0}, {2, 2}};
    // Builds a fresh path for each call, since to_region may replace the shape it works on.
    const auto converted = [&](bool rect_pen) {
        shape_value s;
        s.set_polyline(path, 3, 0.2, rect_pen ? 1 : 0, 0.2);
        s.to_region();
        return s;
    };
    // The number beside each contour is its polarity: 1 for an outline, -1 for a hole.
    fake.ops.union_result = {{{{{0, 0}, {1, 0}, {1, 1}}, {}}, 1}};
    EXPECT_EQ(converted(true).type(), SHAPE_POLYGON);

    fake.ops.union_result.push_back({{{{0.2, 0.2}, {0.8, 0.2}, {0.8, 0.8}}, {}}, -1});
    EXPECT_EQ(converted(true).type(), SHAPE_POLYLINE) << "a union with a hole stays a path";
    // A single contour is not enough for the conversion; its polarity has to be positive too.
    fake.ops.union_result = {{{{}, disc4}, -1}};
    EXPECT_EQ(converted(true).type(), SHAPE_POLYLINE) << "a union that is only a hole stays a path";
    fake.ops.lists_fail = true;
    EXPECT_EQ(converted(true).type(), SHAPE_POLYLINE);
}

TEST(PolygonOperations, PadRecognitionComparesCopiesTurnedAboutTheRectangleCentre) {
    installed_fake fake;
    // An L in a 3 x 2 box neither fills its rectangle nor is square, so the
    // turned copies decide.
    const pts l_shape{{10, 20}, {13, 20}, {13, 21}, {11, 21}, {11, 22}, {10, 22}};
    // The L is a 3 by 1 bar plus a 1 by 1 block. Reporting the full 4 as common area tells the
    // code that the turned copy coincides.
    const double area = 4.0;
    fake.ops.common = [&](std::span<const geo_point>, std::span<const geo_point>) { return area; };
    pad_params p = polygon_classify_pad(l_shape);
    EXPECT_EQ(p.rectangular + p.square, 2) << "coincides with its quarter turn";
    // Two inputs are one call: the quarter turn already matched, so no other turn was compared.
    ASSERT_EQ(fake.ops.common_inputs.size(), 2u);
    // Both copies are about the rectangle's centre, the second turned by 90.
    const pts& moved = fake.ops.common_inputs[0];
    const pts& turned = fake.ops.common_inputs[1];
    ASSERT_EQ(moved.size(), 6u);
    ASSERT_EQ(turned.size(), 6u);
    EXPECT_NEAR(moved[0].x, 10 - p.centre.x, 1e-12);
    EXPECT_NEAR(moved[0].y, 20 - p.centre.y, 1e-12);
    // A quarter turn takes (x, y) to (-y, x).
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_NEAR(turned[i].x, -moved[i].y, 1e-9);
        EXPECT_NEAR(turned[i].y, moved[i].x, 1e-9);
    }

    // Sharing half the area with the quarter turn and all of it with the
    // half turn: a regular pad, not square.
    fake.ops.common_inputs.clear();
    int calls = 0;
    // The first comparison shares 2 of 4, so the quarter turn fails, and the second shares all 4.
    // The order matters: quarter turn first, half turn after it.
    fake.ops.common = [&](std::span<const geo_point>, std::span<const geo_point>) {
        return ++calls == 1 ? 2.0 : area;
    };
    p = polygon_classify_pad(l_shape);
    EXPECT_EQ(p.rectangular, 1);
    EXPECT_EQ(p.square, 0);
    EXPECT_EQ(calls, 2);

    fake.ops.common = nullptr;
    p = polygon_classify_pad(l_shape);
    EXPECT_EQ(p.rectangular + p.square, 0) << "no common area: no turned copy coincides";
    // The area comes from the outline itself and does not depend on the operations.
    EXPECT_NEAR(p.area, area, 1e-12);
}

}  // namespace
