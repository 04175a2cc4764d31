/*
 * Turns shape records into calls of the raster library. The public functions each build a
 * short-lived painter that holds the buffer, thread index, style and position, and its shape()
 * picks the drawing by record type. Coordinates stay in logical units until px or pen_px adds the
 * position and converts them to pixels. Turned shapes are rotated around their own origin first
 * and then take the same route. The buffers are reused from shape to shape, so two threads must
 * not draw through the same one at the same time.
 */
#include "painters.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "common/draw_records.h"
#include "pixel_arcs.h"
#include "pixel_ints.h"

namespace dova::paint {

namespace {

constexpr double arc_diameter_min = 1e-8;    // an arc-path element below this is a plain vertex
// Serves two tests in filled_arc_polygon: degrees for the sweep and logical units for the
// diameter.
constexpr double sweep_epsilon = 1e-10;
constexpr double no_turn_deg = 1e-5;          // angles up to this leave coordinates unrotated
constexpr int32_t whole_arc_radius_px = 49;  // larger arcs go to the arc polygon fill unflattened
constexpr double small_arc_step_deg = 5.0;
constexpr double deg = std::numbers::pi / 180.0;

// The painter tests for job alone, which selects the raster entries that take a thread index.
// Lines and flashes differ through the positioned flag.
enum class family { line, flash, job };
enum class style { filled, outline, centreline };

// d is the diameter and the angle is in degrees, counter-clockwise with y up: d = 10 at 90 degrees
// gives the point 5 above the centre.
geo_point on_circle(double x, double y, double d, double angle) {
    return {x + d / 2 * std::cos(angle * deg), y + d / 2 * std::sin(angle * deg)};
}

// Room for count elements of `per` points each, or false when the total
// would not fit an int32 count.
bool fits(int32_t count, int32_t per) {
    // Dividing the limit instead of multiplying the count avoids the overflow the test is meant to
    // catch. The 16 kept back cover the 10 spare points that a grown buffer adds.
    return count > 0 && count <= (std::numeric_limits<int32_t>::max() - 16) / per;
}

// Owns nothing: object and buffer must outlive it. It is built by listing the members in order, so
// their order here is part of every call below.
struct painter {
    const draw_object& o;
    point_buffer& buf;
    int32_t t;
    family fam;
    style st;
    geo_point pos;
    // Can't be derived from pos, since a flash at (0, 0) is positioned too. Arcs and arc polygons
    // take another route when it is set.
    bool positioned;

    const raster_entry_table& r() const { return *o.raster; }
    raster_canvas* c() const { return o.canvas; }
    // The position is added in logical units before the rounding, so the sum is rounded once, not
    // each part.
    geo_point px(double x, double y) const { return to_pixels(o.view, x + pos.x, y + pos.y); }
    geo_point pen_px(double x, double y, int32_t wx, int32_t wy) const {
        return to_pen_pixels(o.view, x + pos.x, y + pos.y, wx, wy);
    }
    int32_t len(double l) const { return to_pixel_length(o.view, l); }
    // The pointer holds until the same buffer is grown again, so nothing that calls points() may
    // run between filling the points and painting them.
    geo_point* points(int32_t n) const { return grow_points(buf, n); }

    raster_arc raster(const arc_vertex& v) const {
        raster_arc a{};
        const geo_point p = px(v.x, v.y);
        a.width = len(v.width);
        a.x = to_pixel_int(p.x);
        a.y = to_pixel_int(p.y);
        a.diameter = len(v.diameter);
        a.start = v.start_angle;
        a.end = v.end_angle;
        return a;
    }

    void rect(double x1, double y1, double x2, double y2) const {
        const geo_point a = px(x1, y1), b = px(x2, y2);
        // Corners are rounded one by one, not as corner plus size, so two rectangles that share an
        // edge in logical units share it in pixels. Centre-line style draws the outline here.
        const auto f = st == style::filled ? r()._solidR : r()._sideR;
        f(c(), to_pixel_int(a.x), to_pixel_int(a.y), to_pixel_int(b.x), to_pixel_int(b.y));
    }

    void circle(const shape_circle& s) const {
        const geo_point p = px(s.cx, s.cy);
        const auto f = st == style::filled ? r()._colidC : r()._sideC;
        // Halved before the conversion to pixels, so the radius is rounded once.
        f(c(), to_pixel_int(p.x), to_pixel_int(p.y), len(s.diameter / 2));
    }

