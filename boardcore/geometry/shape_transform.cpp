/*
 * Rotates, mirrors, moves and scales a shape_value by editing its payload in place, and builds
 * copies and comparisons on top of those edits. The in-place methods do nothing without a payload.
 * Mirroring and moving share for_each_point, which visits the coordinate pairs of a payload but
 * leaves SHAPE_RECT to its callers. Rotation can replace the payload by a polygon, so the type of
 * a shape may differ afterwards. The copying methods clone first or work on flattened points,
 * which leaves the source as it was. The moved-copy tests derive an offset from two shapes and,
 * for point lists, check it by moving a clone and comparing.
 */
#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/arc_flatten.h"
#include "geometry/plane.h"
#include "geometry/shape.h"
#include "geometry/shape_p.h"
#include "geometry/stroke_outlines.h"

namespace dova::boardcore {

// Transforms of one shape. Rotation is about the origin, counter-clockwise,
// in degrees; angles of arcs and vertices are not normalised.

namespace {

constexpr double rotate_below_deg = 1e-5;
constexpr double mirror_sign = -1.0;
// The direction test for tracks uses these fixed limits and not the tolerance passed in: below
// 2e-4 per axis in the strict test, up to and including 1e-4 in the loose one.
constexpr double track_direction_tol = 2e-4;        // start - end vectors of moved copies
constexpr double track_direction_tol_loose = 1e-4;
constexpr double moved_copy_tol_loose = 1e-4;

// The outline of the rectangular pen swept along the segment, as a polygon.
std::vector<geo_point> rect_pen_outline(geo_point a, geo_point b, double w, double h) {
    // A rectangle swept along a straight segment covers at most a hexagon, so six points are
    // enough. The count returned says how many of them are used.
    geo_point out[6];
    const int32_t n = rect_pen_sweep_outline(out, a, b, w, h);
    return {out, out + n};
}

}  // namespace

point_rotation::point_rotation(double angle_deg) {
    // An angle of exactly 1e-5 does not count as a rotation. On the early return the operator
    // hands points back unchanged, without the rounding that a multiplication by a cosine near 1
    // could bring.
    active = std::fabs(angle_deg) > rotate_below_deg;
    if (!active) return;
    const double a = angle_deg * std::numbers::pi / 180.0;
    c = std::cos(a);
    s = std::sin(a);
}

// Rectangles and segments drawn with a rectangular pen come back as polygons, because their sides
// no longer follow the axes after a turn. This happens even when the angle is below the threshold
// and the points stay put. Code that holds a pointer to the old payload must fetch it again
// afterwards.
void shape_value::rotate(double angle) {
    if (!entry_.payload) return;
    const point_rotation rot(angle);
    // Arc angles must follow the same threshold as the points; otherwise a tiny angle would turn
    // the ends of an arc while its centre stayed.
    const double turn = rot.active ? angle : 0.0;
    // The points arrive by value, already computed from the old payload, so set_polygon can
    // replace that payload without disturbing them.
    const auto to_polygon = [this, &rot](std::vector<geo_point> pts) {
        for (auto& p : pts) p = rot(p);
        set_polygon(pts.data(), static_cast<int32_t>(pts.size()));
    };
    switch (entry_.type) {
    case SHAPE_POINT: {
        auto* p = static_cast<geo_point*>(entry_.payload);
        *p = rot(*p);
        break;
    }
    case SHAPE_RECT: {
        const geo_rect r = *static_cast<geo_rect*>(entry_.payload);
        // The corners run round the outline, not by diagonal, so that they form a valid polygon. A
        // rectangle from (0, 0) to (2, 1) turned by 90 degrees becomes (0, 0), (0, 2), (-1, 2),
        // (-1, 0).
        to_polygon({{r.x1, r.y1}, {r.x2, r.y1}, {r.x2, r.y2}, {r.x1, r.y2}});
        break;
    }
    case SHAPE_CENTER_RECT: {
        const auto r = *static_cast<shape_center_rect*>(entry_.payload);
        const double hw = r.width / 2.0, hh = r.height / 2.0;
        to_polygon({{r.cx - hw, r.cy - hh}, {r.cx + hw, r.cy - hh}, {r.cx + hw, r.cy + hh}, {r.cx - hw, r.cy + hh}});
        break;
    }
    case SHAPE_CIRCLE: {
        auto* c = static_cast<shape_circle*>(entry_.payload);
        const geo_point p = rot({c->cx, c->cy});
        c->cx = p.x;
        c->cy = p.y;
        break;
    }
    case SHAPE_TRACK: {
        auto* t = static_cast<shape_track*>(entry_.payload);
        // The sides of a rectangular pen turn with the shape, so the swept outline is taken first
        // and then rotated as a whole. A round pen looks the same at every angle, and there moving
        // the two ends is enough.
        if (t->rect_pen) {
            to_polygon(rect_pen_outline({t->x1, t->y1}, {t->x2, t->y2}, t->w, t->h));
            break;
        }
        const geo_point a = rot({t->x1, t->y1});
        const geo_point b = rot({t->x2, t->y2});
        t->x1 = a.x;
        t->y1 = a.y;
        t->x2 = b.x;
        t->y2 = b.y;
        break;
    }
    case SHAPE_ARC: {
        auto* a = static_cast<shape_arc*>(entry_.payload);
        const geo_point c = rot({a->cx, a->cy});
        a->cx = c.x;
        a->cy = c.y;
        // Both angles get the same turn, which keeps the sweep and start <= end. An arc from 350
        // to 380 turned by 20 becomes 370 to 400.
        a->start_angle += turn;
        a->end_angle += turn;
        break;
    }
    case SHAPE_POLYLINE: {
        auto* l = static_cast<shape_polyline*>(entry_.payload);
        // Two points form the single segment that rect_pen_outline can sweep. With any other count
        // the shape stays a polyline: its points rotate and w and h keep their values.
        if (l->rect_pen && l->count == 2) {
            to_polygon(rect_pen_outline(l->points[0], l->points[1], l->w, l->h));
            break;
        }
        for (int32_t i = 0; i < l->count; ++i) l->points[i] = rot(l->points[i]);
        break;
    }
    case SHAPE_POLYGON: {
        auto* g = static_cast<shape_polygon*>(entry_.payload);
        for (int32_t i = 0; i < g->count; ++i) g->points[i] = rot(g->points[i]);
        break;
    }
    case SHAPE_ARC_POLYLINE:
    case SHAPE_ARC_POLYGON: {
        // Both arc path payloads carry a vertex array and a count, so one loop below serves the
        // two types.
        arc_vertex* v = entry_.type == SHAPE_ARC_POLYLINE ? static_cast<shape_arc_polyline*>(entry_.payload)->vertices
                                                          : static_cast<shape_arc_polygon*>(entry_.payload)->vertices;
        const int32_t n = entry_.type == SHAPE_ARC_POLYLINE ? static_cast<shape_arc_polyline*>(entry_.payload)->count
                                                            : static_cast<shape_arc_polygon*>(entry_.payload)->count;
        for (int32_t i = 0; i < n; ++i) {
            const geo_point p = rot({v[i].x, v[i].y});
            v[i].x = p.x;
            v[i].y = p.y;
            v[i].start_angle += turn;
            v[i].end_angle += turn;
        }
        break;
    }
    default: break;
    }
}

namespace {

// Applies f(x, y) to every coordinate pair of the payload's geometry and
// g(vertex) to every path vertex; used by mirroring and translation.
template <class F> void for_each_point(int32_t type, void* payload, F&& f) {
    // The coordinates go to f by reference, so f edits the payload directly. Sizes and angles are
    // not visited, and a mirror has to treat the angles itself. SHAPE_RECT falls through to the
    // default and stays unchanged, which is why mirror and move_by deal with it before they call
    // this.
    switch (type) {
    case SHAPE_POINT: {
        auto* p = static_cast<geo_point*>(payload);
        f(p->x, p->y);
        break;
    }
    case SHAPE_CIRCLE: {
        auto* c = static_cast<shape_circle*>(payload);
        f(c->cx, c->cy);
        break;
    }
    case SHAPE_CENTER_RECT: {
        auto* c = static_cast<shape_center_rect*>(payload);
        f(c->cx, c->cy);
        break;
    }
    case SHAPE_TRACK: {
        auto* t = static_cast<shape_track*>(payload);
        f(t->x1, t->y1);
        f(t->x2, t->y2);
        break;
    }
    case SHAPE_ARC: {
        auto* a = static_cast<shape_arc*>(payload);
        f(a->cx, a->cy);
        break;
    }
    case SHAPE_POLYLINE: {
        auto* l = static_cast<shape_polyline*>(payload);
        for (int32_t i = 0; i < l->count; ++i) f(l->points[i].x, l->points[i].y);
        break;
    }
    case SHAPE_POLYGON: {
        auto* g = static_cast<shape_polygon*>(payload);
        for (int32_t i = 0; i < g->count; ++i) f(g->points[i].x, g->points[i].y);
        break;
    }
    case SHAPE_ARC_POLYLINE: {
        auto* l = static_cast<shape_arc_polyline*>(payload);
        for (int32_t i = 0; i < l->count; ++i) f(l->vertices[i].x, l->vertices[i].y);
        break;
    }
    case SHAPE_ARC_POLYGON: {
        auto* g = static_cast<shape_arc_polygon*>(payload);
        for (int32_t i = 0; i < g->count; ++i) f(g->vertices[i].x, g->vertices[i].y);
        break;
    }
    default: break;
    }
}

// The vertices of an arc path payload, or an empty span.
std::pair<arc_vertex*, int32_t> path_vertices(int32_t type, void* payload) {
    // The pointer leads into the payload, so writes through it change the shape, but the count is
    // a copy. For other types the count is 0 and a loop over the result does not run.
    if (type == SHAPE_ARC_POLYLINE) {
        auto* l = static_cast<shape_arc_polyline*>(payload);
        return {l->vertices, l->count};
    }
    if (type == SHAPE_ARC_POLYGON) {
        auto* g = static_cast<shape_arc_polygon*>(payload);
        return {g->vertices, g->count};
    }
    return {nullptr, 0};
}

}  // namespace

// Mirroring negates one coordinate. Arc angles reflect about 90 degrees for
// x (180 - a) and about 0 for y (-a); a SHAPE_ARC also exchanges its angles so
// that start <= end holds, while a path vertex keeps its direction of travel.
void shape_value::mirror(bool negate_x) {
    if (!entry_.payload) return;
    const double base = negate_x ? 180.0 : 0.0;
    // A rectangle needs its two edges exchanged as well as negated. With x1 = 1 and x2 = 3,
    // mirroring in x gives x1 = -3 and x2 = -1, so x1 <= x2 still holds.
    if (entry_.type == SHAPE_RECT) {
        auto* r = static_cast<geo_rect*>(entry_.payload);
        double& lo = negate_x ? r->x1 : r->y1;
        double& hi = negate_x ? r->x2 : r->y2;
        // Saved because the next line overwrites lo, and hi needs the old value.
        const double old_lo = lo;
        lo = mirror_sign * hi;
        hi = mirror_sign * old_lo;
        return;
    }
    // For a centre rectangle or a circle moving the centre is enough, since both are symmetric
    // about it.
    for_each_point(entry_.type, entry_.payload, [negate_x](double& x, double& y) { (negate_x ? x : y) *= mirror_sign; });
    if (auto* a = payload_as<shape_arc>()) {
        // An arc from 10 to 60 mirrored in x becomes 120 to 170: 180 - 60 is the new start and 180
        // - 10 the new end, and the sweep of 50 is kept. The old start is saved because the next
        // line overwrites it.
        const double s = a->start_angle;
        a->start_angle = base - a->end_angle;
        a->end_angle = base - s;
    }
    auto [v, n] = path_vertices(entry_.type, entry_.payload);
    for (int32_t i = 0; i < n; ++i) {
        // No exchange here: a vertex from 0 to 90 mirrored in x runs from 180 to 90, so its start
        // remains the point where the path enters the arc.
        v[i].start_angle = base - v[i].start_angle;
        v[i].end_angle = base - v[i].end_angle;
    }
}

// The name tells which coordinate changes sign: mirror_x negates x and so reflects about the y
// axis.
void shape_value::mirror_x() { mirror(true); }
void shape_value::mirror_y() { mirror(false); }

void shape_value::move_by(geo_point offset) {
    if (!entry_.payload) return;
    // Handled here because for_each_point skips rectangles. Both corners take the same offset, so
    // width and height stay as they were.
    if (entry_.type == SHAPE_RECT) {
        auto* r = static_cast<geo_rect*>(entry_.payload);
        r->x1 += offset.x;
        r->x2 += offset.x;
        r->y1 += offset.y;
        r->y2 += offset.y;
        return;
    }
    for_each_point(entry_.type, entry_.payload, [&](double& x, double& y) {
        x += offset.x;
        y += offset.y;
    });
}

// Lengths with separate x and y extents take the matching factor, while a diameter or a round
// width has one value and takes sx. Angles are not touched.
void shape_value::scale_xy(double sx, double sy) {
    if (!entry_.payload) return;
    switch (entry_.type) {
    case SHAPE_RECT: {
        auto* r = static_cast<geo_rect*>(entry_.payload);
        r->x1 *= sx;
        r->x2 *= sx;
        r->y1 *= sy;
        r->y2 *= sy;
        break;
    }
    case SHAPE_CENTER_RECT: {
        auto* c = static_cast<shape_center_rect*>(entry_.payload);
        c->cx *= sx;
        c->width *= sx;
        c->cy *= sy;
        c->height *= sy;
        break;
    }
    case SHAPE_CIRCLE: {
        auto* c = static_cast<shape_circle*>(entry_.payload);
        c->cx *= sx;
        // The circle stays a circle even when the factors differ. With sx = 2 and sy = 3, centre
        // (1, 1) and diameter 4 become centre (2, 3) and diameter 8.
        c->diameter *= sx;
        c->cy *= sy;
        break;
    }
    case SHAPE_TRACK: {
        auto* t = static_cast<shape_track*>(entry_.payload);
        t->x1 *= sx;
        t->x2 *= sx;
        // The width goes with x and the height h with y, as suits the sides of a rectangular pen;
        // for a round pen the width is thereby scaled by sx.
        t->w *= sx;
        t->y1 *= sy;
        t->y2 *= sy;
        t->h *= sy;
        break;
    }
    case SHAPE_ARC: {
        auto* a = static_cast<shape_arc*>(entry_.payload);
        a->width *= sx;
        a->cx *= sx;
        a->diameter *= sx;
        a->cy *= sy;
        break;
    }
    case SHAPE_POLYLINE: {
        auto* l = static_cast<shape_polyline*>(entry_.payload);
        l->w *= sx;
        l->h *= sy;
        for (int32_t i = 0; i < l->count; ++i) l->points[i] = {l->points[i].x * sx, l->points[i].y * sy};
        break;
    }
    case SHAPE_POINT:
    case SHAPE_POLYGON:
        for_each_point(entry_.type, entry_.payload, [&](double& x, double& y) {
            x *= sx;
            y *= sy;
        });
        break;
    case SHAPE_ARC_POLYLINE:
    case SHAPE_ARC_POLYGON: {
        // A pointer to the count inside the payload, not a copy, so the count handed on below is
        // the shape's own.
        int32_t* count = entry_.type == SHAPE_ARC_POLYLINE ? &static_cast<shape_arc_polyline*>(entry_.payload)->count
                                                           : &static_cast<shape_arc_polygon*>(entry_.payload)->count;
        auto [v, n] = path_vertices(entry_.type, entry_.payload);
        arc_path_drop_joint_vertices(v, *count, entry_.type == SHAPE_ARC_POLYGON);
        if (auto* l = payload_as<shape_arc_polyline>()) l->width *= sx;
        // The bound is read from *count after the joint vertices are dropped. The n from
        // path_vertices was taken before that call and may be out of date.
        for (int32_t i = 0; i < *count; ++i) {
            v[i].width *= sx;
            v[i].x *= sx;
            v[i].diameter *= sx;
            v[i].y *= sy;
        }
        (void)n;
        break;
    }
    default: break;
    }
}

shape_value shape_value::rotated_clone(double angle) const {
    // The clone takes the rotation, and with it a possible change to a polygon; this shape keeps
    // its type and geometry.
    shape_value copy = clone();
    copy.rotate(angle);
    return copy;
}

void shape_value::copy_rotated_to(double angle, shape_value& dest) const {
    // The call leaves dest untouched if it already holds a shape, if there is no source payload,
    // or if the type is outside the range. Nothing is reported, so the caller has to look at dest.
    // The range test relies on the numeric order of the type codes, which matters when a new one
    // is added.
    if (dest.has_payload() || !entry_.payload || entry_.type < SHAPE_RECT || entry_.type > SHAPE_ARC_POLYGON) return;
    if (const auto* g = payload_as<shape_arc_polygon>()) {
        // The vector is sized by the point count first and then cut to the number of points really
        // written. The result is a plain polygon, whereas rotate would keep the arcs of an arc
        // polygon.
        std::vector<geo_point> pts(static_cast<size_t>(arc_path_point_count(g->vertices, g->count)));
        pts.resize(static_cast<size_t>(arc_path_to_points(g->vertices, g->count, pts.data())));
        rotate_points(pts.data(), static_cast<int32_t>(pts.size()), angle);
        dest.set_polygon(pts.data(), static_cast<int32_t>(pts.size()));
        return;
    }
    dest = rotated_clone(angle);
}

void shape_value::copy_moved_to(geo_point offset, shape_value& dest) const {
    if (dest.has_payload() || !entry_.payload || entry_.type < SHAPE_RECT || entry_.type > SHAPE_ARC_POLYGON) return;
    // No flattening here, unlike copy_rotated_to: a move keeps the type, so an arc polygon stays
    // one.
    shape_value copy = clone();
    copy.move_by(offset);
    dest = std::move(copy);
}

bool shape_value::equals_moved_by(const shape_value& other, geo_point offset) const {
    // The offset is applied to a clone of other, so neither operand changes.
    shape_value moved = other.clone();
    moved.move_by(offset);
    return equals(moved);
}

// The offset leads from other to this shape. Simple types are compared by size and direction, and
// their offset is written on success only. Point lists need a candidate offset before they can be
// compared, so there it is written even when the result is false; callers must not use it then.
bool shape_value::moved_copy_test(const shape_value& other, geo_point& offset, double tol, bool loose) const {
    const void* a = entry_.payload;
    const void* b = other.entry_.payload;
    if (!a || !b || entry_.type != other.entry_.type) return false;
    const auto near = [tol](double x, double y) { return std::fabs(x - y) <= tol; };
    switch (entry_.type) {
    case SHAPE_RECT: {
        const auto& p = *static_cast<const geo_rect*>(a);
        const auto& q = *static_cast<const geo_rect*>(b);
        // Position is free in this test, so the extents alone decide. Rectangles with x1 = 5 and
        // x1 = 2 and equal extents give an offset of 3 in x.
        if (!near(p.x2 - p.x1, q.x2 - q.x1) || !near(p.y2 - p.y1, q.y2 - q.y1)) return false;
        offset = {p.x1 - q.x1, p.y1 - q.y1};
        return true;
    }
    case SHAPE_CENTER_RECT: {
        const auto& p = *static_cast<const shape_center_rect*>(a);
        const auto& q = *static_cast<const shape_center_rect*>(b);
        if (!near(p.width, q.width) || !near(p.height, q.height)) return false;
        offset = {p.cx - q.cx, p.cy - q.cy};
        return true;
    }
    case SHAPE_CIRCLE: {
        const auto& p = *static_cast<const shape_circle*>(a);
        const auto& q = *static_cast<const shape_circle*>(b);
        if (!near(p.diameter, q.diameter)) return false;
        offset = {p.cx - q.cx, p.cy - q.cy};
        return true;
    }
    case SHAPE_TRACK: {
        const auto& p = *static_cast<const shape_track*>(a);
        const auto& q = *static_cast<const shape_track*>(b);
        // Comparing start-to-end vectors makes the order of the ends count: (0, 0) to (10, 0) and
        // the same track drawn backwards give -10 and 10, a difference of 20, and do not match.
        const double ddx = std::fabs((p.x1 - p.x2) - (q.x1 - q.x2));
        const double ddy = std::fabs((p.y1 - p.y2) - (q.y1 - q.y2));
        const bool direction_ok = loose ? ddx <= track_direction_tol_loose && ddy <= track_direction_tol_loose
                                        : ddx < track_direction_tol && ddy < track_direction_tol;
        if (!direction_ok || p.rect_pen != q.rect_pen || !near(p.w, q.w)) return false;
        offset = {p.x1 - q.x1, p.y1 - q.y1};
        return true;
    }
    case SHAPE_ARC: {
        const auto& p = *static_cast<const shape_arc*>(a);
        const auto& q = *static_cast<const shape_arc*>(b);
        // Angles are compared as stored, without reduction to one turn, so an arc from 0 to 90
        // does not match one from 360 to 450.
        if (!near(p.start_angle, q.start_angle) || !near(p.end_angle, q.end_angle) || !near(p.width, q.width) ||
            !near(p.diameter, q.diameter))
            return false;
        offset = {p.cx - q.cx, p.cy - q.cy};
        return true;
    }
    case SHAPE_POLYLINE: {
        const auto& p = *static_cast<const shape_polyline*>(a);
        const auto& q = *static_cast<const shape_polyline*>(b);
        // The count is tested before points[0] is read, and unequal counts are refused before a
        // clone is made.
        if (p.count < 1 || p.count != q.count || p.rect_pen != q.rect_pen || !near(p.w, q.w) || !near(p.h, q.h))
            return false;
        // The first points fix the offset, which pairs the two lists from index 0 on. The same
        // outline started at another vertex therefore yields a different candidate.
        offset = {p.points[0].x - q.points[0].x, p.points[0].y - q.points[0].y};
        // The tolerance does not travel into this call: for a polyline it governs the pen sizes,
        // and equals decides about the points.
        return equals_moved_by(other, offset);
    }
    case SHAPE_POLYGON: {
        const auto& p = *static_cast<const shape_polygon*>(a);
        const auto& q = *static_cast<const shape_polygon*>(b);
        if (p.count < 1 || p.count != q.count) return false;
        offset = {p.points[0].x - q.points[0].x, p.points[0].y - q.points[0].y};
        return equals_moved_by(other, offset);
    }
    case SHAPE_ARC_POLYGON: {
        const auto& p = *static_cast<const shape_arc_polygon*>(a);
        const auto& q = *static_cast<const shape_arc_polygon*>(b);
        if (p.count < 1 || p.count != q.count) return false;
        // Vertex positions alone give the offset; diameters and angles are left to the comparison
        // in equals_moved_by.
        offset = {p.vertices[0].x - q.vertices[0].x, p.vertices[0].y - q.vertices[0].y};
        return equals_moved_by(other, offset);
    }
    default: return false;  // arc polylines and points are never moved copies
    }
}

bool shape_value::is_moved_copy_of(const shape_value& other, geo_point& offset) const {
    return moved_copy_test(other, offset, shape_equal_tolerance, false);
}

bool shape_value::is_moved_copy_of_loose(const shape_value& other, geo_point& offset) const {
    // The wider tolerance reaches the sizes and angles tested with near. Polygons and arc polygons
    // do not use it, so for them both variants give the same result.
    return moved_copy_test(other, offset, moved_copy_tol_loose, true);
}

}  // namespace dova::boardcore
