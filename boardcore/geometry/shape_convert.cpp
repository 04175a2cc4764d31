// Shape conversions of the edit commands: a shape into the filled region it
// covers, into a zero-width path along its outline, and chains of points into
// paths of arcs.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/arc_fit.h"
#include "geometry/arc_flatten.h"
#include "geometry/plane.h"
#include "geometry/polygon_operations.h"
#include "geometry/shape.h"
#include "geometry/shape_list.h"
#include "geometry/stroke_outlines.h"

namespace dova::boardcore {

namespace {

// A stroke narrower than this has no outline of its own [in].
constexpr double stroke_has_width_in = 1e-6;
// An arc polygon's first element sweeping less than this closes the outline
// path as a copy of itself [deg].
constexpr double closing_arc_sweep_deg = 0.001;

// The new shape: points of a polygon or polyline, or elements of an arc path.
struct outline {
    std::vector<geo_point> points;
    std::vector<arc_vertex> vertices;
};

// Round pen: both end caps and a plain vertex back at the first cap's start.
std::vector<arc_vertex> round_pen_outline(geo_point a, geo_point b, double w) {
    arc_vertex caps[2];
    make_track_end_arcs(a.x, a.y, b.x, b.y, w, caps);
    const geo_point back = arc_vertex_start_point(caps[0]);
    return {caps[0], caps[1], arc_vertex{0.0, back.x, back.y, 0.0, 0.0, 0.0}};
}

// Rectangular pen: the swept outline closed by its first point again.
std::vector<geo_point> rect_pen_outline(geo_point a, geo_point b, double w, double h) {
    geo_point swept[6];
    const int32_t n = rect_pen_sweep_outline(swept, a, b, w, h);
    std::vector<geo_point> out(swept, swept + n);
    out.push_back(swept[0]);
    return out;
}

// The outline of a straight stroke, for either pen.
outline stroke_outline(geo_point a, geo_point b, double w, double h, int32_t rect_pen) {
    outline o;
    if (rect_pen)
        o.points = rect_pen_outline(a, b, w, h);
    else
        o.vertices = round_pen_outline(a, b, w);
    return o;
}

// Once round the stroked arc: inner arc, end cap, outer arc back, start cap.
std::vector<arc_vertex> arc_band(const shape_arc& a) {
    const double s = a.start_angle, e = a.end_angle, r = a.diameter / 2.0;
    const auto on_centre_line = [&](double deg) {
        const double t = deg * std::numbers::pi / 180.0;
        return geo_point{a.cx + r * std::cos(t), a.cy + r * std::sin(t)};
    };
    const geo_point pe = on_centre_line(e), ps = on_centre_line(s);
    return {arc_vertex{0.0, a.cx, a.cy, a.diameter - a.width, s, e},
            arc_vertex{0.0, pe.x, pe.y, a.width, e + 180.0, e},
            arc_vertex{0.0, a.cx, a.cy, a.diameter + a.width, e, s},
            arc_vertex{0.0, ps.x, ps.y, a.width, s, s - 180.0}};
}

// Joins of a round-pen path turning by less than this are straight [deg].
constexpr double straight_join_deg = 1e-6;
// Consecutive path points closer than this are one point [in].
constexpr double same_point_in = 1e-9;

// The left side of a round-pen path in its own direction and the cap round
// its last point: an arc about each outer corner, the meeting point of the
// offset edges at each inner corner. False when an inner corner's offset
// edges do not meet within both segments (a turn too tight for the width).
bool round_pen_side(const std::vector<geo_point>& p, double w, std::vector<arc_vertex>& out) {
    const double r = w / 2.0;
    const size_t n = p.size();
    for (size_t i = 1; i + 1 < n; ++i) {
        const double in = point_direction_deg(p[i - 1], p[i]);
        double turn = point_direction_deg(p[i], p[i + 1]) - in;
        turn = std::remainder(turn, 360.0);  // (-180, 180]
        if (std::fabs(turn) < straight_join_deg) continue;
        if (turn < 0.0) {  // right turn: the left side goes round the corner
            out.push_back(arc_vertex{0.0, p[i].x, p[i].y, w, in + 90.0, in + 90.0 + turn});
            continue;
        }
        const double reach = r * std::tan(turn / 2.0 * std::numbers::pi / 180.0);
        const double before = std::hypot(p[i].x - p[i - 1].x, p[i].y - p[i - 1].y);
        const double after = std::hypot(p[i + 1].x - p[i].x, p[i + 1].y - p[i].y);
        if (!(reach <= before && reach <= after)) return false;
        const double bisector = (in + turn / 2.0 + 90.0) * std::numbers::pi / 180.0;
        const double to_corner = r / std::cos(turn / 2.0 * std::numbers::pi / 180.0);
        out.push_back(arc_vertex{0.0, p[i].x + to_corner * std::cos(bisector), p[i].y + to_corner * std::sin(bisector),
                                 0.0, 0.0, 0.0});
    }
    const double last = point_direction_deg(p[n - 2], p[n - 1]) + 90.0;
    out.push_back(arc_vertex{0.0, p[n - 1].x, p[n - 1].y, w, last, last - 180.0});
    return true;
}

// The outline of a round-pen path of three or more points as one closed arc
// path: the left side with the end cap, then the other side back with the
// start cap. Only where that outline is simple: false when two segments that
// do not meet come within the width of each other (a path that loops or
// closes on itself covers an area with holes or overlaps) or an inner turn
// is too tight.
bool round_pen_path_outline(const geo_point* points, int32_t count, double w, std::vector<arc_vertex>& out) {
    std::vector<geo_point> p;
    for (int32_t i = 0; i < count; ++i)
        if (p.empty() || std::hypot(points[i].x - p.back().x, points[i].y - p.back().y) >= same_point_in)
            p.push_back(points[i]);
    if (p.size() < 2) return false;
    for (size_t i = 0; i + 1 < p.size(); ++i)
        for (size_t j = i + 2; j + 1 < p.size(); ++j)
            if (segments_within_half_width(p[i], p[i + 1], 2.0 * w, p[j], p[j + 1])) return false;
    out.clear();
    if (!round_pen_side(p, w, out)) return false;
    std::reverse(p.begin(), p.end());
    return round_pen_side(p, w, out);
}

std::vector<geo_point> rect_corners_as_stored(const geo_rect& r) {
    return {{r.x1, r.y1}, {r.x2, r.y1}, {r.x2, r.y2}, {r.x1, r.y2}};
}

std::vector<geo_point> center_rect_corners(const shape_center_rect& r) {
    const double hw = r.width / 2.0, hh = r.height / 2.0;
    return {{r.cx - hw, r.cy - hh}, {r.cx + hw, r.cy - hh}, {r.cx + hw, r.cy + hh}, {r.cx - hw, r.cy + hh}};
}

std::vector<arc_vertex> circle_halves(const shape_circle& c) {
    return {arc_vertex{0.0, c.cx, c.cy, c.diameter, 0.0, 180.0}, arc_vertex{0.0, c.cx, c.cy, c.diameter, 180.0, 360.0}};
}

// Puts a stroked arc's angles in order in its own payload.
void order_arc_angles(shape_arc& a) {
    if (a.start_angle > a.end_angle) std::swap(a.start_angle, a.end_angle);
}

// The outline of a shape whose region and outline path share it; false when
// the shape is not converted.
bool common_outline(shape_value& s, outline& o) {
    switch (s.type()) {
    case SHAPE_RECT: o.points = rect_corners_as_stored(*s.payload_as<geo_rect>()); return true;
    case SHAPE_CENTER_RECT: o.points = center_rect_corners(*s.payload_as<shape_center_rect>()); return true;
    case SHAPE_CIRCLE: o.vertices = circle_halves(*s.payload_as<shape_circle>()); return true;
    case SHAPE_TRACK: {
        const shape_track& t = *s.payload_as<shape_track>();
        if (!(t.w > stroke_has_width_in)) return false;
        o = stroke_outline({t.x1, t.y1}, {t.x2, t.y2}, t.w, t.h, t.rect_pen);
        return true;
    }
    case SHAPE_ARC: {
        shape_arc& a = *s.payload_as<shape_arc>();
        order_arc_angles(a);
        if (!(a.width > stroke_has_width_in)) return false;
        o.vertices = arc_band(a);
        return true;
    }
    case SHAPE_POLYLINE: {
        const shape_polyline& l = *s.payload_as<shape_polyline>();
        if (l.count != 2 || !l.points || !(l.w > stroke_has_width_in)) return false;
        o = stroke_outline(l.points[0], l.points[1], l.w, l.h, l.rect_pen);
        return true;
    }
    default: return false;
    }
}

// The area a wide path sweeps as the installed polygon operations unite its
// segments' outlines (round-ended for a round pen, the swept pen rectangle
// for a rectangular one). False when the union cannot run or is not one
// outline without holes: a path that closes into a ring or falls into pieces
// covers more than one shape value can hold, so it stays a path.
bool swept_union(const shape_value& path, shape_value& out) {
    const polygon_operations* ops = installed_polygon_operations();
    if (!ops) return false;
    Tbase_shapeEx swept;
    swept.set_current_tag(1);
    swept.add_shape(path.clone());
    // Holes come back as further shapes with negative tags.
    if (!ops->unite(swept) || swept.size() != 1 || swept.tags().empty() || swept.tags()[0] < 0) return false;
    const int32_t type = swept.at(0).type();
    if (type != SHAPE_POLYGON && type != SHAPE_ARC_POLYGON) return false;
    out = swept.at(0).clone();
    return true;
}

int32_t count_of(const std::vector<geo_point>& v) { return static_cast<int32_t>(v.size()); }
int32_t count_of(const std::vector<arc_vertex>& v) { return static_cast<int32_t>(v.size()); }

}  // namespace

void shape_value::to_region() {
    if (!has_payload()) return;
    outline o;
    const shape_polyline* l = payload_as<shape_polyline>();
    if (l && l->count > 2 && l->points && l->w > stroke_has_width_in) {
        // A longer round-pen path whose outline is simple gets it exactly;
        // any other wide path becomes the union of its segments' outlines.
        if (l->rect_pen || !round_pen_path_outline(l->points, l->count, l->w, o.vertices)) {
            shape_value region;
            if (swept_union(*this, region)) *this = std::move(region);
            return;
        }
    } else if (!common_outline(*this, o)) {
        return;
    }
    clear();
    if (o.vertices.empty())
        set_polygon(o.points.data(), count_of(o.points));
    else
        set_arc_polygon(o.vertices.data(), count_of(o.vertices));
}

void shape_value::to_outline_stroke(int32_t kind) {
    if (!has_payload() || kind != type() - SHAPE_RECT) return;
    outline o;
    switch (type()) {
    case SHAPE_POLYGON: {
        const shape_polygon& p = *payload_as<shape_polygon>();
        if (p.count > 0 && p.points) {
            o.points.assign(p.points, p.points + p.count);
            o.points.push_back(p.points[0]);
        }
        break;
    }
    case SHAPE_ARC_POLYLINE: return;
    case SHAPE_ARC_POLYGON: {
        const shape_arc_polygon& p = *payload_as<shape_arc_polygon>();
        if (p.count < 1 || !p.vertices) return;
        o.vertices.assign(p.vertices, p.vertices + p.count);
        const arc_vertex& first = p.vertices[0];
        if (std::fabs(first.end_angle - first.start_angle) >= closing_arc_sweep_deg) {
            const double t = first.start_angle * std::numbers::pi / 180.0;
            o.vertices.push_back(arc_vertex{0.0, first.x + first.diameter / 2.0 * std::cos(t),
                                            first.y + first.diameter / 2.0 * std::sin(t), 0.0, 0.0, 0.0});
        } else {
            o.vertices.push_back(first);
        }
        break;
    }
    default:
        if (!common_outline(*this, o)) return;
        if (type() == SHAPE_RECT) o.points.push_back(o.points.front());
        if (type() == SHAPE_CENTER_RECT) o.points.push_back(o.points.front());
        break;
    }
    clear();
    if (o.vertices.empty())
        set_polyline(o.points.data(), count_of(o.points), 0.0, 0, 0.0);
    else
        set_arc_polyline(o.vertices.data(), count_of(o.vertices), 0.0);
}

bool shape_value::fit_arcs_to(shape_value& out) const {
    std::vector<geo_point> chain;
    double width = 0.0;
    bool closed = true;
    switch (type()) {
    case SHAPE_POLYLINE: {
        const shape_polyline* l = payload_as<shape_polyline>();
        if (!l || l->count < 1 || !l->points) return false;
        chain.assign(l->points, l->points + l->count);
        width = l->w;
        closed = false;
        break;
    }
    case SHAPE_POLYGON: {
        const shape_polygon* p = payload_as<shape_polygon>();
        if (!p || p->count < 1 || !p->points) return false;
        chain.assign(p->points, p->points + p->count);
        break;
    }
    case SHAPE_ARC_POLYGON: {
        const shape_arc_polygon* p = payload_as<shape_arc_polygon>();
        if (!p || p->count < 1 || !p->vertices) return false;
        arc_path_to_fit_points(p->vertices, p->count, chain);
        break;
    }
    default: return false;
    }
    arc_fit_context ctx;
    std::vector<arc_vertex> fitted;
    const int32_t n = fit_arcs_to_points(ctx, chain.data(), count_of(chain), fitted,
                                         closed ? fit_chain::closed : fit_chain::open);
    const bool ends_joined = ctx.closed;
    ctx.release();
    if (n < 1) return false;
    // A stroke whose ends met was fitted as an outline, whose path leaves
    // the closing edge out: the stroke draws it, back to where it began.
    if (!closed && ends_joined) {
        const geo_point start = arc_vertex_start_point(fitted.front());
        fitted.push_back(arc_vertex{0.0, start.x, start.y, 0.0, 0.0, 0.0});
    }
    // An output that still holds a shape is freed, never overwritten.
    out.clear();
    if (closed)
        out.set_arc_polygon(fitted.data(), n);
    else
        out.set_arc_polyline(fitted.data(), count_of(fitted), width);
    return true;
}

}  // namespace dova::boardcore