    // A stroked polyline of n logical points with a round or rectangular pen.
    void stroke(const geo_point* src, int32_t n, double w, double h, int32_t rect_pen) const {
        if (n <= 0 || !src) return;
        // src must not point into this same buffer, as growing it could move the points away.
        // Callers pass the record's points or a local array.
        geo_point* p = points(n);
        const int32_t pw = len(w), ph = len(h);
        if (st == style::centreline) {
            for (int32_t i = 0; i < n; ++i) p[i] = px(src[i].x, src[i].y);
        } else {
            // A round pen is w wide both ways and h is ignored, so the row must follow the
            // evenness of w, not of h.
            const int32_t wy = rect_pen ? ph : pw;
            // With an exact column of 10.7 a pen 3 wide goes to pixel 11, and a pen 4 wide to
            // pixel 10.
            for (int32_t i = 0; i < n; ++i) p[i] = pen_px(src[i].x, src[i].y, pw, wy);
        }
        if (st == style::centreline)
            paint_lineOnly(r(), c(), p, n);
        else if (st == style::filled)
            rect_pen ? paint_solidLineR(r(), c(), p, n, pw, ph) : paint_solidLineC(r(), c(), p, n, pw);
        else
            rect_pen ? paint_sideLineR(r(), c(), p, n, pw, ph) : paint_sideLineC(r(), c(), p, n, pw);
    }

    // Points already in pixels, as a closed polygon.
    void polygon_px(geo_point* p, int32_t n) const {
        // Outline and centre-line both draw the border, for jobs as well; the thread index matters
        // for filled job polygons alone.
        if (st != style::filled)
            paint_sideP(r(), c(), p, n);
        else if (fam == family::job)
            paint_xxd(r(), t, c(), p, n);
        else
            paint_solidP(r(), c(), p, n);
    }

    void polygon(const shape_polygon& s) const {
        if (s.count <= 0 || !s.points) return;
        if (st == style::filled && fam == family::job) {
            // The batched drawing's turned pads come this way: straight to
            // int32 pixels in one pass.
            int32_t* q = grow_ints(buf, s.count);
            // Uses the buffer's separate int32 store, so the points of buf stay untouched on this
            // route.
            to_pixel_ints(o.view, pos, s.points, s.count, q);
            r()._xxd(t, c(), q, s.count);
            return;
        }
        geo_point* p = points(s.count);
        for (int32_t i = 0; i < s.count; ++i) p[i] = px(s.points[i].x, s.points[i].y);
        polygon_px(p, s.count);
    }

    // One stroked arc, a local copy: the board's payload is never written.
    void arc(const arc_vertex& v) const {
        const shape_arc a{v.width, v.x, v.y, v.diameter, v.start_angle, v.end_angle};
        if (st == style::centreline) {
            raster_arc ra = raster(v);
            r()._lineonlyarc(c(), &ra, 1, 0);
        } else if (positioned) {
            // Both functions add the position to the centre themselves, so the record is passed
            // unshifted. The other routes get the position through raster().
            st == style::filled ? draw_arc_at(o, a, pos) : draw_arc_outline_at(o, a, pos);
        } else {
            raster_arc ra = raster(v);
            if (st == style::outline)
                r()._sideonlyarc(c(), &ra);
            else if (fam == family::job)
                r()._solidonlyarc_thread(t, c(), &ra);
            else
                r()._solidonlyarc(c(), &ra);
        }
    }

    // The path's elements as raster arcs for the one-pixel path entry.
    void arc_outline(const arc_vertex* v, int32_t n, int32_t closed) const {
        if (!fits(n, 1) || !v) return;
        // The store grows but doesn't shrink here and may be longer than the path, so n, not its
        // size, gives the number of valid elements.
        if (buf.arcs.size() < static_cast<std::size_t>(n)) buf.arcs.resize(static_cast<std::size_t>(n));
        arc_vertex* out = buf.arcs.data();
        for (int32_t i = 0; i < n; ++i) {
            const geo_point p = px(v[i].x, v[i].y);
            out[i] = {static_cast<double>(len(v[i].width)), p.x, p.y, static_cast<double>(len(v[i].diameter)),
                      v[i].start_angle, v[i].end_angle};
        }
        paint_lineonlyarc(r(), c(), out, n, closed);
    }

