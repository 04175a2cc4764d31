/*
 * Computes corner points for straight strokes, circles and round-ended tracks, and places markers
 * across a gap between two boxes. The functions hold no shared state, so they can be called in any
 * order; each writes into the caller's array and reports a point count, a bit mask or a success
 * flag. Bands are built from end normals, gap markers from box crossings, which in turn rest on
 * the line intersection helper, and a track without length falls back to the circle.
 */
#include "geometry/stroke_outlines.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "geometry/plane.h"

namespace dova::boardcore {

namespace {

constexpr double deg_to_rad = std::numbers::pi / 180.0;
constexpr double band_degenerate_d = 1e-6;   // a narrower band collapses onto the segment
constexpr double band_point_in = 1e-5;       // summed |dx| + |dy| of a segment taken as a point
constexpr double normal_shortest_in = 1e-6;
constexpr double gap_box_widen_in = 1e-5;    // keeps marker lines off the box edges
constexpr double track_ends_coincide = 1e-20;
constexpr double grid_match_rad = 1.7453292519943296e-05;  // 0.001 degree

// Point at signed distance len from from, measured towards to; a negative len steps backwards, so
// (0,0), (10,0), -2 gives (-2,0). The points must differ, as their distance is the divisor.
geo_point along(geo_point from, geo_point to, double len) {
    const double l = std::hypot(to.x - from.x, to.y - from.y);
    return {from.x + len * (to.x - from.x) / l, from.y + len * (to.y - from.y) / l};
}

// Intersection of the lines through a, b and c, d; false when parallel.
bool line_crossing(geo_point a, geo_point b, geo_point c, geo_point d, geo_point& out) {
    const double rx = b.x - a.x, ry = b.y - a.y;
    const double sx = d.x - c.x, sy = d.y - c.y;
    const double den = rx * sy - ry * sx;
    if (den == 0.0) return false;
    const double t = ((c.x - a.x) * sy - (c.y - a.y) * sx) / den;
    out = {a.x + t * rx, a.y + t * ry};
    return true;
}

geo_rect widened(const geo_rect& r) {
    return {r.x1 - gap_box_widen_in, r.y1 - gap_box_widen_in, r.x2 + gap_box_widen_in, r.y2 + gap_box_widen_in};
}

}  // namespace

int32_t rect_pen_sweep_outline(geo_point out[6], geo_point& p1, geo_point& p2, double w, double h) {
    const double a = w / 2.0;
    const double b = h / 2.0;
    if (p1.x == p2.x) {
        if (p1.y > p2.y) std::swap(p1, p2);
        out[0] = {p1.x - a, p1.y - b};
        out[1] = {p1.x + a, p1.y - b};
        out[2] = {p2.x + a, p2.y + b};
        out[3] = {p2.x - a, p2.y + b};
        return 4;
    }
    // Vertical strokes have returned by now, so after this swap p1 is strictly left of p2 and the
    // sign of the y difference alone tells rising from falling.
    if (p1.x > p2.x) std::swap(p1, p2);
    if (p1.y == p2.y) {
        out[0] = {p1.x - a, p1.y + b};
        out[1] = {p1.x - a, p1.y - b};
        out[2] = {p2.x + a, p2.y - b};
        out[3] = {p2.x + a, p2.y + b};
        return 4;
    }
    // The hull of the two end rectangles leaves out one corner of each, here p1's top right and
    // p2's bottom left. For (0,0) to (10,5) with a 2 by 2 pen it runs (-1,1), (-1,-1), (1,-1),
    // (11,4), (11,6), (9,6).
    if (p2.y > p1.y) {  // rising
        out[0] = {p1.x - a, p1.y + b};
        out[1] = {p1.x - a, p1.y - b};
        out[2] = {p1.x + a, p1.y - b};
        out[3] = {p2.x + a, p2.y - b};
        out[4] = {p2.x + a, p2.y + b};
        out[5] = {p2.x - a, p2.y + b};
        return 6;
    }
    out[0] = {p1.x - a, p1.y - b};
    out[1] = {p1.x - a, p1.y + b};
    out[2] = {p1.x + a, p1.y + b};
    out[3] = {p2.x + a, p2.y + b};
    out[4] = {p2.x + a, p2.y - b};
    out[5] = {p2.x - a, p2.y - b};
    return 6;
}

bool segment_end_normals(geo_point a, geo_point b, double d, geo_point& right, geo_point& left) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double l = std::hypot(dx, dy);
    if (l < normal_shortest_in) return false;
    right = {a.x + d * dy / l, a.y - d * dx / l};
    left = {a.x - d * dy / l, a.y + d * dx / l};
    return true;
}

