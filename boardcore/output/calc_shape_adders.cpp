/*
 * Converts one shape into polycalc objects, with one entry point for each way of representing
 * arcs, pens and paths. The add functions go through convert, which turns away an unusable shape
 * and then runs the function's own lambda on a calc_sink that makes the inserts and counts them.
 * That count is the result, so 0 means the list received nothing. Rectangles, circles and polygons
 * share one route; the functions differ in tracks, arcs, polylines and arc paths. The base
 * conversion also follows two global switches, for flattened arcs and square track ends.
 */
#include "output/calc_shape_adders.h"

#include <algorithm>
#include <tuple>
#include <cmath>
#include <numbers>
#include <vector>

#include "document/bindings/polycalc_binding.h"
#include "geometry/arc_flatten.h"
#include "geometry/stroke_outlines.h"
#include "output/calc_switches.h"

namespace dova::boardcore {

namespace {

constexpr double band_min_length_in = 1e-8;       // shorter segments have no band direction
constexpr double thin_rect_pen_in = 1e-6;         // narrower rectangular pens stroke as lines
constexpr double grown_arc_min_width_in = 1e-5;   // thinner path arcs stay calculation arcs
constexpr double aperture_hairline_in = 0.0002;   // width of the end pieces of an aperture arc

bool finite(double v) { return std::isfinite(v); }

bool points_finite(const geo_point* p, int32_t n) {
    // A null array or a count of 0 passes as finite here; rejecting those is the work of
    // has_elements.
    for (int32_t i = 0; p && i < n; ++i)
        if (!finite(p[i].x) || !finite(p[i].y)) return false;
    return true;
}

bool vertices_finite(const arc_vertex* v, int32_t n) {
    for (int32_t i = 0; v && i < n; ++i)
        if (!finite(v[i].width) || !finite(v[i].x) || !finite(v[i].y) || !finite(v[i].diameter) ||
            !finite(v[i].start_angle) || !finite(v[i].end_angle))
            return false;
    return true;
}

// Whether the shape's array holds at least one element.
bool has_elements(const shape_value& s) {
    // Types without an array count as filled. For the four path types a negative count fails just
    // as 0 does.
    switch (s.type()) {
    case SHAPE_POLYLINE: {
        const shape_polyline& p = *s.payload_as<shape_polyline>();
        return p.points && p.count >= 1;
    }
    case SHAPE_POLYGON: {
        const shape_polygon& p = *s.payload_as<shape_polygon>();
        return p.points && p.count >= 1;
    }
    case SHAPE_ARC_POLYLINE: {
        const shape_arc_polyline& p = *s.payload_as<shape_arc_polyline>();
        return p.vertices && p.count >= 1;
    }
    case SHAPE_ARC_POLYGON: {
        const shape_arc_polygon& p = *s.payload_as<shape_arc_polygon>();
        return p.vertices && p.count >= 1;
    }
    default:
        return true;
    }
}

// Whether the shape is one a member may convert: a payload of a type with
// geometry, counts of 1 or more and only finite values.
bool usable(const shape_value& s) {
    // The order matters: has_elements reads the payload, so its presence and the type are settled
    // first. The range test relies on the order of the type enumerators, with the convertible
    // types lying between these two.
    return s.has_payload() && s.type() >= SHAPE_RECT && s.type() <= SHAPE_ARC_POLYGON && has_elements(s) &&
           shape_values_finite(s);
}

}  // namespace

// Answers only whether a bad number was found: a shape without payload, an unknown type and an
// empty path all give true. Whether the shape can be converted is for usable to decide.
bool shape_values_finite(const shape_value& s) {
    if (!s.has_payload()) return true;
    switch (s.type()) {
    case SHAPE_POINT: {
        const geo_point& p = *s.payload_as<geo_point>();
        return finite(p.x) && finite(p.y);
    }
    case SHAPE_RECT: {
        const geo_rect& r = *s.payload_as<geo_rect>();
        return finite(r.x1) && finite(r.y1) && finite(r.x2) && finite(r.y2);
    }
    case SHAPE_CENTER_RECT: {
        const shape_center_rect& r = *s.payload_as<shape_center_rect>();
        return finite(r.cx) && finite(r.cy) && finite(r.width) && finite(r.height);
    }
    case SHAPE_CIRCLE: {
        const shape_circle& c = *s.payload_as<shape_circle>();
        return finite(c.cx) && finite(c.cy) && finite(c.diameter);
    }
    case SHAPE_TRACK: {
        const shape_track& t = *s.payload_as<shape_track>();
        return finite(t.w) && finite(t.h) && finite(t.x1) && finite(t.y1) && finite(t.x2) && finite(t.y2);
    }
    case SHAPE_ARC: {
        const shape_arc& a = *s.payload_as<shape_arc>();
        return finite(a.width) && finite(a.cx) && finite(a.cy) && finite(a.diameter) && finite(a.start_angle) &&
               finite(a.end_angle);
    }
    case SHAPE_POLYLINE: {
        const shape_polyline& p = *s.payload_as<shape_polyline>();
        return finite(p.w) && finite(p.h) && points_finite(p.points, p.count);
    }
    case SHAPE_POLYGON: {
        const shape_polygon& p = *s.payload_as<shape_polygon>();
        return points_finite(p.points, p.count);
    }
    case SHAPE_ARC_POLYLINE: {
        const shape_arc_polyline& p = *s.payload_as<shape_arc_polyline>();
        return finite(p.width) && vertices_finite(p.vertices, p.count);
    }
    case SHAPE_ARC_POLYGON: {
        const shape_arc_polygon& p = *s.payload_as<shape_arc_polygon>();
        return vertices_finite(p.vertices, p.count);
    }
    default:
        return true;
    }
}

namespace {

geo_point on_circle(double cx, double cy, double diameter, double angle_deg) {
    // A negative diameter counts as 0, which puts the point on the centre. Otherwise centre (1,2),
    // diameter 4 and angle 90 give (1,4).
    const double r = std::max(diameter, 0.0) / 2.0;
    const double a = angle_deg * std::numbers::pi / 180.0;
    return {cx + r * std::cos(a), cy + r * std::sin(a)};
}

// The point that stands for a vertex: its centre moved by half its diameter
// along its start angle (the centre itself for a diameter of 0).
geo_point vertex_point(const arc_vertex& v) { return on_circle(v.x, v.y, v.diameter, v.start_angle); }

arc_vertex vertex_of(const shape_arc& a) {
    return {a.width, a.cx, a.cy, a.diameter, a.start_angle, a.end_angle};
}

// The inserts of one conversion, counted. Rounds, rectangles and lines go
// in smaller by shrink [in] (diameter, width, each rectangle side).
struct calc_sink {
    const polycalc_table& pc;
    polycalc_api::list list;
    // Counts insert calls; what the inserts return is not looked at.
    int32_t added = 0;
    double shrink = 0.0;