    // Straight segments between the elements, each arc drawn whole with the
    // path width.
    void arc_path(const shape_arc_polyline& s) const {
        if (s.count <= 0 || !s.vertices) return;
        if (st == style::centreline) return arc_outline(s.vertices, s.count, 0);
        const int32_t w = len(s.width);
        // The end of the path so far in logical units: the vertex itself, or the end point of an
        // arc.
        geo_point prev{};
        auto segment = [&](geo_point a, geo_point b) {
            geo_point* p = points(2);
            p[0] = pen_px(a.x, a.y, w, w);
            p[1] = pen_px(b.x, b.y, w, w);
            st == style::filled ? paint_solidLineC(r(), c(), p, 2, w) : paint_sideLineC(r(), c(), p, 2, w);
        };
        for (int32_t i = 0; i < s.count; ++i) {
            // A copy, since its width is replaced below and the record must stay as it is.
            arc_vertex v = s.vertices[i];
            if (v.diameter > arc_diameter_min) {
                // For a vertex (0, 0) followed by an arc around (10, 5) with diameter 10 from 270
                // to 90 degrees, this draws (0, 0) to (10, 0). The arc follows, and prev becomes
                // its end (10, 10).
                if (i > 0) segment(prev, on_circle(v.x, v.y, v.diameter, v.start_angle));
                // The path has one width; whatever width the element carries is overridden.
                v.width = s.width;
                arc(v);
                prev = on_circle(v.x, v.y, v.diameter, v.end_angle);
            } else {
                if (i > 0) segment(prev, {v.x, v.y});
                prev = {v.x, v.y};
            }
        }
    }

    // A closed path of arcs flattened at pixel resolution, as a polygon. The
    // points are gathered first, so the buffer grows by what the arcs yield
    // rather than by the bound of every element.
    void flat_arc_polygon(const arc_vertex* v, int32_t n, double turn) const {
        if (n <= 0 || !v) return;
        buf.flat.clear();
        // Takes the scale so that the number of points follows the size on the canvas. The points
        // themselves are still logical.
        arc_path_pixel_points(o.view.scale, v, n, buf.flat);
        // The margin of 16 leaves room for the spare points of the buffer; a larger result draws
        // nothing.
        if (buf.flat.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max() - 16)) return;
        const auto m = static_cast<int32_t>(buf.flat.size());
        // Turned while the points are relative to the shape's own origin; px adds the position
        // afterwards. The other order would swing the shape around the board's origin.
        if (std::fabs(turn) > no_turn_deg) rotate_point_array(buf.flat.data(), m, turn);
        geo_point* p = points(m);
        for (int32_t i = 0; i < m; ++i) p[i] = px(buf.flat[i].x, buf.flat[i].y);
        polygon_px(p, m);
    }

    // Small arcs become 5-degree chords; larger ones stay whole for the arc
    // polygon fill.
    void filled_arc_polygon(const shape_arc_polygon& s) const {
        if (s.count <= 0 || !s.vertices) return;
        // Holds logical units while the elements are collected and pixels after the last loop. An
        // entry with diameter 0 stands for a plain corner.
        std::vector<arc_vertex>& out = buf.arcs;
        out.clear();
        geo_point chord[max_step_points];
        for (int32_t i = 0; i < s.count; ++i) {
            const arc_vertex& v = s.vertices[i];
            const double d = std::max(v.diameter, 0.0);
            // Equal start and end angles count as no sweep, not as a full circle, so the element
            // shrinks to its start point. With diameter 0 that is the centre.
            if (std::fabs(v.end_angle - v.start_angle) < sweep_epsilon || d < sweep_epsilon) {
                const geo_point q = on_circle(v.x, v.y, d, v.start_angle);
                // Measured in pixels, so the choice changes with zoom: at 0.1 units per pixel a
                // diameter of 9.8 gives radius 49 and is split into chords, while 10 gives 50 and
                // stays an arc.
                out.push_back({0, q.x, q.y, 0, 0, 0});
            } else if (round_half_away(d / 2 / o.view.scale) > whole_arc_radius_px) {
                out.push_back(v);
            } else {
                // Chords of 5 degrees deviate little at these radii: at 49 pixels the largest gap
                // to the circle is about 0.05 pixel.
                const int32_t m = arc_points_by_step(v, chord, small_arc_step_deg);
                for (int32_t j = 0; j < m; ++j) out.push_back({0, chord[j].x, chord[j].y, 0, 0, 0});
            }
        }
        if (out.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) return;
        // Converted in place after all elements are known, because the chords and start points
        // above are computed in logical units.
        for (arc_vertex& rec : out) {
            const geo_point q = px(rec.x, rec.y);
            rec.x = q.x;
            rec.y = q.y;
            rec.width = len(rec.width);
            rec.diameter = len(rec.diameter);
        }
        const auto k = static_cast<int32_t>(out.size());
        if (fam == family::job)
            paint_solidarcPol_thread(r(), t, c(), out.data(), k);
        else
            paint_solidarcPol(r(), c(), out.data(), k);
    }