bool segment_square_band(geo_point a, geo_point b, double d, geo_point out[4]) {
    if (std::fabs(d) < band_degenerate_d) {
        out[0] = a;
        out[1] = a;
        out[2] = b;
        out[3] = b;
        return true;
    }
    // Must come before the calls to along, which would divide by a zero length. The square's
    // corners follow the order of a band pointing to +x.
    if (std::fabs(a.y - b.y) + std::fabs(a.x - b.x) < band_point_in) {
        out[0] = {a.x - d, a.y - d};
        out[1] = {a.x - d, a.y + d};
        out[2] = {a.x + d, a.y + d};
        out[3] = {a.x + d, a.y - d};
        return true;
    }
    const geo_point a2 = along(a, b, -d);
    const geo_point b2 = along(b, a, -d);
    segment_end_normals(a2, b2, d, out[0], out[1]);
    // Seen from b2 back to a2 the sides swap, so "right" here is the left of a -> b and the four
    // points run round the band. With a (0,0), b (10,0), d 1: (-1,-1), (-1,1), (11,1), (11,-1).
    segment_end_normals(b2, a2, d, out[2], out[3]);
    return true;
}

int32_t rect_segment_crossings(const geo_rect& box, geo_point s1, geo_point s2, geo_point out[4]) {
    const geo_point c[4] = {{box.x1, box.y1}, {box.x1, box.y2}, {box.x2, box.y2}, {box.x2, box.y1}};
    int32_t n = 0;
    for (int i = 0; i < 4; ++i) {
        const geo_point e1 = c[i];
        const geo_point e2 = c[(i + 1) % 4];
        geo_point x;
        // line_crossing works on endless lines, so the segment test has to pass first; it then
        // rejects parallel pairs. One point per edge at most keeps n within out.
        if (segments_intersect(s1, s2, e1, e2) && line_crossing(s1, s2, e1, e2, x)) out[n++] = x;
    }
    return n;
}

int32_t segment_gap_markers(const geo_rect& r1_in, const geo_rect& r2_in, geo_point p, geo_point q,
                            geo_point marker1[4], geo_point marker2[4], double d) {
    const geo_rect r1 = widened(r1_in);
    const geo_rect r2 = widened(r2_in);
    if (std::hypot(q.x - p.x, q.y - p.y) > d) return 0;
    const geo_point m{(p.x + q.x) / 2.0, (p.y + q.y) / 2.0};
    if (p.x == m.x && p.y == m.y) return 0;
    // Spreads the pair to exactly d apart about the midpoint: p (0,0), q (2,0), d 6 give m (1,0),
    // p2 (-2,0), q2 (4,0).
    const geo_point p2 = along(m, p, d / 2.0);
    const geo_point q2 = along(m, q, d / 2.0);
    const double dx = q2.x - p2.x;
    const double dy = q2.y - p2.y;
    const double l = std::hypot(dx, dy);
    const geo_point n{dy / l, -dx / l};
    const double big = std::max(std::max(r1.x2, r2.x2) - std::min(r1.x1, r2.x1),
                                std::max(r1.y2, r2.y2) - std::min(r1.y1, r2.y1));
    const auto line_from = [&](geo_point o, geo_point& s, geo_point& e) {
        s = {o.x - (2.0 * big - d) * n.x, o.y - (2.0 * big - d) * n.y};
        e = {o.x + 2.0 * big * n.x, o.y + 2.0 * big * n.y};
    };
    geo_point ps, pe, qs, qe;
    line_from(p2, ps, pe);
    line_from(q2, qs, qe);
    // Writes nothing unless both lines cross their boxes exactly twice. Each crossing is shifted
    // by m - p2 or m - q2, which puts all four points on the perpendicular through m; above,
    // (-2,3) becomes (1,3).
    const auto marker = [&](const geo_rect& for_p, const geo_rect& for_q, geo_point out[4]) {
        geo_point cp[4], cq[4];
        if (rect_segment_crossings(for_p, ps, pe, cp) != 2 || rect_segment_crossings(for_q, qs, qe, cq) != 2)
            return false;
        for (int i = 0; i < 2; ++i) {
            out[i] = {cp[i].x + m.x - p2.x, cp[i].y + m.y - p2.y};
            out[2 + i] = {cq[i].x + m.x - q2.x, cq[i].y + m.y - q2.y};
        }
        return true;
    };
    int32_t result = 0;
    if (marker(r2, r1, marker1)) result |= 1;
    if (marker(r1, r2, marker2)) result |= 2;
    return result;
}