    // Tests all the inserts at once, so the methods below call through the table without a check
    // of their own.
    bool ready() const {
        return list && pc.insert_rect && pc.insert_round && pc.insert_polygon && pc.insert_line && pc.insert_arc &&
               pc.insert_arc_polygon && pc.insert_arc_polyline;
    }

    void rect(double x1, double y1, double x2, double y2) {
        // Without shrink the corners go in exactly as given, in whatever order they come.
        if (shrink != 0.0) {
            std::tie(x1, x2) = std::minmax(x1, x2);
            std::tie(y1, y2) = std::minmax(y1, y2);
            x1 += shrink, y1 += shrink, x2 -= shrink, y2 -= shrink;
        }
        pc.insert_rect(list, x1, y1, x2, y2);
        ++added;
    }
    void round(geo_point centre, double diameter) {
        pc.insert_round(list, &centre, diameter - shrink);
        ++added;
    }
    void line(geo_point a, geo_point b, double width) {
        pc.insert_line(list, &a, &b, width - shrink);
        ++added;
    }
    void polygon(const geo_point* points, int32_t count) {
        pc.insert_polygon(list, points, count);
        ++added;
    }
    void arc(const arc_vertex& v) {
        pc.insert_arc(list, &v);
        ++added;
    }
    void arc_polygon(const arc_vertex* v, int32_t count) {
        pc.insert_arc_polygon(list, v, count);
        ++added;
    }
    void arc_polyline(const arc_vertex* v, int32_t count) {
        pc.insert_arc_polyline(list, v, count);
        ++added;
    }