    void arc_polygon(const shape_arc_polygon& s) const {
        if (s.count <= 0 || !s.vertices) return;
        // An outline without a position can be drawn by the library's path entry, closed by the 1.
        // Past this line the style is filled, or outline with a position.
        if (st == style::centreline || (st == style::outline && !positioned))
            return arc_outline(s.vertices, s.count, 1);
        // Positioned polygons, filled or outlined, are flattened completely, so both styles get
        // their border from the same points.
        if (positioned) return flat_arc_polygon(s.vertices, s.count, 0);
        filled_arc_polygon(s);
    }

    void shape(const shape_entry& e) const {
        if (!e.payload) return;
        // The type tag alone says what the payload points to, so each case must cast to the record
        // that belongs to its tag.
        switch (e.type) {
        case SHAPE_RECT: {
            const auto& s = *static_cast<const geo_rect*>(e.payload);
            return rect(s.x1, s.y1, s.x2, s.y2);
        }
        case SHAPE_CENTER_RECT: {
            const auto& s = *static_cast<const shape_center_rect*>(e.payload);
            // Corners lie half the size from the centre: cx = 10 with width 4 spans 8 to 12.
            return rect(s.cx - s.width / 2, s.cy - s.height / 2, s.cx + s.width / 2, s.cy + s.height / 2);
        }
        case SHAPE_CIRCLE:
            return circle(*static_cast<const shape_circle*>(e.payload));
        case SHAPE_TRACK: {
            const auto& s = *static_cast<const shape_track*>(e.payload);
            const geo_point ends[2] = {{s.x1, s.y1}, {s.x2, s.y2}};
            return stroke(ends, 2, s.w, s.h, s.rect_pen);
        }
        case SHAPE_ARC:
            return arc(as_vertex(*static_cast<const shape_arc*>(e.payload)));
        case SHAPE_POLYLINE: {
            const auto& s = *static_cast<const shape_polyline*>(e.payload);
            return stroke(s.points, s.count, s.w, s.h, s.rect_pen);
        }
        case SHAPE_POLYGON:
            return polygon(*static_cast<const shape_polygon*>(e.payload));
        case SHAPE_ARC_POLYLINE:
            return arc_path(*static_cast<const shape_arc_polyline*>(e.payload));
        case SHAPE_ARC_POLYGON:
            return arc_polygon(*static_cast<const shape_arc_polygon*>(e.payload));
        case DRAW_SHAPE_TURNED_RECT: {
            geo_point corners[4];
            // A record without valid corners draws nothing. The corners live on the stack, which
            // is enough because polygon() paints before it returns.
            if (!turned_rect_corners(*static_cast<const turned_rect_record*>(e.payload), corners)) return;
            return polygon(shape_polygon{4, 0, corners});
        }
        default:
            return;  // points and unknown types draw nothing
        }
    }
};

// Every value except the first two modes ends up as centre-line, so an unknown mode still draws
// something.
style mode_style(int32_t mode) {
    return mode == DRAW_FILLED ? style::filled : mode == DRAW_OUTLINE ? style::outline : style::centreline;
}

// A flash is drawn in the object's mode like a line: in centre-line mode a
// track placed or turned as a flash shows its centre line, not its outline.
style flash_style(const draw_object& o) { return mode_style(o.draw_mode); }

geo_point turned(geo_point p, double angle) {
    rotate_point_array(&p, 1, angle);
    return p;
}

}  // namespace

// Uses the object's own buffer, so it belongs to the calling thread's drawing and must not run
// twice at once on one object. The 0 is a placeholder that the flash family doesn't read.
void draw_flash_shape(draw_object& o, const shape_entry& e, const geo_point& position) {
    painter{o, o.points, 0, family::flash, flash_style(o), position, true}.shape(e);
}

// No position: coordinates are taken as board coordinates, and arcs go to the library's own arc
// entries instead of being flattened here.
void draw_line_shape(draw_object& o, const shape_entry& e) {
    painter{o, o.points, 0, family::line, mode_style(o.draw_mode), {}, false}.shape(e);
}

// t picks both the buffer and the library's thread slot. It must lie in 0 to thread_slots - 1, and
// jobs running at the same time need different values.
void job_fill_at(draw_object& o, int32_t t, const shape_entry& e, const geo_point& position) {
    painter{o, o.thread_points[t], t, family::job, style::filled, position, true}.shape(e);
}

