#include <cmath>
#include <utility>
#include <vector>

#include "geometry/hull.h"
#include "geometry/list_progress.h"
#include "geometry/polygon_operations.h"
#include "geometry/shape.h"
#include "geometry/shape_list.h"

namespace dova::boardcore {

namespace {

// A contour as a filled shape: a polygon or an arc polygon.
shape_value filled_shape(const contour& c) {
    shape_value shape;
    if (!c.points.empty())
        shape.set_polygon(c.points.data(), static_cast<int32_t>(c.points.size()));
    else
        shape.set_arc_polygon(c.arcs.data(), static_cast<int32_t>(c.arcs.size()));
    return shape;
}

// A filled polygon or arc polygon offset by distance through the installed
// polygon operations. The outer contour of largest area replaces the shape;
// when nothing is left the shape keeps its type with no points (always so
// for a polygon under three points). The other outer contours come back as
// shapes, in the order computed. When the offset cannot run the shape stays
// as it was.
std::vector<shape_value> offset_filled(shape_value& shape, double distance) {
    contour working;
    if (const auto* p = shape.payload_as<shape_polygon>()) {
        if (p->count > 0) working.points.assign(p->points, p->points + p->count);
    } else if (const auto* a = shape.payload_as<shape_arc_polygon>()) {
        if (a->count > 0) working.arcs.assign(a->vertices, a->vertices + a->count);
    } else {
        return {};
    }
    const int32_t type = shape.type();
    std::optional<split_offset> result = offset_contour(working, distance);
    if (!result) return {};
    const contour& kept = result->largest;
    // An outward offset never removes an area: nothing back means the offset
    // failed, and the shape is kept rather than lost.
    if (distance > 0.0 && !working.too_small() && kept.empty()) return {};
    if (!kept.empty()) {
        shape = filled_shape(kept);
    } else if (type == SHAPE_POLYGON) {
        shape.set_polygon(nullptr, 0);
    } else {
        shape.set_arc_polygon(nullptr, 0);
    }
    std::vector<shape_value> pieces;
    for (const contour& c : result->split)
        if (!c.empty()) pieces.push_back(filled_shape(c));
    return pieces;
}

// Shrinks a size by delta, to 0 when delta is not smaller.
double shrunk(double size, double delta) { return delta < size ? size - delta : 0.0; }

// Moves p by d toward q; nothing when the two coincide.
void move_toward(geo_point& p, geo_point q, double d) {
    const double len = std::hypot(q.x - p.x, q.y - p.y);
    if (len == 0.0) return;
    p.x += (q.x - p.x) / len * d;
    p.y += (q.y - p.y) / len * d;
}

constexpr double rectangle_area_tolerance = 1e-5;

// Moves two opposite sides of a four-point rectangle polygon inward by d:
// across the shorter sides when narrowing (the long sides move), along them
// when shortening.
void inset_rectangle_polygon(shape_polygon& poly, double d, bool narrowing) {
    if (poly.count != 4 || !poly.points) return;
    geo_point* p = poly.points;
    const double s1 = std::hypot(p[1].x - p[0].x, p[1].y - p[0].y);
    const double s2 = std::hypot(p[2].x - p[1].x, p[2].y - p[1].y);
    if (std::fabs(polygon_area(4, p) - s1 * s2) >= rectangle_area_tolerance) return;
    const double t = 2.0 * d;
    if (!(s1 > t && s2 > t) || s1 == s2) return;
    // Side P0P1 shrinks (with P3P2) when it is the shorter side and we
    // narrow, or the longer one and we shorten; otherwise P1P2 with P0P3.
    if ((s1 < s2) == narrowing) {
        move_toward(p[0], p[1], d);
        move_toward(p[1], p[0], d);
        move_toward(p[2], p[3], d);
        move_toward(p[3], p[2], d);
    } else {
        move_toward(p[2], p[1], d);
        move_toward(p[1], p[2], d);
        move_toward(p[0], p[3], d);
        move_toward(p[3], p[0], d);
    }
}

}  // namespace

void shape_value::grow(double delta) {
    switch (entry_.type) {
    case SHAPE_RECT:
        if (auto* r = payload_as<geo_rect>()) {
            r->x1 -= delta / 2;
            r->y1 -= delta / 2;
            r->x2 += delta / 2;
            r->y2 += delta / 2;
        }
        break;
    case SHAPE_CENTER_RECT:
        if (auto* r = payload_as<shape_center_rect>()) {
            r->width += delta;
            r->height += delta;
        }
        break;
    case SHAPE_CIRCLE:
        if (auto* c = payload_as<shape_circle>()) c->diameter += delta;
        break;
    case SHAPE_TRACK:
        if (auto* t = payload_as<shape_track>()) {
            t->w += delta;
            t->h += delta;
        }
        break;
    case SHAPE_POLYLINE:
        if (auto* p = payload_as<shape_polyline>()) {
            p->w += delta;
            p->h += delta;
        }
        break;
    case SHAPE_ARC:
        if (auto* a = payload_as<shape_arc>()) a->width += delta;
        break;
    case SHAPE_ARC_POLYLINE:
        if (auto* p = payload_as<shape_arc_polyline>()) p->width += delta;
        break;
    case SHAPE_POLYGON:
    case SHAPE_ARC_POLYGON:
        offset_filled(*this, delta);
        break;
    default:
        break;
    }
}

std::vector<shape_value> shape_value::shrink(double delta) {
    switch (entry_.type) {
    case SHAPE_POINT:
        // The point keeps its type but no longer has a position.
        clear();
        entry_.type = SHAPE_POINT;
        break;
    case SHAPE_RECT:
        if (auto* r = payload_as<geo_rect>()) {
            const auto axis = [delta](double& lo, double& hi) {
                if (delta < hi - lo) {
                    lo += delta / 2;
                    hi -= delta / 2;
                } else {
                    lo = hi = (lo + hi) / 2;
                }
            };
            axis(r->x1, r->x2);
            axis(r->y1, r->y2);
        }
        break;
    case SHAPE_CENTER_RECT:
        if (auto* r = payload_as<shape_center_rect>()) {
            if (delta < r->width && delta < r->height) {
                r->width -= delta;
                r->height -= delta;
            } else {
                r->width = r->height = 0.0;
            }
        }
        break;
    case SHAPE_CIRCLE:
        if (auto* c = payload_as<shape_circle>()) c->diameter = shrunk(c->diameter, delta);
        break;
    case SHAPE_TRACK:
        if (auto* t = payload_as<shape_track>()) {
            if (delta < t->w && delta < t->h) {
                t->w -= delta;
                t->h -= delta;
            } else {
                t->w = t->h = 0.0;
            }
        }
        break;
    case SHAPE_POLYLINE:
        if (auto* p = payload_as<shape_polyline>()) {
            if (delta < p->w && delta < p->h) {
                p->w -= delta;
                p->h -= delta;
            } else {
                p->w = p->h = 0.0;
            }
        }
        break;
    case SHAPE_ARC:
        if (auto* a = payload_as<shape_arc>()) a->width = shrunk(a->width, delta);
        break;
    case SHAPE_ARC_POLYLINE:
        if (auto* p = payload_as<shape_arc_polyline>()) p->width = shrunk(p->width, delta);
        break;
    case SHAPE_POLYGON:
    case SHAPE_ARC_POLYGON:
        return offset_filled(*this, -delta);
    default:
        break;
    }
    return {};
}

void shape_value::narrow(double d) {
    const double t = 2.0 * d;
    if (auto* r = payload_as<shape_center_rect>()) {
        if (!(r->width > t && r->height > t)) return;
        if (r->width < r->height)
            r->width -= t;
        else if (r->height < r->width)
            r->height -= t;
    } else if (auto* k = payload_as<shape_track>()) {
        if (k->w > t && k->h > t) k->w -= t;
    } else if (auto* p = payload_as<shape_polygon>()) {
        inset_rectangle_polygon(*p, d, true);
    }
}

void shape_value::shorten(double d) {
    const double t = 2.0 * d;
    if (auto* r = payload_as<shape_center_rect>()) {
        if (!(r->width > t && r->height > t)) return;
        if (r->width > r->height)
            r->width -= t;
        else if (r->height > r->width)
            r->height -= t;
    } else if (auto* k = payload_as<shape_track>()) {
        geo_point a{k->x1, k->y1}, b{k->x2, k->y2};
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        if (!(t < len && len > 1e-5)) return;
        move_toward(a, {k->x2, k->y2}, d);
        move_toward(b, {k->x1, k->y1}, d);
        k->x1 = a.x;
        k->y1 = a.y;
        k->x2 = b.x;
        k->y2 = b.y;
    } else if (auto* p = payload_as<shape_polygon>()) {
        inset_rectangle_polygon(*p, d, false);
    }
}

void Tbase_shapeEx::grow_all(double delta) {
    for (size_t i = 0; i < shapes_.size(); ++i) {
        report_list_progress(i, shapes_.size());
        own(i);
        shapes_[i].grow(delta);
    }
}

void Tbase_shapeEx::shrink_all(double delta) {
    const size_t n = shapes_.size();
    std::vector<shape_value> shapes;
    std::vector<int32_t> tags;
    shapes.reserve(n);
    tags.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        report_list_progress(i, n);
        own(i);
        std::vector<shape_value> pieces = shapes_[i].shrink(delta);
        // A shape without a tag keeps what the list would have stamped on
        // it; the pieces split off it carry the same tag.
        const int32_t tag = tag_of(i);
        shapes.push_back(std::move(shapes_[i]));
        tags.push_back(tag);
        for (shape_value& piece : pieces) {
            shapes.push_back(std::move(piece));
            tags.push_back(tag);
        }
    }
    shapes_ = std::move(shapes);
    tags_ = std::move(tags);
    lent_.assign(shapes_.size(), 0);
}

}  // namespace dova::boardcore
