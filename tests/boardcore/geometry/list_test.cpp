/*
 * Tests how Tbase_shapeEx stores its entries, and how join_paths links tracks, arcs and polylines
 * into arc polylines. The storage tests follow the tags that run in step with the shapes, and the
 * difference between owned entries and lent ones, whose payload belongs to another list. The
 * joining tests read the result back through path_points and check vertex order, width, tag and
 * place in the list.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/shape_list.h"

using namespace dova::boardcore;

namespace {

std::vector<geo_point> path_points(const Tbase_shapeEx& list, int32_t i) {
    std::vector<geo_point> out;
    const auto* l = list.at(i).payload_as<shape_arc_polyline>();
    // An entry of another kind gives an empty result, so a caller's size check fails instead of a
    // null pointer being read.
    if (!l) return out;
    for (int32_t k = 0; k < l->count; ++k) out.push_back({l->vertices[k].x, l->vertices[k].y});
    return out;
}

void expect_path(const Tbase_shapeEx& list, int32_t i, const std::vector<geo_point>& want) {
    const auto got = path_points(list, i);
    // Stops this helper before the loop could index past a path that is too short; the calling
    // test goes on.
    ASSERT_EQ(got.size(), want.size()) << "entry " << i;
    for (size_t k = 0; k < want.size(); ++k) {
        EXPECT_NEAR(got[k].x, want[k].x, 1e-12) << k;
        EXPECT_NEAR(got[k].y, want[k].y, 1e-12) << k;
    }
}

TEST(ShapeList, AddersStampTheCurrentTag) {
    Tbase_shapeEx list;
    EXPECT_EQ(list.current_tag(), 0);
    list.set_current_tag(5);
    list.add_circle({0, 0}, 1);
    // A new current tag applies to shapes added from here on; the circle keeps 5. Negative tags
    // are stored like any others.
    list.set_current_tag(-6);
    list.add_rect({3, 4}, {1, 2});
    list.add_arc({0, 0}, 2, 90, 0);
    const std::vector<geo_point> pts{{0, 0}, {1, 0}};
    list.add_polyline(pts.data(), 2, 0.1);
    ASSERT_EQ(list.size(), 4);
    EXPECT_EQ(list.tags(), (std::vector<int32_t>{5, -6, -6, -6}));
    EXPECT_EQ(list.at(1).payload_as<geo_rect>()->x1, 3);  // as given
    // The arc was given from 90 to 0 but is stored starting at 0, so its angles are reordered,
    // unlike the rectangle's corners above.
    EXPECT_EQ(list.at(2).payload_as<shape_arc>()->start_angle, 0);
    EXPECT_EQ(list.at(2).payload_as<shape_arc>()->width, 0);
    const auto* l = list.at(3).payload_as<shape_polyline>();
    EXPECT_EQ(l->h, 0);
    EXPECT_EQ(l->rect_pen, 0);
    // A round-pen polyline is hit within half its width, though its h is 0.
    EXPECT_TRUE(list.at(3).contains_point({0.5, 0.04}));
    // Clearing also puts the current tag back to 0, so shapes added afterwards do not inherit -6.
    list.clear();
    EXPECT_EQ(list.size(), 0);
    EXPECT_TRUE(list.tags().empty());
    EXPECT_EQ(list.current_tag(), 0);
}

TEST(ShapeList, RemoveEmptyKeepsTagsInStep) {
    Tbase_shapeEx list;
    list.set_current_tag(1);
    list.add_circle({1, 1}, 1);
    list.set_current_tag(2);
    // An empty shape still takes up an entry and a tag. Removing only the shape would leave the
    // second circle with tag 2.
    list.add_shape(shape_value{});
    list.set_current_tag(3);
    list.add_circle({3, 3}, 1);
    list.remove_empty();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list.at(1).payload_as<shape_circle>()->cx, 3);
    EXPECT_EQ(list.tags(), (std::vector<int32_t>{1, 3}));
}

TEST(ShapeList, LentEntriesAreNeverFreedOrChanged) {
    Tbase_shapeEx lender;
    lender.add_rect({0, 0}, {1, 1});
    shape_value point;
    point.set_point({4, 4});
    lender.add_shape(std::move(point));
    // The address is kept so that the checks can tell a borrowed payload from a copy with equal
    // values.
    const void* rect_payload = lender.at(0).payload();
    {
        // The inner scope makes the borrower's destructor run before the final checks, which read
        // the lender's payloads again.
        Tbase_shapeEx borrower;
        borrower.add_lent(lender.at(0));
        borrower.add_lent(lender.at(1));
        EXPECT_TRUE(borrower.is_lent(0));
        EXPECT_EQ(borrower.entry(0).payload, rect_payload);
        // Drops the entries without freeing what they point to. The same two shapes can therefore
        // be lent again right after.
        borrower.forget_all();
        EXPECT_EQ(borrower.size(), 0);
        borrower.add_lent(lender.at(0));
        borrower.add_lent(lender.at(1));
        // Placing at an angle: owned copies replace the borrowed pairs.
        borrower.rotate_as_copies(90);
        EXPECT_FALSE(borrower.is_lent(0));
        // A rectangle's payload holds only two opposite corners, so the turned copy is stored as a
        // polygon.
        EXPECT_EQ(borrower.at(0).type(), SHAPE_POLYGON);
        EXPECT_EQ(borrower.at(1).type(), SHAPE_NONE);  // points are not copied
        EXPECT_FALSE(borrower.at(1).has_payload());
        // This entry gets index 2, and the next one lent gets index 3; the checks below rely on
        // those places.
        borrower.add_lent(lender.at(0));
        borrower.mirror_x();  // transforms in place own their entry first
        EXPECT_NE(borrower.entry(2).payload, rect_payload);
        borrower.add_lent(lender.at(0));
        borrower.move_as_copies({1, 1});
        EXPECT_EQ(borrower.at(3).payload_as<geo_rect>()->x1, 1);
        borrower.add_lent(lender.at(1));
    }  // the borrower goes with a lent entry still in it
    ASSERT_EQ(lender.at(0).payload(), rect_payload);
    // The coordinates are still the original ones although the borrower has turned, mirrored and
    // moved its entries.
    const auto* r = lender.at(0).payload_as<geo_rect>();
    EXPECT_EQ(r->x1, 0);
    EXPECT_EQ(r->x2, 1);
    EXPECT_EQ(lender.at(1).payload_as<geo_point>()->x, 4);
}

TEST(JoinPaths, TracksMeetingEndToEnd) {
    struct row {
        const char* name;
        geo_point a1, a2, b1, b2;
        size_t vertices;
    };
    // Where the ends coincide, the shared point is stored once, leaving three vertices. In the
    // last row the gap of 0.005 is within the tolerance of 0.01, but the points differ, so both
    // stay and the path has four.
    const std::vector<row> rows{
        {"in order", {0, 0}, {1, 0}, {1, 0}, {2, 0}, 3},
        {"second reversed", {0, 0}, {1, 0}, {2, 0}, {1, 0}, 3},
        {"first reversed", {1, 0}, {0, 0}, {1, 0}, {2, 0}, 3},
        {"within tolerance: both ends kept", {0, 0}, {1, 0}, {1.005, 0}, {2, 0}, 4},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Tbase_shapeEx list;
        list.set_current_tag(4);
        list.add_track(0.1, r.a1, r.a2, 0);
        list.set_current_tag(9);
        list.add_track(0.1, r.b1, r.b2, 0);
        // A tag that no track carries shows that the joined path takes its tag from a member and
        // not from the current setting.
        list.set_current_tag(77);
        ASSERT_TRUE(list.join_paths(0.01));
        ASSERT_EQ(list.size(), 1);
        const auto pts = path_points(list, 0);
        ASSERT_EQ(pts.size(), r.vertices);
        // The absolute value allows the path to run in either direction.
        EXPECT_NEAR(std::fabs(pts.front().x - pts.back().x), 2, 1e-12);  // runs from one free end to the other
        EXPECT_EQ(list.at(0).payload_as<shape_arc_polyline>()->width, 0.1);
        EXPECT_EQ(list.tags(), (std::vector<int32_t>{4}));  // the first member's tag
    }
}

TEST(JoinPaths, ListsThatStayOrChange) {
    {
        Tbase_shapeEx one;
        one.add_track(0.1, {0, 0}, {1, 0}, 0);
        // With a single entry there is nothing to join: the result is false and the track keeps
        // its type.
        EXPECT_FALSE(one.join_paths(0.01));
        EXPECT_EQ(one.at(0).type(), SHAPE_TRACK);
    }
    {
        Tbase_shapeEx apart;
        apart.add_track(0.1, {0, 0}, {1, 0}, 0);
        apart.add_track(0.1, {5, 0}, {6, 0}, 0);
        // The result is true although no ends meet, because both tracks are still converted to arc
        // polylines. It does not tell whether anything was joined.
        EXPECT_TRUE(apart.join_paths(0.01));
        ASSERT_EQ(apart.size(), 2);
        expect_path(apart, 0, {{0, 0}, {1, 0}});
        expect_path(apart, 1, {{5, 0}, {6, 0}});
    }
    {
        Tbase_shapeEx square;
        square.add_track(0.1, {0, 0}, {1, 0}, 0);
        square.add_track(0.1, {1, 0}, {1, 1}, 0);
        square.add_track(0.1, {1, 1}, {0, 1}, 0);
        square.add_track(0.1, {0, 1}, {0, 0}, 0);
        ASSERT_TRUE(square.join_paths(0.01));
        ASSERT_EQ(square.size(), 1);
        // A closed ring repeats its first point as the fifth vertex.
        expect_path(square, 0, {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}});
    }
    {
        // Other shapes keep their place and tag; the joined path follows them.
        Tbase_shapeEx mixed;
        mixed.set_current_tag(1);
        mixed.add_circle({9, 9}, 1);
        mixed.set_current_tag(-2);
        mixed.add_track(0.1, {0, 0}, {1, 0}, 0);
        mixed.set_current_tag(3);
        mixed.add_track(0.1, {1, 0}, {2, 0}, 0);
        mixed.set_current_tag(4);
        mixed.add_track(0.1, {0, 5}, {1, 5}, 1);  // a rectangular pen has no arc-path form
        ASSERT_TRUE(mixed.join_paths(0.01));
        ASSERT_EQ(mixed.size(), 3);
        EXPECT_EQ(mixed.at(0).type(), SHAPE_CIRCLE);
        EXPECT_EQ(mixed.at(1).type(), SHAPE_TRACK);
        EXPECT_EQ(mixed.at(1).payload_as<shape_track>()->rect_pen, 1);
        EXPECT_EQ(mixed.at(2).type(), SHAPE_ARC_POLYLINE);
        // The rectangular-pen track moves up behind the circle with its tag 4, and the path comes
        // last with -2, the tag of its first member. Different tags do not prevent joining.
        EXPECT_EQ(mixed.tags(), (std::vector<int32_t>{1, 4, -2}));
    }
    {
        // Traces of different widths meet but stay apart, each with its width.
        Tbase_shapeEx widths;
        widths.add_track(0.1, {0, 0}, {1, 0}, 0);
        widths.add_track(0.3, {1, 0}, {2, 0}, 0);
        // The ends at (1, 0) coincide exactly, so the width alone keeps the two apart.
        ASSERT_TRUE(widths.join_paths(0.01));
        ASSERT_EQ(widths.size(), 2);
        EXPECT_EQ(widths.at(0).payload_as<shape_arc_polyline>()->width, 0.1);
        EXPECT_EQ(widths.at(1).payload_as<shape_arc_polyline>()->width, 0.3);
    }
}

TEST(JoinPaths, ArcsAndPolylines) {
    Tbase_shapeEx list;
    const std::vector<geo_point> line{{-1, 3}, {-1, 1}, {0, 1}};
    list.add_polyline(line.data(), 3, 0);
    list.add_arc({0, 0}, 2, 0, 90);  // from (1,0) to (0,1): met at its end, walked reversed
    ASSERT_TRUE(list.join_paths(0.001));
    ASSERT_EQ(list.size(), 1);
    const auto* p = list.at(0).payload_as<shape_arc_polyline>();
    // Three vertices come from the polyline and one from the arc. The arc needs no separate
    // starting vertex, because it begins where the line ends, at (0, 1).
    ASSERT_EQ(p->count, 4);
    EXPECT_EQ(p->vertices[2].x, 0);
    EXPECT_EQ(p->vertices[3].diameter, 2);
    EXPECT_EQ(p->vertices[3].start_angle, 90);  // walked clockwise from its end
    EXPECT_EQ(p->vertices[3].end_angle, 0);

    // An end equally near two others keeps the one met first in x order.
    Tbase_shapeEx tie;
    // The end (1, 0) is 0.001 away from the start of both other tracks, well within the tolerance.
    // Only one of them can continue the path, so the third track stays a path of its own.
    tie.add_track(0, {0, 0}, {1, 0}, 0);
    tie.add_track(0, {1, 0.001}, {1, 5}, 0);
    tie.add_track(0, {1, -0.001}, {1, -5}, 0);
    ASSERT_TRUE(tie.join_paths(0.01));
    ASSERT_EQ(tie.size(), 2);
    expect_path(tie, 0, {{0, 0}, {1, 0}, {1, 0.001}, {1, 5}});
    expect_path(tie, 1, {{1, -0.001}, {1, -5}});
}

TEST(JoinPaths, PushUnique) {
    std::vector<arc_vertex> path;
    arc_path_push_unique(path, {0, 1, 1, 0, 0, 0});
    // 5e-9 away from the previous vertex counts as the same point, so this one is dropped.
    arc_path_push_unique(path, {0, 1 + 5e-9, 1, 0, 0, 0});
    EXPECT_EQ(path.size(), 1u);
    // The diameter of 2 makes this vertex an arc. It is kept although its coordinates equal the
    // previous ones, since leaving it out would lose the curve.
    arc_path_push_unique(path, {0, 1, 1, 2, 0, 90});
    arc_path_push_unique(path, {0, 1, 1, 2, 0, 90});
    EXPECT_EQ(path.size(), 3u);  // arcs are always appended
}

}  // namespace