// The style comes from the function called, not from the object's draw mode, which the painter
// doesn't consult for it.
void job_outline_at(draw_object& o, int32_t t, const shape_entry& e, const geo_point& position) {
    painter{o, o.thread_points[t], t, family::job, style::outline, position, true}.shape(e);
}

void job_centreline_at(draw_object& o, int32_t t, const shape_entry& e, const geo_point& position) {
    painter{o, o.thread_points[t], t, family::job, style::centreline, position, true}.shape(e);
}

// As job_fill_at, with zero offset and not marked as positioned, so arcs use the library's thread
// entry and arc polygons keep their large arcs whole.
void job_fill(draw_object& o, int32_t t, const shape_entry& e) {
    painter{o, o.thread_points[t], t, family::job, style::filled, {}, false}.shape(e);
}

void job_outline(draw_object& o, int32_t t, const shape_entry& e) {
    painter{o, o.thread_points[t], t, family::job, style::outline, {}, false}.shape(e);
}

void job_centreline(draw_object& o, int32_t t, const shape_entry& e) {
    painter{o, o.thread_points[t], t, family::job, style::centreline, {}, false}.shape(e);
}

void draw_flash_shape_rotated(draw_object& o, const shape_entry& e, const geo_point& position, double angle) {
    if (!e.payload) return;
    // Tiny angles become exactly 0, so coordinates stay bit for bit as they were. Arc start and
    // end angles below use the angle as given.
    const double turn = std::fabs(angle) > no_turn_deg ? angle : 0.0;
    const painter p{o, o.points, 0, family::flash, flash_style(o), position, true};
    switch (e.type) {
    case SHAPE_RECT:
    case SHAPE_CENTER_RECT: {
        geo_rect b;
        if (e.type == SHAPE_RECT) {
            b = *static_cast<const geo_rect*>(e.payload);
        } else {
            const auto& s = *static_cast<const shape_center_rect*>(e.payload);
            b = {s.cx - s.width / 2, s.cy - s.height / 2, s.cx + s.width / 2, s.cy + s.height / 2};
        }
        // A turned rectangle is no longer axis-parallel, so it is drawn as a polygon, even for
        // angle 0. The corners are built, turned and converted in the painter's buffer and go
        // straight to polygon_px, with no second grow in between.
        geo_point* q = p.points(4);
        q[0] = {b.x1, b.y1};
        q[1] = {b.x2, b.y1};
        q[2] = {b.x2, b.y2};
        q[3] = {b.x1, b.y2};
        if (turn != 0) rotate_point_array(q, 4, turn);
        for (int i = 0; i < 4; ++i) q[i] = p.px(q[i].x, q[i].y);
        return p.polygon_px(q, 4);
    }
    case SHAPE_CIRCLE: {
        shape_circle s = *static_cast<const shape_circle*>(e.payload);
        // A circle looks the same at any angle, so turning it moves its centre alone.
        const geo_point c = turned({s.cx, s.cy}, turn);
        s.cx = c.x;
        s.cy = c.y;
        return p.circle(s);
    }
    case SHAPE_TRACK: {
        const auto& s = *static_cast<const shape_track*>(e.payload);
        const geo_point ends[2] = {turned({s.x1, s.y1}, turn), turned({s.x2, s.y2}, turn)};
        return p.stroke(ends, 2, s.w, s.h, s.rect_pen);  // a rectangular pen stays axis-parallel
    }
    case SHAPE_ARC: {
        arc_vertex v = as_vertex(*static_cast<const shape_arc*>(e.payload));
        const geo_point c = turned({v.x, v.y}, turn);
        v.x = c.x;
        v.y = c.y;
        // Both ends get the same amount, which keeps the sweep. The centre was turned separately
        // above.
        v.start_angle += angle;
        v.end_angle += angle;
        return p.arc(v);
    }
    case SHAPE_POLYLINE:
    case SHAPE_POLYGON: {
        const bool line = e.type == SHAPE_POLYLINE;
        // Both pointers are formed, but just the one that matches the type is read.
        const auto* pl = static_cast<const shape_polyline*>(e.payload);
        const auto* pg = static_cast<const shape_polygon*>(e.payload);
        const int32_t n = line ? pl->count : pg->count;
        const geo_point* src = line ? pl->points : pg->points;
        if (n <= 0 || !src) return;
        // Turned in a copy: the record must not change, and the copy lies outside the painter's
        // buffer, which stroke() and polygon() grow while still reading the source.
        std::vector<geo_point> q(src, src + n);
        if (turn != 0) rotate_point_array(q.data(), n, turn);
        if (line) return p.stroke(q.data(), n, pl->w, pl->h, pl->rect_pen);
        return p.polygon(shape_polygon{n, 0, q.data()});
    }
    case SHAPE_ARC_POLYLINE: {
        const auto& s = *static_cast<const shape_arc_polyline*>(e.payload);
        if (s.count <= 0 || !s.vertices) return;
        std::vector<arc_vertex> v(s.vertices, s.vertices + s.count);
        for (arc_vertex& a : v) {
            const geo_point c = turned({a.x, a.y}, turn);
            a.x = c.x;
            a.y = c.y;
            // The same limit as in arc_path, so angles are turned for exactly those elements that
            // are drawn as arcs.
            if (a.diameter > arc_diameter_min) {
                a.start_angle += angle;
                a.end_angle += angle;
            }
        }
        return p.arc_path(shape_arc_polyline{s.count, 0, s.width, v.data()});
    }
    case SHAPE_ARC_POLYGON: {
        const auto& s = *static_cast<const shape_arc_polygon*>(e.payload);
        // The turn is applied to the flattened points, so the elements need no turning here.
        return p.flat_arc_polygon(s.vertices, s.count, turn);
    }
    default:
        return;
    }
}

