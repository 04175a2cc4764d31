/*
 * Runs the outline edits the way a tool does, in two steps. The pick step finds a vertex or edge
 * near a point, writes a changed shape to the preview, stores the place in a global index and the
 * points around it in outline_edit_state; the place step is called on the preview and takes the
 * new points from that state. An index of -1 selects the pick step, so it must be reset before a
 * new pick. Deleting needs just one call and leaves the index at -1.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geometry/outline_edit.h"
#include "geometry/shape.h"

using namespace dova::boardcore;

namespace {

using pts = std::vector<geo_point>;

shape_value polygon(const pts& p) {
    shape_value s;
    s.set_polygon(p.data(), static_cast<int32_t>(p.size()));
    return s;
}
shape_value polyline(const pts& p, double w, int32_t rect_pen = 0, double h = 0) {
    shape_value s;
    s.set_polyline(p.data(), static_cast<int32_t>(p.size()), w, rect_pen, h);
    return s;
}

// payload_as gives null for a shape of another kind, so the kinds are tried in turn. An arc
// element is reduced to its centre, and any other shape gives an empty list.
pts points_of(const shape_value& s) {
    if (const auto* g = s.payload_as<shape_polygon>()) return {g->points, g->points + g->count};
    if (const auto* l = s.payload_as<shape_polyline>()) return {l->points, l->points + l->count};
    pts out;
    if (const auto* a = s.payload_as<shape_arc_polygon>())
        for (int32_t i = 0; i < a->count; ++i) out.push_back({a->vertices[i].x, a->vertices[i].y});
    return out;
}

void expect_points(const pts& got, const pts& want) {
    // Guards the indexing below. A failed ASSERT leaves this helper only; the calling test runs
    // on.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_DOUBLE_EQ(got[i].x, want[i].x) << i;
        EXPECT_DOUBLE_EQ(got[i].y, want[i].y) << i;
    }
}

class OutlineEdit : public ::testing::Test {
protected:
    // The caller resets the index before every pick step.
    void SetUp() override { set_outline_edit_index(-1); }
    // The index is global and outlives the fixture, so it is also reset for whatever runs next.
    void TearDown() override { set_outline_edit_index(-1); }
    const pts unit{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // New for each test, but kept between the calls within one: the place step needs what the pick
    // step left here.
    outline_edit_state st;
};

TEST_F(OutlineEdit, AddVertexOnTheClosingEdgeThenPlaceIt) {  // tools 21, 22
    shape_value square = polygon(unit);
    shape_value preview;
    ASSERT_TRUE(square.edit_add_vertex({0, 0.5}, 0.1, preview, st));
    // The picked edge runs from (0, 1) to (0, 0), so the preview is turned to start with it. The
    // new vertex at index 1 begins as a copy of the edge's start.
    expect_points(points_of(preview), {{0, 1}, {0, 1}, {0, 0}, {1, 0}, {1, 1}});
    EXPECT_EQ(outline_edit_index(), 1);
    // In order: the vertex before, the new vertex, the vertex after.
    expect_points({st.p[0], st.p[1], st.p[2]}, {{0, 1}, {0, 1}, {0, 0}});

    shape_value unused;
    st.p[1] = {-0.5, 0.5};
    // (9, 9) is far from the outline and does no harm, because the place step reads st.p[1] and
    // not the point passed. It edits the preview itself and leaves the output shape empty.
    EXPECT_TRUE(preview.edit_add_vertex({9, 9}, 0.1, unused, st));
    expect_points(points_of(preview), {{0, 1}, {-0.5, 0.5}, {0, 0}, {1, 0}, {1, 1}});
    EXPECT_FALSE(unused.has_payload());

    // An index beyond the preview changes nothing and still succeeds.
    set_outline_edit_index(40);
    EXPECT_TRUE(preview.edit_add_vertex({9, 9}, 0.1, unused, st));
    EXPECT_EQ(points_of(preview).size(), 5u);
    shape_value circle;
    circle.set_circle({0, 0}, 1);
    EXPECT_FALSE(circle.edit_add_vertex({0, 0}, 0.1, unused, st));
}

TEST_F(OutlineEdit, DeleteVertex) {  // tool 11
    shape_value out;
    ASSERT_TRUE(polygon(unit).edit_delete_vertex({1.01, 1}, 0.1, out));
    expect_points(points_of(out), {{0, 0}, {1, 0}, {0, 1}});

    shape_value refused;
    // A triangle keeps its three corners: removing one would leave no area.
    EXPECT_FALSE(polygon({{0, 0}, {1, 0}, {0, 1}}).edit_delete_vertex({0, 0}, 0.1, refused));
    EXPECT_FALSE(refused.has_payload());
    EXPECT_FALSE(polygon(unit).edit_delete_vertex({3, 3}, 0.1, refused));  // outside the widened box
    // Inside the box, but about 0.71 from every corner.
    EXPECT_FALSE(polygon(unit).edit_delete_vertex({0.5, 0.5}, 0.1, refused));

    shape_value rect, corner;
    rect.set_rect({0, 0, 2, 1});
    // A rectangle without one corner can't stay a rectangle, so the result is a polygon of the
    // other three.
    ASSERT_TRUE(rect.edit_delete_vertex({2, 0}, 0.1, corner));
    EXPECT_EQ(corner.type(), SHAPE_POLYGON);
    expect_points(points_of(corner), {{0, 0}, {2, 1}, {0, 1}});

    // A rectangular pen is also hit inside its rectangle around a vertex.
    shape_value line;
    // The pen reaches 0.2 sideways and 0.1 up from (1, 0); the pick is off by 0.15 and 0.09. The
    // pen's form and height carry over to the result.
    ASSERT_TRUE(polyline({{0, 0}, {1, 0}, {2, 0}}, 0.4, 1, 0.2).edit_delete_vertex({1.15, 0.09}, 0.01, line));
    expect_points(points_of(line), {{0, 0}, {2, 0}});
    EXPECT_EQ(line.payload_as<shape_polyline>()->rect_pen, 1);
    EXPECT_DOUBLE_EQ(line.payload_as<shape_polyline>()->h, 0.2);
    EXPECT_EQ(outline_edit_index(), -1);
}

TEST_F(OutlineEdit, StrokesArePickedWithinHalfThePen) {
    shape_value track, out;
    track.set_track(0.2, 0.2, {0, 0}, {2, 0}, 0);
    // Exactly half the pen away: a track is hit, a polyline is not.
    ASSERT_TRUE(track.edit_add_vertex({1, 0.1}, 0.01, out, st));
    // A track has room for two ends only, so the added vertex turns it into a polyline.
    EXPECT_EQ(out.type(), SHAPE_POLYLINE);
    expect_points(points_of(out), {{0, 0}, {0, 0}, {2, 0}});
    EXPECT_EQ(outline_edit_index(), 1);
    set_outline_edit_index(-1);
    shape_value none;
    EXPECT_FALSE(polyline({{0, 0}, {2, 0}}, 0.2).edit_add_vertex({1, 0.1}, 0.01, none, st));
    shape_value line;
    ASSERT_TRUE(polyline({{0, 0}, {2, 0}, {2, 2}}, 0.2).edit_add_vertex({2.05, 1}, 0.01, line, st));
    // Here the new vertex at index 2 starts as a copy of the segment's end (2, 2), while on the
    // track above it copied the start.
    expect_points(points_of(line), {{0, 0}, {2, 0}, {2, 2}, {2, 2}});
    EXPECT_EQ(outline_edit_index(), 2);
}

TEST_F(OutlineEdit, MoveVertex) {  // tools 31, 32
    shape_value square = polygon(unit), preview;
    ASSERT_TRUE(square.edit_move_vertex({0.02, 0.98}, 0.1, preview, st));
    EXPECT_EQ(outline_edit_index(), 3);
    // Neighbours wrap round in a polygon: after index 3 comes vertex 0.
    expect_points({st.p[0], st.p[1], st.p[2]}, {{1, 1}, {0, 1}, {0, 0}});
    st.p[1] = {-1, 2};
    shape_value unused;
    ASSERT_TRUE(preview.edit_add_vertex({0, 0}, 0.1, unused, st));  // the place step of move vertex
    expect_points(points_of(preview), {{0, 0}, {1, 0}, {1, 1}, {-1, 2}});

    // A track's end wins over its start when both are in reach.
    set_outline_edit_index(-1);
    shape_value tiny, two;
    tiny.set_track(0.5, 0.5, {0, 0}, {0.1, 0}, 0);
    // The pick is 0.05 from both ends, well within half the pen, 0.25.
    ASSERT_TRUE(tiny.edit_move_vertex({0.05, 0}, 0.01, two, st));
    expect_points(points_of(two), {{0, 0}, {0.1, 0}});
    EXPECT_EQ(outline_edit_index(), 1);

    // The first vertex of a polyline has its one neighbour on both sides.
    set_outline_edit_index(-1);
    shape_value line;
    ASSERT_TRUE(polyline({{0, 0}, {1, 0}, {1, 1}}, 0.2).edit_move_vertex({0, 0.05}, 0.01, line, st));
    expect_points({st.p[0], st.p[1], st.p[2]}, {{1, 0}, {0, 0}, {1, 0}});
    EXPECT_EQ(outline_edit_index(), 0);
}

TEST_F(OutlineEdit, MoveEdge) {  // tools 41, 42
    shape_value line;
    ASSERT_TRUE(polyline({{0, 0}, {1, 0}, {1, 1}}, 0.2).edit_move_edge({0.5, 0.05}, 0.01, line, st));
    EXPECT_EQ(outline_edit_index(), 0);
    // An open line has nothing before its first edge; the marker in x says so. The edge's ends
    // follow in p[1] and p[2], and the point after it in p[3].
    EXPECT_EQ(st.p[0].x, outline_edit_no_neighbour);
    expect_points({st.p[1], st.p[2], st.p[3]}, {{0, 0}, {1, 0}, {1, 1}});

    set_outline_edit_index(-1);
    shape_value square = polygon(unit), preview;
    ASSERT_TRUE(square.edit_move_edge({1.0, 0.5}, 0.1, preview, st));
    // The polygon is turned until the picked edge comes first, so the index is 0 although the edge
    // began at vertex 1.
    EXPECT_EQ(outline_edit_index(), 0);
    expect_points(points_of(preview), {{1, 0}, {1, 1}, {0, 1}, {0, 0}});
    expect_points({st.p[0], st.p[1], st.p[2], st.p[3]}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    // The slots shift between the steps: picking put the edge's ends in p[1] and p[2], placing
    // reads the new ends from p[0] and p[1].
    st.p[0] = {2, 0};
    st.p[1] = {2, 1};
    shape_value unused;
    ASSERT_TRUE(preview.edit_move_edge({0, 0}, 0.1, unused, st));
    expect_points(points_of(preview), {{2, 0}, {2, 1}, {0, 1}, {0, 0}});
}

TEST_F(OutlineEdit, EdgeToArcOnACopyOfAClockwiseSquare) {  // tools 51, 52
    const pts clockwise{{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    shape_value square = polygon(clockwise), preview;
    ASSERT_TRUE(square.edit_edge_to_arc({0.5, 0.0}, 0.1, preview, st));
    // The item keeps its own order; the preview was made from the reversed copy
    // (1,0), (1,1), (0,1), (0,0), whose closing edge (0,0) -> (1,0) was picked.
    expect_points(points_of(square), clockwise);
    ASSERT_EQ(preview.type(), SHAPE_ARC_POLYGON);
    // The second (0, 0) is the element that will become the arc, between the ends of the picked
    // edge.
    expect_points(points_of(preview), {{0, 0}, {0, 0}, {1, 0}, {1, 1}, {0, 1}});
    EXPECT_EQ(outline_edit_index(), 1);

    // Place: the angle whose point lies nearer the next element ends the arc.
    st.p[0] = {0.5, 0.5};
    // About (0.5, 0.5) with radius 0.7071, 225 degrees is (0, 0) and -45 degrees is (1, 0). The
    // next element is (1, 0), so -45 becomes the end although it was passed first.
    st.p[1] = {-45, 225};  // a1, a2
    // The diameter is read from y.
    st.p[2] = {0, 1.4142135623730951};
    shape_value unused;
    ASSERT_TRUE(preview.edit_edge_to_arc({0, 0}, 0.1, unused, st));
    const arc_vertex& e = preview.payload_as<shape_arc_polygon>()->vertices[1];
    EXPECT_DOUBLE_EQ(e.x, 0.5);
    EXPECT_DOUBLE_EQ(e.diameter, 1.4142135623730951);
    EXPECT_DOUBLE_EQ(e.start_angle, 225.0);
    EXPECT_DOUBLE_EQ(e.end_angle, -45.0);

    // Straight joints between two arcs can be bent as well.
    set_outline_edit_index(-1);
    // The lower joint has no vertices of its own. Its ends come from the arcs: the left one stops
    // at 270 degrees, (0, -1), and the right one starts there, (2, -1).
    const arc_vertex two_arcs[2] = {{0, 0, 0, 2, 90, 270}, {0, 2, 0, 2, 270, 450}};
    shape_value obround, bent;
    obround.set_arc_polygon(two_arcs, 2);
    ASSERT_TRUE(obround.edit_edge_to_arc({1, -1}, 0.1, bent, st));
    EXPECT_EQ(outline_edit_index(), 1);
    // The new element goes in between the two arcs, at index 1.
    EXPECT_EQ(bent.payload_as<shape_arc_polygon>()->count, 3);
    const pts joint{{0, -1}, {0, -1}, {2, -1}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(st.p[i].x, joint[static_cast<size_t>(i)].x, 1e-12);
        EXPECT_NEAR(st.p[i].y, joint[static_cast<size_t>(i)].y, 1e-12);
    }
    shape_value refused;
    shape_value track;
    track.set_track(0.1, 0.1, {0, 0}, {1, 0}, 0);
    set_outline_edit_index(-1);
    // A track is refused even with the point right on it.
    EXPECT_FALSE(track.edit_edge_to_arc({0.5, 0}, 0.1, refused, st));
}

TEST_F(OutlineEdit, ArcPolygonsEditOnlyTheirPlainParts) {
    // A square whose right side bulges: (0,0), (2,0), an arc about (2,1), (2,2)... (0,2).
    const arc_vertex path[4] = {
        {0, 0, 0, 0, 0, 0}, {0, 2, 0, 0, 0, 0}, {0, 2, 1, 2, -90, 90}, {0, 0, 2, 0, 0, 0}};
    shape_value shape;
    shape.set_arc_polygon(path, 4);
    shape_value out;
    // The arc element's centre is not a vertex to move, nor its chords edges.
    EXPECT_FALSE(shape.edit_move_vertex({2, 1}, 0.1, out, st));
    // (2, 0.5) lies on the straight line between the arc's ends, (2, 0) and (2, 2), which is not
    // part of the outline.
    EXPECT_FALSE(shape.edit_add_vertex({2, 0.5}, 0.1, out, st));
    // The edge from (0, 0) to (2, 0) joins two plain vertices, so it can take a new one.
    ASSERT_TRUE(shape.edit_add_vertex({1, 0}, 0.1, out, st));
    EXPECT_EQ(outline_edit_index(), 1);
    EXPECT_EQ(out.payload_as<shape_arc_polygon>()->count, 5);
    // Any element goes in the delete, the arc included.
    shape_value less;
    // For deleting, the arc is picked by its centre (2, 1), the same point that moving refused
    // above.
    ASSERT_TRUE(shape.edit_delete_vertex({2, 1}, 0.1, less));
    expect_points(points_of(less), {{0, 0}, {2, 0}, {0, 2}});
}

}  // namespace