void circle_points72(geo_point out[circle_outline_points], double cx, double cy, double r) {
    for (int i = 0; i < circle_outline_points; ++i) {
        const double rad = 5.0 * i * deg_to_rad;
        out[i] = {cx + r * std::cos(rad), cy + r * std::sin(rad)};
    }
}

int32_t track_outline_points(geo_point out[track_outline_max_points], double x1, double y1, double x2, double y2,
                             double width) {
    const double r = width / 2.0;
    const auto at = [r](double cx, double cy, double rad) {
        return geo_point{cx + r * std::cos(rad), cy + r * std::sin(rad)};
    };
    const double len = std::hypot(x2 - x1, y2 - y1);
    // The negated comparison also catches a NaN length, not just zero.
    if (!(len > 0.0) || len < track_ends_coincide) {
        circle_points72(out, x1, y1, r);
        return circle_outline_points;
    }
    // Direction of the track's left side. atan2 plus a quarter turn lies in -90 to 270 degrees,
    // the same range the grid loop scans, so a match or a next grid angle is found.
    const double theta = std::atan2(y2 - y1, x2 - x1) + std::numbers::pi / 2.0;
    double next_grid = 0.0;
    bool have_next = false;
    for (int i = 0; i <= 72; ++i) {
        const double g = (5.0 * i - 90.0) * deg_to_rad;
        // Tested before the next-angle search so that a side almost on the grid snaps to g instead
        // of yielding two nearly equal points. A track towards +x has theta 90: 90 to 270 about
        // the start, then 270 to 450 about the end.
        if (std::fabs(g - theta) < grid_match_rad) {
            for (int j = 0; j <= 36; ++j) {
                out[j] = at(x1, y1, g + 5.0 * j * deg_to_rad);
                out[37 + j] = at(x2, y2, g + (5.0 * j + 180.0) * deg_to_rad);
            }
            return 74;
        }
        if (!have_next && g > theta) {
            next_grid = g;
            have_next = true;
        }
    }
    const double pi = std::numbers::pi;
    // Off the grid, the exact side angles bracket 36 grid angles in each half circle. For theta 92
    // the start gets 92, 95 to 270, 272 and the end gets 272, 275 to 450, 452, so 2 * 38 = 76
    // points.
    out[0] = at(x1, y1, theta);
    for (int k = 0; k < 36; ++k) out[1 + k] = at(x1, y1, next_grid + 5.0 * k * deg_to_rad);
    out[37] = at(x1, y1, theta + pi);
    out[38] = at(x2, y2, theta + pi);
    for (int k = 0; k < 36; ++k) out[39 + k] = at(x2, y2, next_grid + pi + 5.0 * k * deg_to_rad);
    out[75] = at(x2, y2, theta + 2.0 * pi);
    return 76;
}

}  // namespace dova::boardcore