    // The outline a w x h rectangular pen sweeps from a to b.
    void sweep(geo_point a, geo_point b, double w, double h) {
        // Six corners are the most that a rectangle moved along a straight line without turning
        // can outline.
        geo_point outline[6];
        const int32_t n = rect_pen_sweep_outline(outline, a, b, w, h);
        polygon(outline, n);
    }
    // The square-ended band of a round pen of width w.
    void square_band(geo_point a, geo_point b, double w) {
        geo_point band[4];
        segment_square_band(a, b, w / 2.0, band);
        polygon(band, 4);
    }
    void pieces(const geo_point* p, int32_t n, double width) {
        // n points give n - 1 lines; with 0 or 1 points nothing is inserted and the count stays as
        // it was.
        for (int32_t i = 1; i < n; ++i) line(p[i - 1], p[i], width);
    }
    // The centre line of the arc flattened adaptively into lines of the width.
    void flat_centre_line(const arc_vertex& v, double width) {
        geo_point* p = arc_points_scratch();
        // The points leave as lines at once, before another arc can be flattened into the scratch
        // buffer.
        pieces(p, arc_vertex_to_points(v, p), width);
    }
    void flat_polygon(const arc_vertex* v, int32_t count) {
        // Kept per thread to reuse its memory. It has to be cleared first because
        // append_flattened_path adds to what is there.
        thread_local std::vector<geo_point> points;
        points.clear();
        append_flattened_path(v, count, points);
        if (!points.empty()) polygon(points.data(), static_cast<int32_t>(points.size()));
    }
};

// Rectangles, centred rectangles, circles (grown by growth) and polygons are
// the same for every member; false for other types.
bool add_plain_shape(calc_sink& out, const shape_value& s, double growth) {
    // The result says whether the shape has been dealt with, so callers return on true and go on
    // to their own cases on false. growth reaches the circle alone; rectangles and polygons keep
    // their size.
    switch (s.type()) {
    case SHAPE_RECT: {
        const geo_rect& r = *s.payload_as<geo_rect>();
        out.rect(r.x1, r.y1, r.x2, r.y2);
        return true;
    }
    case SHAPE_CENTER_RECT: {
        const shape_center_rect& r = *s.payload_as<shape_center_rect>();
        // From centre and size to two corners: centre (5,5) with width 4 and height 2 becomes
        // (3,4) and (7,6).
        out.rect(r.cx - r.width / 2, r.cy - r.height / 2, r.cx + r.width / 2, r.cy + r.height / 2);
        return true;
    }
    case SHAPE_CIRCLE: {
        const shape_circle& c = *s.payload_as<shape_circle>();
        out.round({c.cx, c.cy}, c.diameter + growth);
        return true;
    }
    case SHAPE_POLYGON: {
        const shape_polygon& p = *s.payload_as<shape_polygon>();
        out.polygon(p.points, p.count);
        return true;
    }
    default:
        return false;
    }
}

// Walks an arc path: join(from, to) for the straight piece before each
// vertex from the second on, arc(vertex) for each arc vertex (before its
// join, as the base member adds them).
template <class Join, class Arc>
void walk_arc_path(const shape_arc_polyline& p, Join&& join, Arc&& arc) {
    // Where the path has got to: the point of a plain vertex or the end of an arc. The zero start
    // value is never used, as the first vertex makes no join.
    geo_point previous{};
    for (int32_t i = 0; i < p.count; ++i) {
        const arc_vertex& v = p.vertices[i];
        if (arc_vertex_is_plain(v)) {
            const geo_point here = vertex_point(v);
            if (i > 0) join(previous, here);
            previous = here;
            continue;
        }
        // Take the vertices (0,0), an arc about (10,5) of diameter 10 from -90 to 90, and (0,10).
        // The calls are arc for the second vertex, join from (0,0) to (10,0) where the arc starts,
        // then join from (10,10) where it ends to (0,10).
        arc(v);
        if (i > 0) join(previous, on_circle(v.x, v.y, v.diameter, v.start_angle));
        previous = on_circle(v.x, v.y, v.diameter, v.end_angle);
    }
}

// One stroked segment of the base member.
void base_segment(calc_sink& out, geo_point a, geo_point b, double w, double h, bool rect_pen, bool square) {
    // A rectangular pen wins over the square switch, which matters for round pens only. h is read
    // for the rectangular pen alone.
    if (rect_pen)
        out.sweep(a, b, w, h);
    else if (square)
        out.square_band(a, b, w);
    else
        out.line(a, b, w);
}

// Every segment of a polyline: swept by the rectangular pen when sweep is
// set, else as base_segment strokes a round pen.
void polyline_segments(calc_sink& out, const shape_polyline& p, bool sweep, bool square) {
    // A polyline of one point gets past usable but has no segment, so nothing is inserted and the
    // conversion returns 0.
    for (int32_t i = 1; i < p.count; ++i)
        base_segment(out, p.points[i - 1], p.points[i], p.w, p.h, sweep, square);
}

void track_segment(calc_sink& out, const shape_track& t, bool square) {
    base_segment(out, {t.x1, t.y1}, {t.x2, t.y2}, t.w, t.h, t.rect_pen != 0, square);
}

// Both flags are read once, when the object is made, so all pieces of one shape are treated alike
// even if another thread changes a flag in between.
struct switches {
    bool flatten = calc_flatten_arcs.load(std::memory_order_relaxed);
    bool square = calc_square_tracks.load(std::memory_order_relaxed);
};

void base_track(calc_sink& out, const shape_track& t, const switches& sw) { track_segment(out, t, sw.square); }

void base_arc(calc_sink& out, const shape_arc& a, const switches& sw) {
    // Flattened, one arc becomes several line objects, so the returned count can be greater than 1
    // for a single arc.
    if (sw.flatten)
        out.flat_centre_line(vertex_of(a), a.width);
    else
        out.arc(vertex_of(a));
}

void base_polyline(calc_sink& out, const shape_polyline& p, const switches& sw) {
    polyline_segments(out, p, p.rect_pen != 0, sw.square);
}

void base_arc_polyline(calc_sink& out, const shape_arc_polyline& p, const switches& sw) {
    const double w = p.width;
    walk_arc_path(
        p, [&](geo_point a, geo_point b) { out.line(a, b, w); },
        [&](const arc_vertex& v) {
            // The width of the path replaces the one stored in the vertex. The change is made on a
            // copy because the shape is const.
            arc_vertex arc = v;
            arc.width = w;
            if (sw.flatten)
                out.flat_centre_line(arc, w);
            else
                out.arc(arc);
        });
}

// Takes no switches: the callers keep the arcs even while flattening is on.
void whole_arc_polygon(calc_sink& out, const shape_arc_polygon& p) { out.arc_polygon(p.vertices, p.count); }

void base_arc_polygon(calc_sink& out, const shape_arc_polygon& p, const switches& sw) {
    if (sw.flatten)
        out.flat_polygon(p.vertices, p.count);
    else
        out.arc_polygon(p.vertices, p.count);
}

void base_member(calc_sink& out, const shape_value& s, const switches& sw) {
    // Plain shapes end here; the cases below cover the types that depend on the switches.
    if (add_plain_shape(out, s, 0.0)) return;
    switch (s.type()) {
    case SHAPE_TRACK:
        base_track(out, *s.payload_as<shape_track>(), sw);
        break;
    case SHAPE_ARC:
        base_arc(out, *s.payload_as<shape_arc>(), sw);
        break;
    case SHAPE_POLYLINE:
        base_polyline(out, *s.payload_as<shape_polyline>(), sw);
        break;
    case SHAPE_ARC_POLYLINE:
        base_arc_polyline(out, *s.payload_as<shape_arc_polyline>(), sw);
        break;
    case SHAPE_ARC_POLYGON:
        base_arc_polygon(out, *s.payload_as<shape_arc_polygon>(), sw);
        break;
    default:
        break;
    }
}

// A stroked arc grown to width w: the arc polygon of inner edge, end cap,
// outer edge and start cap, or line pieces along the centre line when the
// caps would overlap (the ends closer than the width).
void grown_arc(calc_sink& out, const shape_arc& a, double w) {
    // With the angles in rising order the outline below can be written for one direction: an arc
    // from 90 to 0 is handled as 0 to 90.
    const double s = std::min(a.start_angle, a.end_angle);
    const double e = std::max(a.start_angle, a.end_angle);
    const geo_point ps = on_circle(a.cx, a.cy, a.diameter, s);
    const geo_point pe = on_circle(a.cx, a.cy, a.diameter, e);
    // Compares the chord between the ends with the width. Diameter 10 from 0 to 90 has a chord of
    // about 7.07, so a width of 2 takes the outline; a full circle has a chord of about 0 and goes
    // as lines. As a chord is at most the diameter, passing also keeps the diameter of the inner
    // edge above 0.
    if (std::hypot(pe.x - ps.x, pe.y - ps.y) > w) {
        // Each entry starts where the one before ends. With centre (0,0), diameter 10, w 2, s 0
        // and e 90: the inner edge runs from (4,0) to (0,4), the end cap about (0,5) to (0,6), the
        // outer edge back to (6,0), and the start cap about (5,0) closes at (4,0). The falling
        // angles make the caps bulge outwards past the ends.
        const arc_vertex outline[4] = {
            {0.0, a.cx, a.cy, a.diameter - w, s, e},
            {0.0, pe.x, pe.y, w, e + 180.0, e},
            {0.0, a.cx, a.cy, a.diameter + w, e, s},
            {0.0, ps.x, ps.y, w, s, s - 180.0},
        };
        out.arc_polygon(outline, 4);
        return;
    }
    // The width is given twice: in the vertex that is flattened and for the lines that come out.
    out.flat_centre_line({w, a.cx, a.cy, a.diameter, s, e}, w);
}

template <class Member>
int32_t convert(polycalc_api::list list, const shape_value& shape, Member&& member, double shrink = 0.0) {
    calc_sink out{polycalc(), list, 0, shrink};
    // The members rely on both tests: they read payloads and index arrays without checking for
    // null, for a count below 1 or for infinite values. Failing either returns 0 before an insert
    // is made.
    if (!out.ready() || !usable(shape)) return 0;
    member(out, shape);
    return out.added;
}

}  // namespace

bool segment_band_corners(geo_point start, geo_point end, double r, geo_point corners[4]) {
    const double dx = end.x - start.x, dy = end.y - start.y;
    const double length = std::hypot(dx, dy);
    // Written as a negation so that a NaN length is refused as well. On false the corners are left
    // unwritten, so the caller must test the result before using them.
    if (!(length >= band_min_length_in)) return false;
    // The unit normal, left of the direction, scaled to r. From (0,0) to (10,0) with r 1 it is
    // (0,1), and the corners come out as (0,1), (0,-1), (10,-1), (10,1), in order round the band.
    const geo_point n{-dy / length * r, dx / length * r};
    corners[0] = {start.x + n.x, start.y + n.y};
    corners[1] = {start.x - n.x, start.y - n.y};
    corners[2] = {end.x - n.x, end.y - n.y};
    corners[3] = {end.x + n.x, end.y + n.y};
    return true;
}

int32_t add_shape_to_calc(polycalc_api::list list, const shape_value& shape) {
    // The switches are read afresh in each call, so a change takes effect from the next shape on.
    return convert(list, shape, [](calc_sink& out, const shape_value& s) { base_member(out, s, switches{}); });
}

// The base conversion with a shrink: a round of diameter d goes in as d minus
// polycalc_insert_growth_in, and line widths likewise. Polygons, swept pens, arcs and arc paths
// keep their size, because their inserts do not use shrink.
int32_t add_shape_to_calc_true_size(polycalc_api::list list, const shape_value& shape) {
    return convert(
        list, shape, [](calc_sink& out, const shape_value& s) { base_member(out, s, switches{}); },
        polycalc_insert_growth_in);
}

int32_t add_shape_to_calc_flat_arcs(polycalc_api::list list, const shape_value& shape) {
    return convert(list, shape, [](calc_sink& out, const shape_value& s) {
        // payload_as doubles as the type test, giving null for another type. Arcs become one
        // outline polygon and arc polygons stay whole whatever the flatten switch says; arc
        // polylines still follow it through base_member.
        if (const shape_arc* a = s.payload_as<shape_arc>()) {
            geo_point points[arc_outline_max_points];
            const int32_t n = shape_arc_outline_points(*a, points);
            // Fewer than three points enclose no area; nothing is inserted then and the result is
            // 0.
            if (n > 2) out.polygon(points, n);
        } else if (const shape_arc_polygon* p = s.payload_as<shape_arc_polygon>()) {
            out.arc_polygon(p->vertices, p->count);
        } else {
            base_member(out, s, switches{});
        }
    });
}

// Arcs and arc polygons are flattened even when the flatten switch is off. Arc polylines go to
// base_member and so stay arcs unless the switch is on.
int32_t add_shape_to_calc_as_lines(polycalc_api::list list, const shape_value& shape) {
    return convert(list, shape, [](calc_sink& out, const shape_value& s) {
        if (const shape_arc* a = s.payload_as<shape_arc>())
            out.flat_centre_line(vertex_of(*a), a->width);
        else if (const shape_arc_polygon* p = s.payload_as<shape_arc_polygon>())
            out.flat_polygon(p->vertices, p->count);
        else
            base_member(out, s, switches{});
    });
}

int32_t add_shape_to_calc_keep_arcs(polycalc_api::list list, const shape_value& shape) {
    return convert(list, shape, [](calc_sink& out, const shape_value& s) {
        // One buffer for both path cases, kept per thread. Each case empties or overwrites it
        // before use, so nothing of an earlier shape gets in.
        thread_local std::vector<arc_vertex> path;
        if (const shape_polyline* p = s.payload_as<shape_polyline>(); p && p->rect_pen == 0) {
            // A single point makes no stroke, so it adds nothing.
            if (p->count < 2) return;
            path.clear();
            // A diameter of 0 puts the vertex on the point itself. Three points of width 0.2
            // become three such vertices and one object, where the base conversion inserts two
            // lines.
            for (int32_t i = 0; i < p->count; ++i) path.push_back({p->w, p->points[i].x, p->points[i].y, 0, 0, 0});
            out.arc_polyline(path.data(), p->count);
        } else if (const shape_arc_polyline* ap = s.payload_as<shape_arc_polyline>()) {
            path.assign(ap->vertices, ap->vertices + ap->count);
            // One width holds for the whole path, so the vertices' own widths are overwritten in
            // the copy.
            for (arc_vertex& v : path) v.width = ap->width;
            out.arc_polyline(path.data(), ap->count);
        } else if (const shape_arc_polygon* pg = s.payload_as<shape_arc_polygon>()) {
            out.arc_polygon(pg->vertices, pg->count);
        } else {
            base_member(out, s, switches{});
        }
    });
}

int32_t add_shape_to_calc_for_drawing(polycalc_api::list list, const shape_value& shape) {
    return convert(list, shape, [](calc_sink& out, const shape_value& s) {
        // Neither global switch is consulted in this function: arcs are flattened and round pens
        // keep round ends in all cases.
        if (add_plain_shape(out, s, 0.0)) return;
        switch (s.type()) {
        case SHAPE_TRACK:
            track_segment(out, *s.payload_as<shape_track>(), false);
            break;
        case SHAPE_ARC: {
            const shape_arc& a = *s.payload_as<shape_arc>();
            arc_vertex v = vertex_of(a);
            // Flattening starts from the smaller angle, whichever way the arc was drawn.
            if (v.start_angle > v.end_angle) std::swap(v.start_angle, v.end_angle);
            out.flat_centre_line(v, a.width);
            break;
        }
        case SHAPE_POLYLINE: {
            const shape_polyline& p = *s.payload_as<shape_polyline>();
            // A rectangular pen of width up to the limit is stroked as lines of width p.w, and its
            // height is then not used.
            polyline_segments(out, p, p.rect_pen != 0 && p.w > thin_rect_pen_in, false);
            break;
        }
        case SHAPE_ARC_POLYLINE:
            // The joins go in with width 0 and the arcs with the width of their own vertex; the
            // path's width plays no part.
            walk_arc_path(
                *s.payload_as<shape_arc_polyline>(), [&](geo_point a, geo_point b) { out.line(a, b, 0.0); },
                [&](const arc_vertex& v) { out.flat_centre_line(v, v.width); });
            break;
        case SHAPE_ARC_POLYGON:
            whole_arc_polygon(out, *s.payload_as<shape_arc_polygon>());
            break;
        default:
            break;
        }
    });
}

int32_t add_shape_to_calc_as_areas(polycalc_api::list list, const shape_value& shape) {
    return convert(list, shape, [](calc_sink& out, const shape_value& s) {
        if (add_plain_shape(out, s, 0.0)) return;
        switch (s.type()) {
        case SHAPE_TRACK: {
            const shape_track& t = *s.payload_as<shape_track>();
            const geo_point a{t.x1, t.y1}, b{t.x2, t.y2};
            if (t.rect_pen != 0) {
                out.sweep(a, b, t.w, t.h);
                break;
            }
            // A round-pen track becomes two end discs and the band between them: from (0,0) to
            // (10,0) with width 2, discs of diameter 2 and a band from y -1 to 1. A track too
            // short for a direction gets no band, and the discs alone cover it.
            out.round(a, t.w);
            out.round(b, t.w);
            geo_point band[4]{};
            if (segment_band_corners(a, b, t.w / 2.0, band)) out.polygon(band, 4);
            break;
        }
        case SHAPE_ARC: {
            const shape_arc& a = *s.payload_as<shape_arc>();
            shape_arc outer = a, inner = a;
            outer.diameter = a.diameter + a.width;
            inner.diameter = a.diameter - a.width;
            // Room for both edges of the ring, each with up to uniform_max_points points.
            geo_point ring[2 * uniform_max_points];
            const int32_t n = shape_arc_to_points(outer, ring);
            // The ring needs equally many points on both edges, since the code below takes 2 * n
            // of them. If either edge gives none or the counts differ, the ring is left out but
            // the end discs still go in.
            if (n > 0 && shape_arc_to_points(inner, ring + n) == n) {
                // Turns the inner edge round so that the polygon goes out along one edge and back
                // along the other: with n = 3 the order is o0 o1 o2 i2 i1 i0. Unturned, the
                // connecting sides would cross the ring.
                std::reverse(ring + n, ring + 2 * n);
                out.polygon(ring, 2 * n);
            }
            out.round(on_circle(a.cx, a.cy, a.diameter, a.start_angle), a.width);
            out.round(on_circle(a.cx, a.cy, a.diameter, a.end_angle), a.width);
            break;
        }
        case SHAPE_POLYLINE: {
            const shape_polyline& p = *s.payload_as<shape_polyline>();
            // Any rectangular pen is swept here, with no lower limit on its width.
            polyline_segments(out, p, p.rect_pen != 0, false);
            break;
        }
        default:  // arc paths are not taken
            break;
        }
    });
}

int32_t add_aperture_shape_to_calc(polycalc_api::list list, const shape_value& shape) {
    return convert(list, shape, [](calc_sink& out, const shape_value& s) {
        if (add_plain_shape(out, s, 0.0)) return;
        switch (s.type()) {
        case SHAPE_TRACK:
            track_segment(out, *s.payload_as<shape_track>(), false);
            break;
        case SHAPE_ARC: {
            geo_point p[uniform_max_points];
            const int32_t n = shape_arc_to_points(*s.payload_as<shape_arc>(), p);
            // An end piece needs two points; with fewer the arc adds nothing.
            if (n < 2) break;
            // Only the first and last pieces of the flattened arc go in, as hairlines that ignore
            // the arc's own width. With exactly two points both inserts are the same piece and the
            // count is 2.
            out.line(p[0], p[1], aperture_hairline_in);
            out.line(p[n - 2], p[n - 1], aperture_hairline_in);
            break;
        }
        case SHAPE_POLYLINE: {
            const shape_polyline& p = *s.payload_as<shape_polyline>();
            polyline_segments(out, p, p.rect_pen != 0, false);
            break;
        }
        case SHAPE_ARC_POLYGON: {
            const shape_arc_polygon& p = *s.payload_as<shape_arc_polygon>();
            // Flattened whatever the flatten switch says, which this function does not read.
            out.flat_polygon(p.vertices, p.count);
            break;
        }
        default:  // arc polylines are not taken
            break;
        }
    });
}

int32_t add_grown_shape_to_calc(polycalc_api::list list, const shape_value& shape, double growth) {
    // usable checks only the numbers inside the shape, so the growth needs its own test; an
    // infinite or NaN value would otherwise reach the widths.
    if (!std::isfinite(growth)) return 0;
    return convert(list, shape, [growth](calc_sink& out, const shape_value& s) {
        const double g = growth;
        // Growth is added to the full diameter or width, so each edge moves by half of it: width
        // 0.2 with growth 0.1 gives 0.3, or 0.05 more on each side.
        if (add_plain_shape(out, s, g)) return;
        switch (s.type()) {
        case SHAPE_TRACK: {
            const shape_track& t = *s.payload_as<shape_track>();
            const geo_point a{t.x1, t.y1}, b{t.x2, t.y2};
            if (t.rect_pen != 0)
                out.sweep(a, b, t.w + g, t.h + g);
            else
                out.line(a, b, t.w + g);
            break;
        }
        case SHAPE_ARC: {
            const shape_arc& a = *s.payload_as<shape_arc>();
            grown_arc(out, a, a.width + g);
            break;
        }
        case SHAPE_POLYLINE: {
            const shape_polyline& p = *s.payload_as<shape_polyline>();
            // Tests the width before growth, so a pen at or below the limit is stroked as lines
            // even when the growth is large. Tracks have no such limit and are swept whenever
            // their pen is rectangular.
            const bool sweep = p.rect_pen != 0 && p.w > thin_rect_pen_in;
            for (int32_t i = 1; i < p.count; ++i) {
                if (sweep)
                    out.sweep(p.points[i - 1], p.points[i], p.w + g, p.h + g);
                else
                    out.line(p.points[i - 1], p.points[i], p.w + g);
            }
            break;
        }
        case SHAPE_ARC_POLYLINE: {
            const shape_arc_polyline& p = *s.payload_as<shape_arc_polyline>();
            const double w = p.width + g;
            walk_arc_path(
                p, [&](geo_point a, geo_point b) { out.line(a, b, w); },
                [&](const arc_vertex& v) {
                    // Rebuilt with the grown width of the path in place of the vertex's own, for
                    // both branches below.
                    const shape_arc arc{w, v.x, v.y, v.diameter, v.start_angle, v.end_angle};
                    // Below the limit an outline would have next to no area: a path of width 0
                    // with growth 0 gives w 0, and its arcs go in as single arc objects.
                    if (w >= grown_arc_min_width_in)
                        grown_arc(out, arc, w);
                    else
                        out.arc(vertex_of(arc));
                });
            break;
        }
        case SHAPE_ARC_POLYGON:
            // Goes in at its own size: growth is not applied to arc polygons, just as it is not to
            // rectangles and polygons.
            whole_arc_polygon(out, *s.payload_as<shape_arc_polygon>());
            break;
        default:
            break;
        }
    });
}

}  // namespace dova::boardcore
