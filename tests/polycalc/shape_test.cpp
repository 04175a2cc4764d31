/*
 * Tests single shapes and pairs of them: turning arcs into points, contact, relation, containment,
 * copying, scaling and area. Shapes are built by the make functions and passed straight to the
 * function under test, so each check stands alone. Points from arcs are compared to the bit, most
 * measures within a small tolerance. Tables of named rows cover the pairs of kinds, because the
 * outcome at exact contact depends on the kinds involved.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "list/arc_flatten.h"
#include "list/calc_shape.h"
#include "list/primitives.h"
#include "test_shapes.h"

namespace polycalc {
namespace {

using test::square;

TEST(arc_flatten, step_angle_by_radius) {
    const struct {
        // Larger radii take smaller steps, which keeps the chords close to the curve. The results
        // are compared exactly, as each is one of a fixed set of steps.
        double radius, step;
    } rows[] = {{0.01, 5}, {0.05, 2}, {0.5, 1}, {1.0, 0.5}, {3.0, 0.2}, {20.0, 0.1}};
    for (const auto& r : rows) EXPECT_EQ(arc_step_angle(r.radius), r.step) << r.radius;
}

TEST(arc_flatten, point_counts_and_positions) {
    std::vector<geo_point> pts;
    // Diameter 0.02 is radius 0.01, which steps by 5 degrees: 90 / 5 = 18 steps and 19 points with
    // both ends.
    EXPECT_EQ(arc_vertex_flatten({0, 0, 0, 0.02, 0, 90}, pts), 19);
    for (int k = 0; k < 19; ++k) {
        const double a = std::min(k * 5.0, 90.0) * 3.141592653589793 / 180;
        EXPECT_NEAR(pts[k].x, 0.01 * std::cos(a), 1e-12);
        EXPECT_NEAR(pts[k].y, 0.01 * std::sin(a), 1e-12);
    }
    pts.clear();
    EXPECT_EQ(arc_vertex_flatten({0, 0, 0, 1, 0, 90}, pts), 91);
    pts.clear();
    // The sweep of 0.05 degrees is shorter than one step, yet start and end are both kept.
    EXPECT_EQ(arc_vertex_flatten({0, 0, 0, 1, 10, 10.05}, pts), 2);
    pts.clear();
    EXPECT_EQ(arc_vertex_flatten({0, 0, 0, 1, 90, 0}, pts), 91);  // clockwise sweep
    pts.clear();
    // A runaway sweep stops at the cap instead of looping.
    EXPECT_EQ(arc_vertex_flatten({0, 0, 0, 40, 0, 1e12}, pts), arc_max_steps + 2);
    // The quarter arc counts 91 points and the vertex without a diameter counts one.
    EXPECT_EQ(arc_path_point_estimate(std::vector<arc_vertex>{{0, 0, 0, 1, 0, 90}, {0, 5, 5, 0, 0, 0}}), 92);
}

TEST(arc_flatten, angled_flatteners_record_angles) {
    std::vector<angled_point> pts;
    // Points fall on whole multiples of 45, not at 45 degrees from the start, and both ends are
    // added.
    EXPECT_EQ(arc_vertex_flatten_45deg({0, 0, 0, 2, 10, 100}, pts), 4);  // 10, 45, 90, 100
    EXPECT_EQ(pts[1].angle, 45);
    EXPECT_EQ(pts.back().angle, 100);
    pts.clear();
    EXPECT_EQ(arc_vertex_flatten_5deg({0, 0, 0, 0, 0, 90}, pts), 1);  // no diameter: the centre
    EXPECT_EQ(pts[0].angle, 0);
}

// Whole degrees come from a table of cosines and sines, the rest from the
// library: a point must be the same to the bit either way, at the table's
// ends, for -0 (whose sine is -0) and between whole degrees.
TEST(arc_flatten, points_are_the_librarys_cosine_and_sine_to_the_bit) {
    // Must be the same double the flattener uses, or the last bits would differ.
    constexpr double deg_to_rad = 0.017453292519943295;
    const arc_vertex rows[] = {
        {0, 0.5, -0.0, 0.3, -0.0, 90},    // 1 degree steps from -0, centre y -0
        {0, 1, 2, 1, 1075.5, 1085},       // across the table's upper end
        {0, -1, 2, 1, -1075.5, -1085},    // and its lower end, clockwise
        {0, 0, 0, 2, 0.25, 10},           // half degrees
        {0, 3, -2, 0.02, 0, 360},         // a round's 5 degree steps
        {0, 1, 1, 0.01, 37.3, 217.3},     // a line cap's turned start
    };
    for (const arc_vertex& v : rows) {
        std::vector<angled_point> angled;
        std::vector<geo_point> plain;
        // Both flatteners are run on the same arc; equal counts are asserted because one index
        // walks both results.
        arc_vertex_flatten_angled(v, angled);
        arc_vertex_flatten(v, plain);
        ASSERT_EQ(angled.size(), plain.size()) << v.start_angle;
        const double r = v.diameter / 2;
        for (size_t k = 0; k < angled.size(); ++k) {
            const double a = angled[k].angle * deg_to_rad;
            // The expected point is formed as centre plus radius times cosine or sine. Another
            // order of operations could round differently and fail the bit comparison.
            const double x = v.x + r * std::cos(a), y = v.y + r * std::sin(a);
            // Bits are compared because 0.0 == -0.0 holds for doubles and would hide a lost sign.
            EXPECT_EQ(std::bit_cast<uint64_t>(angled[k].x), std::bit_cast<uint64_t>(x)) << angled[k].angle;
            EXPECT_EQ(std::bit_cast<uint64_t>(angled[k].y), std::bit_cast<uint64_t>(y)) << angled[k].angle;
            EXPECT_EQ(std::bit_cast<uint64_t>(plain[k].x), std::bit_cast<uint64_t>(x)) << angled[k].angle;
            EXPECT_EQ(std::bit_cast<uint64_t>(plain[k].y), std::bit_cast<uint64_t>(y)) << angled[k].angle;
        }
    }
}

TEST(shape_relation, rounds_and_touching) {
    const auto small = make_round({0, 0}, 1), big = make_round({0, 0}, 2), twin = make_round({0, 0}, 1);
    const auto apart = make_round({5, 0}, 1), overlap = make_round({0.8, 0}, 1);
    // The codes are 0 for apart, 1 for contact or partial overlap, 2 for the first inside the
    // second and 3 for the second inside the first.
    EXPECT_EQ(calc_shapes_relation(*small, *big), 2);
    EXPECT_EQ(calc_shapes_relation(*big, *small), 3);
    // Equal shapes lie inside each other, and the answer is then 2, so code that looks for 3 will
    // not see them.
    EXPECT_EQ(calc_shapes_relation(*small, *twin), 2);
    EXPECT_EQ(calc_shapes_relation(*small, *apart), 0);
    EXPECT_EQ(calc_shapes_relation(*small, *overlap), 1);
    const auto pad = make_rect(-0.2, -0.2, 0.2, 0.2), outline = make_polygon(square(-1, -1, 2));
    EXPECT_EQ(calc_shapes_relation(*pad, *outline), 2);
    EXPECT_EQ(calc_shapes_relation(*outline, *small), 3);
}

TEST(shape_touch, matrix) {
    struct row {
        const char* name;
        shape_ptr a, b;
        bool touch;
    };
    // Exact contact depends on the kinds. Rounds one diameter apart touch, but a round whose edge
    // just meets a band does not, nor do zero-width strokes. The rectangle corner rows show
    // distance at work: centre (1.3, 1.4) is 0.5 from the corner (1, 1), equal to the radius,
    // while (1.4, 1.4) is about 0.57 away and misses, though the two boxes overlap.
    row rows[] = {
        {"squares sharing an edge", make_polygon(square(0, 0, 1)), make_polygon(square(1, 0, 1)), true},
        {"squares meeting at a corner", make_polygon(square(0, 0, 1)), make_polygon(square(1, 1, 1)), true},
        {"squares apart", make_polygon(square(0, 0, 1)), make_polygon(square(1.01, 0.3, 1)), false},
        {"crossing bars, no vertex inside",
         make_polygon(std::vector<geo_point>{{-2, -0.1}, {2, -0.1}, {2, 0.1}, {-2, 0.1}}),
         make_polygon(std::vector<geo_point>{{-0.1, -2}, {0.1, -2}, {0.1, 2}, {-0.1, 2}}), true},
        {"T of zero-width strokes", make_line({0, 0}, {2, 0}, 0), make_line({1, 0}, {1, 1}, 0), false},
        {"rounds meeting exactly", make_round({0, 0}, 1), make_round({1, 0}, 1), true},
        {"round meeting a band exactly", make_round({0, 1}, 1), make_line({-1, 0}, {1, 0}, 1), false},
        {"round into a band", make_round({0, 0.99}, 1), make_line({-1, 0}, {1, 0}, 1), true},
        {"rect meeting rect", make_rect(0, 0, 1, 1), make_rect(1, 0, 2, 1), true},
        {"round at rect corner", make_round({1.3, 1.4}, 1.0), make_rect(0, 0, 1, 1), true},
        {"round off rect corner", make_round({1.4, 1.4}, 1.0), make_rect(0, 0, 1, 1), false},
        {"line through rect", make_line({-1, 0.5}, {2, 0.5}, 0.01), make_rect(0, 0, 1, 1), true},
        {"line into polygon", make_line({-1, 0.5}, {0.5, 0.5}, 0.01), make_polygon(square(0, 0, 1)), true},
        {"rect in polygon", make_rect(0.2, 0.2, 0.4, 0.4), make_polygon(square(0, 0, 1)), true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(calc_shapes_touch(*r.a, *r.b), r.touch);
        // Swapping the arguments takes the other order of kinds, which must give the same answer.
        EXPECT_EQ(calc_shapes_touch(*r.b, *r.a), r.touch);
    }
}

TEST(shape_touch, short_polygons_act_as_polylines_not_as_shapes_anywhere) {
    const auto segment = make_polygon(std::vector<geo_point>{{0, 0}, {2, 0}});
    // The centre is 0.05 from the segment and the radius is 0.1, so they touch.
    EXPECT_TRUE(calc_shapes_touch(*make_round({1, 0.05}, 0.2), *segment));
    EXPECT_FALSE(calc_shapes_touch(*make_round({1, 0.5}, 0.2), *segment));  // boxes meet, band does not
    // A polygon without points touches nothing, even a round at the origin.
    const auto empty = make_polygon({});
    EXPECT_FALSE(calc_shapes_touch(*make_round({0, 0}, 1), *empty));
    // The round covers just the middle of the segment, and a segment has no area to hold a round,
    // so neither contains the other and the relation is plain contact.
    EXPECT_EQ(calc_shapes_relation(*make_round({1, 0}, 1), *segment), 1);
}

TEST(shape_touch, arcs_have_a_box_and_touch_as_strokes) {
    // Quarter arc of radius 1 about the origin, stroke 0.1, from 0 to 90 degrees.
    const auto arc = make_arc({0.1, 0, 0, 2, 0, 90});
    const calc_box b = calc_shape_box(*arc);
    // Half the stroke, 0.05, widens the box on every side, beyond the arc's own 0 to 1.
    EXPECT_NEAR(b.xmin, -0.05, 1e-12);
    EXPECT_NEAR(b.xmax, 1.05, 1e-12);
    EXPECT_NEAR(b.ymax, 1.05, 1e-12);
    // This point is about 1.004 from the origin, inside the stroke that runs from 0.95 to 1.05.
    EXPECT_TRUE(calc_shapes_touch(*arc, *make_round({0.71, 0.71}, 0.02)));
    // The round lies in the hollow of the arc and overlaps its box, but reaches out only 0.25. An
    // arc is a stroke, not a filled sector.
    EXPECT_FALSE(calc_shapes_touch(*arc, *make_round({0, 0}, 0.5)));
    EXPECT_FALSE(calc_shapes_touch(*arc, *make_round({-0.5, -0.5}, 0.2)));
    const auto path = make_arc_polyline(std::vector<arc_vertex>{{0.1, 0, 0, 0, 0, 0}, {0.1, 1, 0, 0, 0, 0}});
    // The round's lowest point is 0.07 - 0.025 = 0.045, below the stroke's edge at 0.05. From y =
    // 0.2 it comes down to 0.175 only.
    EXPECT_TRUE(calc_shapes_touch(*path, *make_round({0.5, 0.07}, 0.05)));
    EXPECT_FALSE(calc_shapes_touch(*path, *make_round({0.5, 0.2}, 0.05)));
}

TEST(shape_query, reversed_rectangle_and_arc_found_by_a_covering_box) {
    const auto query = make_rect(-3, -3, 3, 3);
    // The corners are given high before low. The box functions must put them in order, or the
    // rectangle would seem to have negative size and overlap nothing.
    const auto reversed = make_rect(2, 2, 1, 1);
    const auto arc = make_arc({0.1, 0, 0, 2, 180, 270});
    for (const calc_shape* s : {reversed.get(), arc.get()}) {
        EXPECT_TRUE(calc_boxes_overlap(*query, *s));
        EXPECT_TRUE(calc_box_inside(*s, *query));
        EXPECT_TRUE(calc_shapes_touch(*query, *s));
    }
    // The arc goes left to x = -1.05, past this rectangle's side at -0.5.
    EXPECT_FALSE(calc_box_inside(*arc, *make_rect(-0.5, -0.5, 3, 3)));
}

TEST(shape_copy, deep_copies_and_the_kind_without_one) {
    auto arc_poly = make_arc_polygon(std::vector<arc_vertex>{{0, 0, 0, 0, 0, 0}, {0, 1, 0, 2, 180, 0}});
    arc_poly->tag = -4;
    arc_poly->attr1 = 9;
    arc_poly->mark = 1;
    const auto copy = calc_shape_copy(*arc_poly);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->tag, -4);
    // The tag travels with a copy; attr1 and mark are working values and start again at 0.
    EXPECT_EQ(copy->attr1, 0u);
    EXPECT_EQ(copy->mark, 0);
    EXPECT_TRUE(calc_shapes_equal(*copy, *arc_poly));
    // Different buffers show that the points are copied, so changing one shape cannot alter the
    // other.
    EXPECT_NE(copy->points.data(), arc_poly->points.data());
    // An arc polyline has no copy and yields null, so callers must test the result before using
    // it.
    EXPECT_FALSE(calc_shape_copy(*make_arc_polyline(std::vector<arc_vertex>{{0.1, 0, 0, 0, 0, 0}})));
    const auto line = make_line({0, 0}, {1, 1}, 0.1);
    // A line with its ends swapped counts as equal to the first.
    EXPECT_TRUE(calc_shapes_equal(*calc_shape_copy(*line), *make_line({1, 1}, {0, 0}, 0.1)));
}

TEST(shape_transform, scale_shift_undoes_shift_scale) {
    std::vector<shape_ptr> shapes;
    shapes.push_back(make_round({1, 2}, 0.5));
    shapes.push_back(make_rect(-1, 0, 2, 3));
    shapes.push_back(make_line({0, 0}, {1, 2}, 0.2));
    shapes.push_back(make_polygon(square(1, 1, 2)));
    shapes.push_back(make_arc_polygon(std::vector<arc_vertex>{{0, 0, 0, 0, 0, 0}, {0, 1, 0, 2, 180, 0}}));
    shapes.push_back(make_arc({0.1, 1, 1, 2, 0, 90}));
    for (const auto& s : shapes) {
        const auto before = calc_shape_copy(*s);
        // This shifts first and then scales, so the way back must scale first and then shift: x =
        // 1 becomes 11e6, then 11, then 1 again. With the steps in the wrong order the shift would
        // be magnified too.
        calc_shape_shift_scale(*s, {10, -5}, 1e6);
        const calc_box moved = calc_shape_box(*s);
        EXPECT_GT(moved.xmax, 1e6);
        EXPECT_EQ(s->points.size(), before->points.size()) << "magnified arcs keep their points";
        calc_shape_scale_shift(*s, {-10, 5}, 1e-6);
        const calc_box a = calc_shape_box(*s), b = calc_shape_box(*before);
        EXPECT_NEAR(a.xmin, b.xmin, 1e-9) << s->type;
        EXPECT_NEAR(a.ymax, b.ymax, 1e-9) << s->type;
        if (s->type != CALC_ARC) {
            EXPECT_NEAR(calc_shape_area(*s), calc_shape_area(*before), 1e-9) << s->type;
        }
    }
}

TEST(shape_area, by_kind) {
    EXPECT_NEAR(calc_shape_area(*make_round({0, 0}, 2)), 3.141592653589793, 1e-12);
    EXPECT_NEAR(calc_shape_area(*make_rect(0, 0, 2, 3)), 6, 1e-12);
    // The length from (0, 0) to (3, 4) is 5 and the width 1; the two half-round ends add one full
    // circle of diameter 1, about 0.785.
    EXPECT_NEAR(calc_shape_area(*make_line({0, 0}, {3, 4}, 1)), 5 + 0.7853981633974483, 1e-12);
    EXPECT_NEAR(calc_shape_area(*make_polygon(square(0, 0, 2))), 4, 1e-12);
    // An arc has no area of its own here, despite its stroke width.
    EXPECT_EQ(calc_shape_area(*make_arc({0.1, 0, 0, 2, 0, 90})), 0);
}

TEST(shape_inside, by_kind_pairs) {
    const auto outline = make_polygon(square(0, 0, 4));
    struct row {
        const char* name;
        shape_ptr a, b;
        bool inside;
    };
    // The first shape must lie wholly in the second, stroke width included. The round at x = 0.2
    // with radius 0.5 crosses to -0.3 and fails, while the square from -0.05 to 0.05 fits a band
    // reaching 0.1 to each side. A two-point polygon encloses nothing, so even a point on it is
    // not inside, and an arc is refused whatever the size of the container.
    row rows[] = {
        {"round in polygon", make_round({2, 2}, 1), make_polygon(square(0, 0, 4)), true},
        {"round crossing polygon edge", make_round({0.2, 2}, 1), make_polygon(square(0, 0, 4)), false},
        {"round in rect", make_round({2, 2}, 1), make_rect(0, 0, 4, 4), true},
        {"line in line", make_line({0, 0}, {1, 0}, 0.1), make_line({-1, 0}, {2, 0}, 0.2), true},
        {"line in round", make_line({0, 0}, {0.1, 0}, 0.1), make_round({0, 0}, 1), true},
        {"polygon in round", make_polygon(square(0, 0, 0.1)), make_round({0, 0}, 1), true},
        {"polygon in line band", make_polygon(square(0, -0.05, 0.1)), make_line({-1, 0}, {1, 0}, 0.2), true},
        {"rect in rect", make_rect(1, 1, 2, 2), make_rect(0, 0, 4, 4), true},
        {"rect over rect side", make_rect(3, 1, 5, 2), make_rect(0, 0, 4, 4), false},
        {"stroke in polygon", make_line({1, 1}, {3, 3}, 0.5), make_polygon(square(0, 0, 4)), true},
        {"into a two-point polygon", make_round({0, 0}, 0),
         make_polygon(std::vector<geo_point>{{-1, 0}, {1, 0}}), false},
        {"arc is never inside", make_arc({0.1, 0, 0, 0.5, 0, 90}), make_round({0, 0}, 10), false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // Checked one way only, since containment, unlike contact, is not symmetric.
        EXPECT_EQ(calc_shape_inside(*r.a, *r.b), r.inside);
    }
}

}  // namespace
}  // namespace polycalc
