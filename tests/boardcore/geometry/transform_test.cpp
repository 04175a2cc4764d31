/*
 * Checks what rotating, mirroring, moving and scaling do to stored shapes, how the copying forms
 * fill a second shape, and how a shape is recognised as a moved copy of another. Rotation and
 * mirroring work about the origin. Some turns change the type: rectangles and tracks with a
 * rectangular pen become polygons, so a pointer from payload_as has to be fetched after the turn.
 * The copying forms need an empty target and leave the source as it was.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "geometry/arc_flatten.h"
#include "geometry/shape.h"

using namespace dova::boardcore;

namespace {

// An ASSERT here returns from the helper only; the calling test runs on. A shape that is no
// polygon stops the helper before the points are read.
void expect_points(const shape_value& s, const std::vector<geo_point>& want, double tol = 1e-12) {
    const auto* g = s.payload_as<shape_polygon>();
    ASSERT_NE(g, nullptr) << "type " << s.type();
    ASSERT_EQ(g->count, static_cast<int32_t>(want.size()));
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(g->points[i].x, want[i].x, tol) << i;
        EXPECT_NEAR(g->points[i].y, want[i].y, tol) << i;
    }
}

TEST(ShapeRotate, TypesThatBecomePolygons) {
    Tbase_shape rect;
    rect.set_rect({1, 2, 3, 5});
    // Angle 0 already turns the rectangle into a polygon, starting at (x1, y1) and running
    // counter-clockwise.
    rect.rotate(0);
    expect_points(rect, {{1, 2}, {3, 2}, {3, 5}, {1, 5}});

    Tbase_shape centred;
    centred.set_center_rect({0, 0}, 2, 4);
    // A quarter turn maps (x, y) to (-y, x): the first corner (-1, -2) lands on (2, -1).
    centred.rotate(90);
    expect_points(centred, {{2, -1}, {2, 1}, {-2, 1}, {-2, -1}});

    struct row {
        const char* name;
        geo_point a, b;
        int32_t rect_pen;
        int32_t type_after;
        int32_t points;
    };
    const std::vector<row> rows{
        {"round pen stays a track", {0, 0}, {1, 1}, 0, SHAPE_TRACK, 0},
        {"rect pen, axis-parallel", {0, 0}, {1, 0}, 1, SHAPE_POLYGON, 4},
        {"rect pen, slanted", {0, 0}, {1, 1}, 1, SHAPE_POLYGON, 6},
    };
    for (const auto& r : rows) {
        // Angle 0 is run as well because the change of type must not depend on the angle.
        for (double angle : {0.0, 30.0}) {
            SCOPED_TRACE(std::string(r.name) + " at " + std::to_string(angle));
            Tbase_shape t;
            t.set_track(0.2, 0.4, r.a, r.b, r.rect_pen);
            t.rotate(angle);
            EXPECT_EQ(t.type(), r.type_after);
            if (r.points) {
                EXPECT_EQ(t.payload_as<shape_polygon>()->count, r.points);
            }
        }
    }
    // The pen turns with the track: a 0.2 by 0.4 pen along (0,0)-(1,0) turned
    // a quarter turn spans 0.4 in x and 1.2 in y.
    Tbase_shape pen;
    pen.set_track(0.2, 0.4, {0, 0}, {1, 0}, 1);
    pen.rotate(90);
    const geo_rect b = pen.get_bounds();
    // Before the turn the sweep is 1 + 0.2 by 0.4; a pen that kept its axes would give 0.2 by 1.4
    // instead.
    EXPECT_NEAR(b.x2 - b.x1, 0.4, 1e-12);
    EXPECT_NEAR(b.y2 - b.y1, 1.2, 1e-12);
}

TEST(ShapeRotate, ArcsAndPaths) {
    Tbase_shape arc;
    arc.set_arc(0.1, {1, 0}, 2, 0, 90);
    // The centre turns about the origin, (1, 0) to (0, 1), and 90 is added to both angles.
    arc.rotate(90);
    const auto* a = arc.payload_as<shape_arc>();
    EXPECT_NEAR(a->cx, 0, 1e-15);
    EXPECT_NEAR(a->cy, 1, 1e-15);
    EXPECT_EQ(a->start_angle, 90);
    EXPECT_EQ(a->end_angle, 180);
    Tbase_shape far;
    far.set_arc(0.1, {1, 0}, 2, 0, 90);
    // Angles are not brought back into 0 to 360: code that reads them has to cope with 400 and
    // 490.
    far.rotate(400);
    EXPECT_EQ(far.payload_as<shape_arc>()->start_angle, 400);
    EXPECT_EQ(far.payload_as<shape_arc>()->end_angle, 490);
    Tbase_shape tiny;
    tiny.set_arc(0.1, {1, 0}, 2, 0, 90);
    tiny.rotate(0.00001);  // at the threshold: nothing moves
    EXPECT_EQ(tiny.payload_as<shape_arc>()->cx, 1);
    EXPECT_EQ(tiny.payload_as<shape_arc>()->start_angle, 0);

    const arc_vertex v[2] = {{0, 1, 0, 0, 0, 0}, {0, 1, 1, 2, 0, 90}};
    Tbase_shape path;
    path.set_arc_polygon(v, 2);
    path.rotate(-90);
    const auto* g = path.payload_as<shape_arc_polygon>();
    EXPECT_NEAR(g->vertices[0].y, -1, 1e-15);
    EXPECT_EQ(g->vertices[0].diameter, 0);  // plain vertices stay plain
    EXPECT_EQ(g->vertices[1].start_angle, -90);
    EXPECT_EQ(g->vertices[1].end_angle, 0);
}

TEST(ShapeMirror, Table) {
    Tbase_shape arc;
    arc.set_arc(0, {1, 1}, 2, 0, 90);
    // Mirroring x maps an angle a to 180 - a, so 0, 90 become 180, 90; a single arc swaps them to
    // keep the smaller first.
    arc.mirror_x();
    EXPECT_EQ(arc.payload_as<shape_arc>()->cx, -1);
    EXPECT_EQ(arc.payload_as<shape_arc>()->start_angle, 90);
    EXPECT_EQ(arc.payload_as<shape_arc>()->end_angle, 180);
    Tbase_shape arc_y;
    arc_y.set_arc(0, {1, 1}, 2, 0, 90);
    // Here a becomes -a: 0, 90 give 0, -90, stored as -90, 0.
    arc_y.mirror_y();
    EXPECT_EQ(arc_y.payload_as<shape_arc>()->cy, -1);
    EXPECT_EQ(arc_y.payload_as<shape_arc>()->start_angle, -90);
    EXPECT_EQ(arc_y.payload_as<shape_arc>()->end_angle, 0);

    const arc_vertex v{0, 1, 0, 2, 0, 90};
    Tbase_shape path;
    path.set_arc_polyline(&v, 1, 0.1);
    path.mirror_x();  // a path vertex keeps its direction of travel: now clockwise
    EXPECT_EQ(path.payload_as<shape_arc_polyline>()->vertices[0].start_angle, 180);
    EXPECT_EQ(path.payload_as<shape_arc_polyline>()->vertices[0].end_angle, 90);

    Tbase_shape rect;
    rect.set_rect({1, 2, 3, 4});
    // The x range 1 to 3 becomes -1 to -3 and is swapped, so x1 stays the smaller edge.
    rect.mirror_x();
    const auto* r = rect.payload_as<geo_rect>();
    EXPECT_EQ(r->x1, -3);
    EXPECT_EQ(r->x2, -1);
    EXPECT_EQ(r->y1, 2);
    // The pointer r is read again after this call, so mirroring has to change the rectangle in
    // place.
    rect.mirror_y();
    EXPECT_EQ(r->y1, -4);
    EXPECT_EQ(r->y2, -2);
}

TEST(ShapeMoveScale, Table) {
    Tbase_shape rect;
    rect.set_rect({0, 0, 1, 1});
    rect.move_by({2, 3});
    const auto* r = rect.payload_as<geo_rect>();
    EXPECT_EQ(r->x1, 2);
    EXPECT_EQ(r->y1, 3);
    EXPECT_EQ(r->x2, 3);
    EXPECT_EQ(r->y2, 4);

    Tbase_shape point;  // a point has its position and moves with the rest
    point.set_point({1, 1});
    point.move_by({2, 3});
    EXPECT_EQ(point.payload_as<geo_point>()->x, 3);
    EXPECT_EQ(point.payload_as<geo_point>()->y, 4);

    Tbase_shape circle;
    circle.set_circle({1, 1}, 1);
    // A circle has one diameter, and it takes the x factor, 1 * 2, while the centre uses both
    // factors.
    circle.scale_xy(2, 3);
    EXPECT_EQ(circle.payload_as<shape_circle>()->cx, 2);
    EXPECT_EQ(circle.payload_as<shape_circle>()->cy, 3);
    EXPECT_EQ(circle.payload_as<shape_circle>()->diameter, 2);

    Tbase_shape track;
    track.set_track(0.1, 0.2, {1, 1}, {2, 2}, 1);
    // The pen width takes the x factor, 0.1 * 2, and its height the y factor, 0.2 * 3.
    track.scale_xy(2, 3);
    const auto* t = track.payload_as<shape_track>();
    EXPECT_EQ(t->w, 0.2);
    EXPECT_NEAR(t->h, 0.6, 1e-15);
    EXPECT_EQ(t->y2, 6);

    // Scaling an arc path first drops the plain vertex that repeats the arc's start.
    const arc_vertex v[3] = {{0, 1, 0, 0, 0, 0}, {0, 0, 0, 2, 0, 90}, {0, -1, 1, 0, 0, 0}};
    Tbase_shape path;
    path.set_arc_polyline(v, 3, 0.1);
    // The arc about the origin starts at (1, 0), where the first vertex lies, so two elements
    // remain; stroke width and arc diameter double along with the coordinates.
    path.scale_xy(2, 2);
    const auto* l = path.payload_as<shape_arc_polyline>();
    ASSERT_EQ(l->count, 2);
    EXPECT_EQ(l->width, 0.2);
    EXPECT_EQ(l->vertices[0].diameter, 4);
    EXPECT_EQ(l->vertices[1].x, -2);
}

TEST(ShapeCopies, RotatedAndMoved) {
    const arc_vertex v[2] = {{0, 0, 0, 0, 0, 0}, {0, 1, 0, 2, 180, 90}};
    Tbase_shape path;
    path.set_arc_polyline(v, 2, 0.1);
    Tbase_shape copy;
    // The copy's arc starts at 180 + 90 = 270, and an arc polyline keeps its type here.
    path.copy_rotated_to(90, copy);
    EXPECT_EQ(copy.type(), SHAPE_ARC_POLYLINE);
    EXPECT_EQ(copy.payload_as<shape_arc_polyline>()->vertices[1].start_angle, 270);
    EXPECT_EQ(path.payload_as<shape_arc_polyline>()->vertices[1].start_angle, 180);  // source unchanged
    EXPECT_EQ(path.payload_as<shape_arc_polyline>()->vertices[1].x, 1);

    Tbase_shape occupied;
    occupied.set_circle({7, 7}, 1);
    // Both calls meet a target that already holds a circle and leave it alone.
    path.copy_rotated_to(90, occupied);
    path.copy_moved_to({1, 1}, occupied);
    EXPECT_EQ(occupied.type(), SHAPE_CIRCLE);
    EXPECT_EQ(occupied.payload_as<shape_circle>()->cx, 7);

    const arc_vertex ring[2] = {{0, 0, 0, 2, 0, 180}, {0, 0, 0, 2, 180, 360}};
    Tbase_shape arc_polygon;
    arc_polygon.set_arc_polygon(ring, 2);
    Tbase_shape flat;
    // Unlike rotate, which keeps an arc polygon, the copying form flattens it into a plain
    // polygon, even at angle 0.
    arc_polygon.copy_rotated_to(0, flat);
    ASSERT_EQ(flat.type(), SHAPE_POLYGON);
    EXPECT_EQ(flat.payload_as<shape_polygon>()->count, arc_path_point_count(ring, 2));

    // One rule for rectangular pens: the rotated copy is what rotate() makes.
    Tbase_shape pen;
    pen.set_track(0.2, 0.4, {0, 0}, {1, 1}, 1);
    Tbase_shape pen_copy;
    pen.copy_rotated_to(30, pen_copy);
    Tbase_shape pen_turned(pen.clone());
    pen_turned.rotate(30);
    EXPECT_TRUE(pen_copy.equals(pen_turned));
    EXPECT_EQ(pen.type(), SHAPE_TRACK);

    Tbase_shape point, none;
    point.set_point({1, 1});
    point.copy_moved_to({1, 1}, none);  // types outside 3..11 are not copied
    EXPECT_FALSE(none.has_payload());

    Tbase_shape moved;
    path.copy_moved_to({2, 3}, moved);
    EXPECT_EQ(moved.payload_as<shape_arc_polyline>()->vertices[1].x, 3);
    EXPECT_EQ(moved.payload_as<shape_arc_polyline>()->vertices[1].y, 3);
    EXPECT_EQ(moved.payload_as<shape_arc_polyline>()->vertices[1].diameter, 2);
}

TEST(ShapeMovedCopy, TolerancesByType) {
    struct row {
        const char* name;
        shape_value a, b;
        bool strict, loose;
        geo_point offset;
    };
    std::vector<row> rows;
    const auto circle = [](geo_point c, double d) {
        shape_value s;
        s.set_circle(c, d);
        return s;
    };
    const auto track = [](geo_point a, geo_point b) {
        shape_value s;
        s.set_track(0.1, 0.1, a, b, 0);
        return s;
    };
    // The two checks are not nested: a diameter 2e-5 off passes only the loose one, a direction
    // 1.9e-4 off only the strict one. The result of one therefore cannot stand in for the other.
    rows.push_back({"circles", circle({5, 5}, 1), circle({0, 0}, 1), true, true, {5, 5}});
    rows.push_back({"diameters 2e-5 apart", circle({5, 5}, 1), circle({0, 0}, 1.00002), false, true, {5, 5}});
    rows.push_back({"diameters 5e-5 apart", circle({5, 5}, 1), circle({0, 0}, 1.00005), false, true, {5, 5}});
    rows.push_back({"diameters 2e-4 apart", circle({5, 5}, 1), circle({0, 0}, 1.0002), false, false, {}});
    rows.push_back({"track directions 1.9e-4 apart", track({3, 3}, {4, 3.00019}), track({0, 0}, {1, 0}), true, false, {3, 3}});
    rows.push_back({"track directions 3e-4 apart", track({3, 3}, {4, 3.0003}), track({0, 0}, {1, 0}), false, false, {}});
    for (auto& r : rows) {
        SCOPED_TRACE(r.name);
        geo_point off{-1, -1};
        EXPECT_EQ(r.a.is_moved_copy_of(r.b, off), r.strict);
        if (r.strict) {
            EXPECT_NEAR(off.x, r.offset.x, 1e-12);
            EXPECT_NEAR(off.y, r.offset.y, 1e-12);
        }
        EXPECT_EQ(r.a.is_moved_copy_of_loose(r.b, off), r.loose);
    }

    const std::vector<geo_point> tri{{0, 0}, {1, 0}, {0, 1}};
    std::vector<geo_point> tri_moved{{2.5, -1}, {3.5, -1}, {2.5, 0}};
    shape_value p, q;
    p.set_polygon(tri_moved.data(), 3);
    q.set_polygon(tri.data(), 3);
    geo_point off;
    // The offset leads from q to p: (2.5, -1) - (0, 0).
    EXPECT_TRUE(p.is_moved_copy_of(q, off));
    EXPECT_EQ(off.x, 2.5);
    EXPECT_EQ(off.y, -1);
    // The other shape is left bit for bit as it was.
    EXPECT_EQ(std::memcmp(q.payload_as<shape_polygon>()->points, tri.data(), sizeof(geo_point) * 3), 0);
    // With a given offset the points are compared after adding it; 0.1 off in y is too much.
    EXPECT_TRUE(p.equals_moved_by(q, {2.5, -1}));
    EXPECT_FALSE(p.equals_moved_by(q, {2.5, -0.9}));

    const arc_vertex v{0, 0, 0, 1, 0, 90};
    shape_value l1, l2;
    l1.set_arc_polyline(&v, 1, 0.1);
    l2.set_arc_polyline(&v, 1, 0.1);
    // Two equal arc polylines still give false, so false does not prove that the shapes differ.
    EXPECT_FALSE(l1.is_moved_copy_of(l2, off));
}

}  // namespace
