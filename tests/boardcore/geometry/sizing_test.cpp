/*
 * Checks the operations that change a shape's size: grow and shrink change full widths by a delta,
 * narrow and shorten take a distance off both sides of one direction, and grow_all and shrink_all
 * work on a whole list. Small helpers build the start and the expected shape, the tables pair them
 * with an operation, and a loop applies it in place and compares the two. The list tests add two
 * rules: a lent shape is replaced by a copy before it changes, and tags stay with their shapes.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "geometry/hull.h"
#include "geometry/list_progress.h"
#include "geometry/shape_list.h"

using namespace dova::boardcore;

namespace {

shape_value rect(double x1, double y1, double x2, double y2) {
    shape_value s;
    s.set_rect({x1, y1, x2, y2});
    return s;
}
shape_value center_rect(double w, double h) {
    shape_value s;
    s.set_center_rect({5, 5}, w, h);
    return s;
}
shape_value track(double w, double h, geo_point a, geo_point b, int32_t pen = 0) {
    shape_value s;
    s.set_track(w, h, a, b, pen);
    return s;
}
shape_value polygon(std::vector<geo_point> pts) {
    shape_value s;
    s.set_polygon(pts.data(), static_cast<int32_t>(pts.size()));
    return s;
}

// Goes through equals, whose small tolerance absorbs rounding such as 0.2 + 0.1 against 0.3, and
// which also compares the type.
void expect_same(const shape_value& got, const shape_value& want, const std::string& name) {
    EXPECT_TRUE(got.equals(want)) << name;
}

TEST(Sizing, GrowAndShrinkOfSizedShapes) {
    struct row {
        std::string name;
        shape_value shape;
        bool grow;
        double delta;
        shape_value want;
    };
    // Filled by push_back because an initializer list would copy the shapes instead of moving
    // them.
    std::vector<row> rows;
    rows.push_back({"rect grows by half the delta per side", rect(0, 0, 1, 3), true, 0.5, rect(-0.25, -0.25, 1.25, 3.25)});
    // The axes are handled apart: the width 1 is below 2 and ends at x = 0.5, the height 3 leaves
    // 1, from y = 1 to 2.
    rows.push_back({"rect: x collapses on its midpoint, y moves in", rect(0, 0, 1, 3), false, 2, rect(0.5, 1, 0.5, 2)});
    rows.push_back({"centred rect grows both sides", center_rect(4, 1), true, 1, center_rect(5, 2)});
    // Here the axes are linked: the height comes to 0, and the width goes to 0 with it instead of
    // to 3.
    rows.push_back({"centred rect 4 x 1 by 1 vanishes", center_rect(4, 1), false, 1, center_rect(0, 0)});
    rows.push_back({"centred rect shrinks", center_rect(4, 2), false, 1, center_rect(3, 1)});
    // 0.5 is below 1, so the width is zeroed as well, though 3 - 1 would leave 2; the end points
    // stay.
    rows.push_back({"track: height below delta zeroes both", track(3, 0.5, {0, 0}, {1, 0}, 1), false, 1,
                    track(0, 0, {0, 0}, {1, 0}, 1)});
    rows.push_back({"track grows width and height", track(0.2, 0.2, {0, 0}, {1, 0}), true, 0.1,
                    track(0.3, 0.3, {0, 0}, {1, 0})});
    {
        shape_value c, want;
        c.set_circle({1, 1}, 0.5);
        // 0.5 - 0.6 stops at 0, so no negative diameter is stored, and the shape is still a
        // circle.
        want.set_circle({1, 1}, 0.0);
        rows.push_back({"circle shrunk past zero", std::move(c), false, 0.6, std::move(want)});
    }
    {
        shape_value a, want;
        a.set_arc(0.1, {0, 0}, 2, 0, 90);
        want.set_arc(0.15, {0, 0}, 2, 0, 90);
        rows.push_back({"arc stroke grows", std::move(a), true, 0.05, std::move(want)});
    }
    {
        const geo_point pts[] = {{0, 0}, {1, 0}, {1, 1}};
        shape_value p, want;
        p.set_polyline(pts, 3, 0.2, 0, 0.2);
        want.set_polyline(pts, 3, 0.1, 0, 0.1);
        rows.push_back({"polyline shrinks", std::move(p), false, 0.1, std::move(want)});
    }
    {
        const arc_vertex path[] = {{0, 0, 0, 0, 0, 0}, {0, 1, 0, 2, 180, 90}};
        shape_value p, want;
        p.set_arc_polyline(path, 2, 0.1);
        want.set_arc_polyline(path, 2, 0.0);
        rows.push_back({"arc polyline shrunk past zero", std::move(p), false, 0.3, std::move(want)});
    }
    for (row& r : rows) {
        if (r.grow)
            r.shape.grow(r.delta);
        else
            r.shape.shrink(r.delta);
        expect_same(r.shape, r.want, r.name);
    }
}

TEST(Sizing, GrowThenShrinkRestoresACircle) {
    shape_value c;
    c.set_circle({0, 0}, 1.0);
    c.grow(0.25);
    c.shrink(0.25);
    EXPECT_DOUBLE_EQ(c.payload_as<shape_circle>()->diameter, 1.0);
}

TEST(Sizing, ShrunkPointKeepsItsTypeWithoutPosition) {
    shape_value p;
    p.set_point({1, 2});
    // Shrinking a point drops its payload but leaves the type, so code that reads the position of
    // a SHAPE_POINT must also check for a payload.
    p.shrink(0.1);
    EXPECT_EQ(p.type(), SHAPE_POINT);
    EXPECT_FALSE(p.has_payload());
    p.grow(0.1);  // nothing to grow, no crash
    EXPECT_FALSE(p.has_payload());
}

TEST(Sizing, NarrowAndShorten) {
    // The three strips share the sides 10 and 2 but differ in which edge comes first and where it
    // points; s1 is the length from point 0 to 1, s2 from 1 to 2.
    const std::vector<geo_point> strip{{0, 0}, {10, 0}, {10, 2}, {0, 2}};  // s1 = 10 > s2 = 2
    const std::vector<geo_point> upright{{0, 0}, {0, 10}, {2, 10}, {2, 0}};  // s1 = 10, s2 = 2 as well
    const std::vector<geo_point> standing{{0, 0}, {2, 0}, {2, 10}, {0, 10}};  // s1 = 2 < s2 = 10
    struct row {
        std::string name;
        shape_value shape;
        bool narrow;
        double d;
        shape_value want;
    };
    std::vector<row> rows;
    rows.push_back({"centred rect narrows its smaller side", center_rect(4, 2), true, 0.5, center_rect(4, 1)});
    rows.push_back({"centred rect shortens its larger side", center_rect(4, 2), false, 0.5, center_rect(3, 2)});
    rows.push_back({"centred square stays", center_rect(2, 2), true, 0.25, center_rect(2, 2)});
    // Taking 0.5 off both sides of 1 would leave 0. Narrowing then changes nothing, where
    // shrinking zeroes the rectangle.
    rows.push_back({"centred rect too small stays", center_rect(4, 1), true, 0.5, center_rect(4, 1)});
    rows.push_back({"track narrows its width", track(1, 1, {0, 0}, {4, 0}), true, 0.25, track(0.5, 1, {0, 0}, {4, 0})});
    rows.push_back({"track shortens at both ends", track(1, 1, {0, 0}, {4, 0}), false, 0.5,
                    track(1, 1, {0.5, 0}, {3.5, 0})});
    rows.push_back({"track too short stays", track(1, 1, {0, 0}, {1, 0}), false, 0.5, track(1, 1, {0, 0}, {1, 0})});
    rows.push_back({"strip narrows about its centre", polygon(strip), true, 0.5,
                    polygon({{0, 0.5}, {10, 0.5}, {10, 1.5}, {0, 1.5}})});
    rows.push_back({"upright strip narrows", polygon(upright), true, 0.5,
                    polygon({{0.5, 0}, {0.5, 10}, {1.5, 10}, {1.5, 0}})});
    rows.push_back({"standing strip narrows", polygon(standing), true, 0.5,
                    polygon({{0.5, 0}, {1.5, 0}, {1.5, 10}, {0.5, 10}})});
    rows.push_back({"strip narrowed by its half width stays", polygon(strip), true, 1, polygon(strip)});
    rows.push_back({"strip shortens", polygon(strip), false, 0.5,
                    polygon({{0.5, 0}, {9.5, 0}, {9.5, 2}, {0.5, 2}})});
    // Shortening by 1 would leave 8 of 10, yet the strip stays: the limit for d comes from the
    // shorter side here too.
    rows.push_back({"strip shortened by its half width stays", polygon(strip), false, 1, polygon(strip)});
    rows.push_back({"standing strip shortens", polygon(standing), false, 0.5,
                    polygon({{0, 0.5}, {2, 0.5}, {2, 9.5}, {0, 9.5}})});
    rows.push_back({"square polygon stays", polygon({{0, 0}, {2, 0}, {2, 2}, {0, 2}}), true, 0.25,
                    polygon({{0, 0}, {2, 0}, {2, 2}, {0, 2}})});
    rows.push_back({"four points that are no rectangle stay", polygon({{0, 0}, {10, 0}, {10, 2}, {0, 3}}), true, 0.5,
                    polygon({{0, 0}, {10, 0}, {10, 2}, {0, 3}})});
    for (row& r : rows) {
        if (r.narrow)
            r.shape.narrow(r.d);
        else
            r.shape.shorten(r.d);
        expect_same(r.shape, r.want, r.name);
    }
}

std::vector<int32_t> reported;
int32_t record_progress(int32_t percent) {
    reported.push_back(percent);
    return 1;  // go on
}

TEST(Sizing, GrowAllReportsProgressAndCopiesLentShapes) {
    // Declared before the list, so it is destroyed after the list that borrows it.
    shape_value lender;
    lender.set_circle({0, 0}, 1);
    Tbase_shapeEx list;
    list.add_lent(lender);
    list.add_circle({1, 1}, 2);
    list.add_track(0.1, {0, 0}, {1, 0}, 0);
    reported.clear();
    host_progress_callback = record_progress;
    // Three shapes report 0 / 3 = 0, 100 / 3 = 33 and 200 / 3 = 66, cut to whole numbers; 100 is
    // not reported.
    list.grow_all(0.5);
    // The callback is global and would otherwise stay set for later tests.
    host_progress_callback = nullptr;
    const std::vector<int32_t> want{0, 33, 66};
    EXPECT_EQ(reported, want);
    EXPECT_DOUBLE_EQ(lender.payload_as<shape_circle>()->diameter, 1.0) << "the lender's shape is not changed";
    EXPECT_DOUBLE_EQ(list.at(0).payload_as<shape_circle>()->diameter, 1.5);
    EXPECT_FALSE(list.is_lent(0));
    EXPECT_DOUBLE_EQ(list.at(2).payload_as<shape_track>()->w, 0.6);
}

TEST(Sizing, ShrinkAllKeepsTagsInStep) {
    Tbase_shapeEx list;
    // The current tag goes to shapes added after it is set: the circle gets 4, the rectangle -2.
    list.set_current_tag(4);
    list.add_circle({0, 0}, 1);
    list.set_current_tag(-2);
    list.add_rect({0, 0}, {1, 1});
    list.shrink_all(0.5);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list.tags(), (std::vector<int32_t>{4, -2}));
    EXPECT_DOUBLE_EQ(list.at(0).payload_as<shape_circle>()->diameter, 0.5);
    EXPECT_EQ(list.current_tag(), -2) << "the current tag is not changed";
}

}  // namespace
