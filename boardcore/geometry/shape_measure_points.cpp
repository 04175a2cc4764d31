/*
 * Finds the one point that a pick rectangle takes from a shape. build first breaks the shape into
 * key points, a chain of straight edges and a set of arcs; shape_measure_points_in_rect then tries
 * these in a fixed order and stops at the first hit. Strokes with a width become bands of four
 * chain points for each segment or arc, and the search relies on that grouping. The two midpoint
 * functions clip a single edge or arc and can be called alone.
 */
#include "geometry/shape_measure_points.h"

#include <cmath>
#include <vector>

#include "geometry/arc_flatten.h"
#include "geometry/plane.h"

namespace dova::boardcore {

namespace {

constexpr double path_arc_min_diameter = 1e-5;  // thinner path elements are plain vertices
constexpr double thin_polyline = 1e-6;          // thinner polylines are measured along their vertices

template <class T> const T& as(const void* p) { return *static_cast<const T*>(p); }

bool inside(const geo_rect& r, geo_point p) { return p.x >= r.x1 && p.x <= r.x2 && p.y >= r.y1 && p.y <= r.y2; }
geo_point mid(geo_point a, geo_point b) { return {(a.x + b.x) / 2.0, (a.y + b.y) / 2.0}; }

arc_vertex arc_record(double cx, double cy, double d, double s, double e) { return {0.0, cx, cy, d, s, e}; }

// The working lists of one search.
struct lists {
    std::vector<geo_point> k;   // key points
    std::vector<geo_point> e;   // chain
    // f[k] speaks for the pair from e[k - 1] to e[k], so f[0] is never read. Where flags are used
    // at all, f must stay as long as e.
    std::vector<int32_t> f;     // edge flags parallel to e; empty: every pair is an edge
    bool bands = false;         // stroked-segment bands were added
    std::vector<arc_vertex> a;  // arcs