void draw_arc_at(const draw_object& o, const shape_arc& a, const geo_point& position) {
    arc_vertex v = as_vertex(a);
    v.x += position.x;
    v.y += position.y;
    geo_point pts[max_arc_points + 1];
    const int32_t n = arc_centre_points(v, pts, o.view.scale);
    const int32_t w = to_pixel_length(o.view, a.width);
    // In centre-line mode the line is one pixel wide whatever the arc's width is. Pen 1 makes
    // to_pen_pixels take the nearest pixel.
    const int32_t pen = o.draw_mode == DRAW_FILLED || o.draw_mode == DRAW_OUTLINE ? w : 1;
    for (int32_t i = 0; i < n; ++i) pts[i] = to_pen_pixels(o.view, pts[i].x, pts[i].y, pen, pen);
    const raster_entry_table& r = *o.raster;
    if (o.draw_mode == DRAW_FILLED)
        paint_solidLineC(r, o.canvas, pts, n, w);
    else if (o.draw_mode == DRAW_OUTLINE)
        paint_sideLineC(r, o.canvas, pts, n, w);
    else
        paint_lineOnly(r, o.canvas, pts, n);
}

// Draws the border of a stroked arc as a closed band between two concentric arcs, then a circle at
// each end of its centre line for the round pen.
void draw_arc_outline_at(const draw_object& o, const shape_arc& a, const geo_point& position) {
    arc_vertex v = as_vertex(a);
    v.x += position.x;
    v.y += position.y;
    arc_vertex outer = v, inner = v;
    // Adding the full width to the diameter moves the edge out by half of it: diameter 10 with
    // width 2 gives edges at radius 6 and 4 around the centre line at 5.
    outer.diameter = v.diameter + v.width;
    inner.diameter = v.diameter - v.width;
    // Both edges at their largest, plus the spare point that the polygon entries need.
    geo_point band[2 * max_arc_points + 1];
    geo_point edge[max_arc_points];
    const int32_t no = arc_centre_points(outer, band, o.view.scale);
    const int32_t ni = arc_centre_points(inner, edge, o.view.scale);
    // The inner edge is appended backwards so that the border doesn't cross itself: three points
    // on each edge give o0, o1, o2, i2, i1, i0.
    for (int32_t i = 0; i < ni; ++i) band[no + i] = edge[ni - 1 - i];
    const int32_t n = no + ni;
    for (int32_t i = 0; i < n; ++i) band[i] = to_pixels(o.view, band[i].x, band[i].y);
    const raster_entry_table& r = *o.raster;
    paint_sideP(r, o.canvas, band, n);
    const int32_t cap = to_pixel_length(o.view, v.width / 2);
    for (double angle : {v.start_angle, v.end_angle}) {
        const geo_point q = on_circle(v.x, v.y, v.diameter, angle);
        const geo_point c = to_pixels(o.view, q.x, q.y);
        r._sideC(o.canvas, to_pixel_int(c.x), to_pixel_int(c.y), cap);
    }
}

}  // namespace dova::paint
