/*
 * Tests the operations that treat a Tbase_shapeEx as a whole: comparing two lists, measuring,
 * moving and scaling, turning rectangular-pen strokes into polygons and dropping duplicates. Each
 * test fills small lists through the adders and checks the stored payloads, and the tags where
 * entries are replaced or removed. Several output variables start with deliberately wrong values,
 * so that a result which was never written shows up.
 */
#include <gtest/gtest.h>

#include <vector>

#include "geometry/shape_list.h"

using namespace dova::boardcore;

namespace {

using pts = std::vector<geo_point>;

TEST(ListMeasures, EqualityAndTranslatedCopies) {
    Tbase_shapeEx a, b, c;
    a.add_circle({0, 0}, 1);
    a.add_rect({0, 0}, {1, 1});
    b.add_circle({2, 0}, 1);
    b.add_rect({2, 0}, {3, 1});
    geo_point off{};
    EXPECT_FALSE(a.equals(b));
    // The offset leads from the argument to the list the method is called on, here from a to b,
    // hence +2 in x.
    EXPECT_TRUE(b.is_moved_copy_of(a, off));
    EXPECT_DOUBLE_EQ(off.x, 2.0);
    EXPECT_DOUBLE_EQ(off.y, 0.0);
    // The same shapes in another order are neither.
    c.add_rect({2, 0}, {3, 1});
    c.add_circle({2, 0}, 1);
    EXPECT_FALSE(c.equals(b));
    EXPECT_FALSE(c.is_moved_copy_of(a, off));
    Tbase_shapeEx a2;
    a2.add_circle({0, 0}, 1);
    a2.add_rect({0, 0}, {1, 1});
    EXPECT_TRUE(a.equals(a2));
    // The second shape must move by the first one's offset.
    Tbase_shapeEx d;
    d.add_circle({2, 0}, 1);
    d.add_rect({2, 1}, {3, 2});
    EXPECT_FALSE(d.is_moved_copy_of(a, off));
}

TEST(ListMeasures, BoundsMoveAndMarkerScale) {
    Tbase_shapeEx l;
    geo_rect box{};
    l.get_bounds(box);
    // An empty list overwrites the zeroed box with the empty marker, so a caller can tell it from
    // a list that really sits at the origin.
    EXPECT_EQ(box.x1, geo_rect_empty.x1);
    l.add_circle({1, 1}, 2);
    const pts line{{0, 0}, {1, 2}};
    l.add_polyline(line.data(), 2, 0.1);
    l.add_rect({5, 5}, {6, 7});
    l.get_bounds(box);
    // The circle only reaches down to x = 0; the polyline starts there and adds half its width of
    // 0.1. The top at 7 comes from the rectangle.
    EXPECT_DOUBLE_EQ(box.x1, -0.05);
    EXPECT_DOUBLE_EQ(box.y2, 7.0);
    l.move_by({1, -1});
    EXPECT_DOUBLE_EQ(l.at(2).payload_as<geo_rect>()->x2, 7.0);
    // Each kind reacts in its own way. The circle doubles its diameter about a fixed centre, the
    // polyline's points scale from the origin (2 becomes 4) while its width stays, and the
    // rectangle does not change.
    l.scale_marker(2.0);
    EXPECT_DOUBLE_EQ(l.at(0).payload_as<shape_circle>()->diameter, 4.0);
    EXPECT_DOUBLE_EQ(l.at(0).payload_as<shape_circle>()->cx, 2.0);
    EXPECT_DOUBLE_EQ(l.at(1).payload_as<shape_polyline>()->points[1].x, 4.0);
    EXPECT_DOUBLE_EQ(l.at(1).payload_as<shape_polyline>()->w, 0.1);
    EXPECT_DOUBLE_EQ(l.at(2).payload_as<geo_rect>()->x2, 7.0);
    EXPECT_EQ(l.scale_xy(2, 1), 3);
}

TEST(ListMeasures, RectPenStrokesBecomePolygons) {
    Tbase_shapeEx l;
    l.set_current_tag(4);
    shape_value pen3, pen1, round;
    const pts three{{0, 0}, {1, 0}, {1, 1}};
    pen3.set_polyline(three.data(), 3, 0.2, 1, 0.2);
    // A rectangular-pen stroke with a single point has no segment to turn into a polygon.
    pen1.set_polyline(three.data(), 1, 0.2, 1, 0.2);
    round.set_polyline(three.data(), 3, 0.2, 0, 0.0);
    l.add_shape(std::move(pen3));
    l.set_current_tag(-5);
    l.add_shape(std::move(pen1));
    l.set_current_tag(6);
    l.add_shape(std::move(round));
    l.add_track(0.1, {0, 0}, {1, 1}, 1);
    l.set_current_tag(9);
    l.expand_rect_pen_strokes();
    ASSERT_EQ(l.size(), 4);
    // The two segments of pen3 each become a polygon with its tag 4, pen1 vanishes together with
    // -5, and the round stroke and the track keep 6. The current tag 9 is not stamped on the
    // results.
    EXPECT_EQ(l.tags(), (std::vector<int32_t>{4, 4, 6, 6}));
    EXPECT_EQ(l.at(0).type(), SHAPE_POLYGON);
    EXPECT_EQ(l.at(1).type(), SHAPE_POLYGON);
    EXPECT_EQ(l.at(2).type(), SHAPE_POLYLINE);
    ASSERT_EQ(l.at(3).type(), SHAPE_POLYGON);
    // A square pen drawn along a diagonal sweeps a hexagon: three corners of the square at either
    // end.
    EXPECT_EQ(l.at(3).payload_as<shape_polygon>()->count, 6);
    EXPECT_EQ(l.current_tag(), 9);

    // Borrowed strokes are replaced without freeing the lender's payload.
    Tbase_shapeEx owner, borrower;
    owner.add_track(0.1, {0, 0}, {1, 0}, 1);
    borrower.add_lent(owner.at(0));
    borrower.expand_rect_pen_strokes();
    EXPECT_EQ(borrower.at(0).type(), SHAPE_POLYGON);
    EXPECT_DOUBLE_EQ(owner.at(0).payload_as<shape_track>()->x2, 1.0);
}

TEST(ListMeasures, MinimumAreaRectangle) {
    Tbase_shapeEx l;
    l.add_rect({1, 1}, {5, 2});
    std::vector<geo_point> corners;
    geo_point c{};
    double w = 0, h = 0, a = -1;
    EXPECT_EQ(l.get_min_area_rect(corners, c, w, h, a), 0);
    EXPECT_DOUBLE_EQ(w, 4.0);
    EXPECT_DOUBLE_EQ(h, 1.0);
    EXPECT_DOUBLE_EQ(c.x, 3.0);
    EXPECT_DOUBLE_EQ(c.y, 1.5);
    EXPECT_NEAR(a, 0.0, 1e-9);
    // The corners are relative to the centre (3, 1.5), run clockwise, and repeat the first one to
    // close the outline.
    const pts want{{-2, -0.5}, {-2, 0.5}, {2, 0.5}, {2, -0.5}, {-2, -0.5}};
    ASSERT_EQ(corners.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_NEAR(corners[i].x, want[i].x, 1e-12);
        EXPECT_NEAR(corners[i].y, want[i].y, 1e-12);
    }

    // An upright box reports the turned angle, width still the longer side.
    Tbase_shapeEx up;
    up.add_center_rect({0, 0}, 1, 3);
    corners.clear();
    up.get_min_area_rect(corners, c, w, h, a);
    EXPECT_DOUBLE_EQ(w, 3.0);
    EXPECT_NEAR(a, 90.0, 1e-9);
    // The corner (1.5, 0.5) of the unturned 3 by 1 box, turned by 90 degrees, lands on (-0.5,
    // 1.5).
    EXPECT_NEAR(corners[2].x, -0.5, 1e-12);
    EXPECT_NEAR(corners[2].y, 1.5, 1e-12);

    Tbase_shapeEx few;
    few.add_arc({0, 0}, 0, 0, 0);
    const pts two{{0, 0}, {1, 1}};
    few.add_polygon(two.data(), 2);
    corners.clear();
    // w, h and c still hold the previous results and a is set to 7, so the zero sum proves that
    // too few points reset them all.
    a = 7;
    few.get_min_area_rect(corners, c, w, h, a);
    EXPECT_EQ(w + h + a + c.x + c.y, 0.0);
    EXPECT_EQ(corners.size(), 2u);
}

TEST(ListMeasures, DuplicatesWithinTheWindow) {
    Tbase_shapeEx l;
    for (int i = 0; i < 3; ++i) {
        l.set_current_tag(i + 1);
        l.add_circle({0, 0}, 1);
    }
    l.set_current_tag(-4);
    l.add_rect({0, 0}, {1, 1});
    l.remove_duplicates();
    ASSERT_EQ(l.size(), 2);
    // Of the three equal circles the last one added survives, with tag 3.
    EXPECT_EQ(l.tags(), (std::vector<int32_t>{3, -4}));
    EXPECT_EQ(l.at(0).type(), SHAPE_CIRCLE);

    // 101 shapes between two equal ones: both stay; 98 between: one goes.
    for (int gap : {101, 98}) {
        Tbase_shapeEx g;
        g.add_circle({0, 0}, 1);
        // The circles in between are centred at x = 1 up to gap, so they differ from one another
        // and from the two at 0.
        for (int i = 0; i < gap; ++i) g.add_circle({static_cast<double>(i + 1), 0}, 1);
        g.add_circle({0, 0}, 1);
        g.remove_duplicates();
        EXPECT_EQ(g.size(), gap + (gap == 101 ? 2 : 1)) << gap;
    }
}

}  // namespace