    void point(geo_point p, int32_t flag) {
        e.push_back(p);
        f.push_back(flag);
    }
    // Adds the two long sides as the first and second pair of a group of four. The 0 flags keep
    // the jumps between the sides, and between neighbouring segments, from being taken as edges.
    // The round ends go to a as cap arcs.
    void segment_band(geo_point p, geo_point q, double w) {
        arc_vertex caps[2];
        make_track_end_arcs(p.x, p.y, q.x, q.y, w, caps);
        point(arc_vertex_end_point(caps[1]), 0);
        point(arc_vertex_start_point(caps[0]), 1);
        point(arc_vertex_end_point(caps[0]), 0);
        point(arc_vertex_start_point(caps[1]), 1);
        bands = true;
        a.push_back(caps[0]);
        a.push_back(caps[1]);
    }
    // d is the diameter of the centre line, so a width of 2 on a diameter of 10 gives edges of
    // diameter 8 and 12. Four points go in, as in segment_band, which keeps the groups aligned
    // when an arc polyline mixes both.
    void arc_band(double cx, double cy, double d, double s, double en, double w) {
        const arc_vertex inner = arc_record(cx, cy, d - w, s, en);
        const geo_point at_e = arc_vertex_end_point(arc_record(cx, cy, d, s, en));
        const geo_point at_s = arc_vertex_start_point(arc_record(cx, cy, d, s, en));
        const arc_vertex end_cap = arc_record(at_e.x, at_e.y, w, en + 180.0, en);
        const arc_vertex outer = arc_record(cx, cy, d + w, en, s);
        const arc_vertex start_cap = arc_record(at_s.x, at_s.y, w, s, s - 180.0);
        point(arc_vertex_start_point(inner), 1);
        point(arc_vertex_end_point(inner), 1);
        point(arc_vertex_start_point(outer), 1);
        point(arc_vertex_end_point(outer), 1);
        a.insert(a.end(), {inner, end_cap, outer, start_cap});
    }
};

bool build(const shape_value& shape, lists& l) {
    const void* p = shape.payload();
    if (!p) return false;
    switch (shape.type()) {
    case SHAPE_RECT: {
        const auto& r = as<geo_rect>(p);
        l.e = {{r.x1, r.y1}, {r.x1, r.y2}, {r.x2, r.y2}, {r.x2, r.y1}, {r.x1, r.y1}};
        break;
    }
    case SHAPE_CENTER_RECT: {
        const auto& c = as<shape_center_rect>(p);
        const double x1 = c.cx - c.width / 2, x2 = c.cx + c.width / 2, y1 = c.cy - c.height / 2,
                     y2 = c.cy + c.height / 2;
        l.e = {{x1, y1}, {x1, y2}, {x2, y2}, {x2, y1}, {x1, y1}};
        break;
    }
    case SHAPE_CIRCLE: {
        const auto& c = as<shape_circle>(p);
        const arc_vertex whole = arc_record(c.cx, c.cy, c.diameter, 0.0, 360.0);
        l.a.push_back(whole);
        // Eight key points, one every 45 degrees. A circle has no chain and returns early; the
        // copy at the end of build would overwrite k with the empty e.
        for (int i = 0; i < 8; ++i) {
            arc_vertex at = whole;
            at.start_angle = 45.0 * i;
            l.k.push_back(arc_vertex_start_point(at));
        }
        return true;
    }
    case SHAPE_TRACK: {
        const auto& t = as<shape_track>(p);
        l.segment_band({t.x1, t.y1}, {t.x2, t.y2}, t.w);
        break;
    }
    case SHAPE_ARC: {
        const auto& a = as<shape_arc>(p);
        l.arc_band(a.cx, a.cy, a.diameter, a.start_angle, a.end_angle, a.width);
        break;
    }
    case SHAPE_POLYLINE: {
        const auto& pl = as<shape_polyline>(p);
        const int32_t n = pl.points ? pl.count : 0;
        if (pl.w < thin_polyline) {
            if (n > 0) l.e.assign(pl.points, pl.points + n);
        } else {
            for (int32_t i = 1; i < n; ++i) l.segment_band(pl.points[i - 1], pl.points[i], pl.w);
        }
        break;
    }
    case SHAPE_POLYGON: {
        const auto& g = as<shape_polygon>(p);
        if (g.points && g.count > 0) {
            l.e.assign(g.points, g.points + g.count);
            l.e.push_back(g.points[0]);
        }
        break;
    }
    case SHAPE_ARC_POLYLINE: {
        const auto& pl = as<shape_arc_polyline>(p);
        const int32_t n = pl.vertices ? pl.count : 0;
        for (int32_t j = 0; j < n; ++j) {
            const arc_vertex& v = pl.vertices[j];
            // A thin vertex is reached by a straight stroke from the end of the element before it.
            // The first vertex has no such element and goes to arc_band whatever its diameter.
            if (v.diameter < path_arc_min_diameter && j > 0)
                l.segment_band(arc_vertex_end_point(pl.vertices[j - 1]), {v.x, v.y}, pl.width);
            else
                l.arc_band(v.x, v.y, v.diameter, v.start_angle, v.end_angle, pl.width);
        }
        break;
    }
    case SHAPE_ARC_POLYGON: {
        const auto& g = as<shape_arc_polygon>(p);
        const int32_t n = g.vertices ? g.count : 0;
        for (int32_t j = 0; j < n; ++j) {
            const arc_vertex& v = g.vertices[j];
            if (v.diameter < path_arc_min_diameter) {
                l.point({v.x, v.y}, 1);
            } else {
                l.point(arc_vertex_start_point(v), 1);
                l.point(arc_vertex_end_point(v), 0);  // the chord is no edge
                l.a.push_back(v);
            }
        }
        break;
    }
    default:
        return false;
    }
    // Key points are tried first, so a chain point inside the rectangle wins over any edge passing
    // through it.
    l.k = l.e;
    return true;
}

}  // namespace

// For a rectangle from (0, 0) to (2, 2) and a segment from (-1, 1) to (3, 1), the left edge gives
// t = 0.25 and (0, 1), the right edge t = 0.75 and (2, 1), so out is (1, 1). A segment that meets
// just one edge gives false.
bool segment_rect_crossing_midpoint(const geo_rect& r, geo_point s, geo_point m, geo_point& out) {
    const geo_point edges[4][2] = {{{r.x1, r.y1}, {r.x1, r.y2}},
                                   {{r.x1, r.y2}, {r.x2, r.y2}},
                                   {{r.x2, r.y2}, {r.x2, r.y1}},
                                   {{r.x2, r.y1}, {r.x1, r.y1}}};
    geo_point first{};
    bool have_first = false;
    for (const auto& edge : edges) {
        const geo_point p = edge[0], q = edge[1];
        if (!segments_intersect(s, m, p, q)) continue;
        const double den = (m.y - s.y) * (q.x - p.x) - (m.x - s.x) * (q.y - p.y);
        // Running along the edge: no single crossing here, the other edges decide.
        if (den == 0.0) continue;
        const double t = ((q.x - p.x) * p.y - (q.y - p.y) * p.x + s.x * (q.y - p.y) - s.y * (q.x - p.x)) / den;
        const geo_point c{s.x + t * (m.x - s.x), s.y + t * (m.y - s.y)};
        if (!have_first) {
            first = c;
            have_first = true;
            continue;
        }
        out = mid(first, c);
        return true;
    }
    return false;
}

bool arc_rect_inside_midpoint(const geo_rect& rect, const shape_arc& arc, geo_point& out) {
    geo_point pts[uniform_max_points];
    const int32_t n = shape_arc_to_points(arc, pts);
    int32_t first = -1, last = -1;
    for (int32_t i = 0; i < n; ++i) {
        if (inside(rect, pts[i])) {
            if (first < 0) first = i;
            last = i;
        } else if (first >= 0) {
            break;
        }
    }
    if (first < 0) return false;
    // The halving is in integers: a run from point 4 to point 7 gives point 5.
    out = pts[(first + last) / 2];
    return true;
}

bool shape_measure_points_in_rect(const shape_value& shape, const geo_rect& rect, geo_point& out) {
    lists l;
    if (!build(shape, l)) return false;
    for (const geo_point p : l.k) {
        if (inside(rect, p)) {
            out = p;
            return true;
        }
    }
    const size_t n = l.e.size();
    if (l.bands) {
        // k is the last point of a group, so k - 3 and k - 2 bound one side of the stroke, k - 1
        // and k the other. Both sides must cross the rectangle; if it reaches only one, the edge
        // test below decides.
        for (size_t k = 3; k < n; k += 4) {
            geo_point m1, m2;
            if (segment_rect_crossing_midpoint(rect, l.e[k - 1], l.e[k], m1) &&
                segment_rect_crossing_midpoint(rect, l.e[k - 3], l.e[k - 2], m2)) {
                out = mid(m1, m2);
                return true;
            }
        }
    }
    if (n >= 2) {
        // No flags means a plain chain from a box, a polygon or a thin polyline, where each
        // neighbouring pair is an edge.
        if (l.f.empty()) l.f.assign(n, 1);
        for (size_t k = 1; k < n; ++k) {
            geo_point m;
            if (l.f[k] != 0 && segment_rect_crossing_midpoint(rect, l.e[k - 1], l.e[k], m)) {
                out = m;
                return true;
            }
        }
    }
    for (const arc_vertex& a : l.a) {
        const shape_arc arc{a.width, a.x, a.y, a.diameter, a.start_angle, a.end_angle};
        if (arc_rect_inside_midpoint(rect, arc, out)) return true;
    }
    return false;
}

}  // namespace dova::boardcore
