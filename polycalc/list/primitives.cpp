/*
 * Answers geometric questions on shapes: their boxes, their distances, whether two meet and
 * whether one lies inside another, and also produces outline points for circles and bands.
 * calc_shapes_touch is the hub: it rejects pairs by box, breaks arcs and polygons of fewer than
 * three points into strokes, then brings the pair into a fixed type order and picks the test for
 * it. The polygon tests combine calc_point_in_polygon with a walk over the edges, closing edge
 * included. Inputs are not modified, and the one state kept between calls is the random generator
 * of the ray test, one per thread.
 */
#include "list/primitives.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "list/arc_flatten.h"

namespace polycalc {
namespace {

constexpr double side_eps = 1e-15;       // cross products on scaled coordinates
constexpr double short_segment_in = 1e-7;
constexpr double same_box_in = 1e-8;     // boxes this close on every side: same place
constexpr double cos45 = 0.7071067811865476;
constexpr double step5_rad = 0.08726646259971647;
constexpr double pi = 3.141592653589793;
constexpr double grid_align_rad = 1.7453292519943296e-05;  // 0.001 degree
constexpr double rad_to_deg = 57.29577951308232;
constexpr double axis_in = 1e-9;
// A ray that keeps grazing vertices is given up after this many draws; the
// winding number then decides.
constexpr int ray_retry_cap = 64;

// Twice the signed area of the triangle o, a, b: positive when b lies left of the direction o to
// a. For o = (0,0), a = (1,0), b = (0,1) it is 1.
double cross(geo_point o, geo_point a, geo_point b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

double dist(geo_point a, geo_point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Calls f(v, w) for every edge, the closing edge (last, first) first.
template <class F>
bool any_edge_closing_first(std::span<const geo_point> p, F&& f) {
    const size_t n = p.size();
    // A single point has no edge. Two points give the same segment twice, once in each direction,
    // which does no harm to tests that stop at the first hit.
    if (n < 2) return false;
    if (f(p[n - 1], p[0])) return true;
    for (size_t k = 0; k + 1 < n; ++k)
        if (f(p[k], p[k + 1])) return true;
    return false;
}

bool on_edge_scaled(geo_point p, geo_point v, geo_point w) {
    // The first term is near zero when p lies on the line through v and w. The other two are
    // negative or near zero when p lies between the ends in x and in y. The limits apply to
    // products of two lengths, so they are not distances.
    return std::abs((p.x - w.x) * (v.y - w.y) - (p.y - w.y) * (v.x - w.x)) < side_eps &&
           (v.x - p.x) * (w.x - p.x) < side_eps && (v.y - p.y) * (w.y - p.y) < side_eps;
}

// Winding number of the closed polygon about p, exact comparisons.
int winding_number(geo_point p, std::span<const geo_point> pts) {
    int wn = 0;
    const size_t n = pts.size();
    for (size_t i = 0; i < n; ++i) {
        const geo_point v = pts[i];
        const geo_point w = pts[(i + 1) % n];
        // An upward edge with p on its left adds one, a downward edge with p on its right takes
        // one away. Counting v.y == p.y with the lower half only makes a vertex at the height of p
        // count once.
        if (v.y <= p.y) {
            if (w.y > p.y && cross(v, w, p) > 0) ++wn;
        } else if (w.y <= p.y && cross(v, w, p) < 0) {
            --wn;
        }
    }
    return wn;
}

int point_in_polygon_ray(geo_point p, std::span<const geo_point> pts, double far) {
    // The fixed seed gives each thread the same sequence of draws, but which draws a call gets
    // depends on the calls made before it on that thread.
    thread_local std::mt19937 rng(0x5eed);
    std::uniform_int_distribution<int> draw(0, 32767);
    // This is 1 / 32767, so a draw times k lies between 0 and 1.
    constexpr double k = 3.051850947599719e-05;
    const size_t n = pts.size();
    if (n == 0) return 0;
    for (int attempt = 0; attempt < ray_retry_cap; ++attempt) {
        // The far end of the ray lies beyond the outline on both axes, and a new draw changes its
        // direction after a graze.
        const geo_point q{draw(rng) * k + 1.1 + far, draw(rng) * k + 1.1 + far};
        int crossings = 0;
        bool grazed = false;
        for (size_t i = 0; i < n && !grazed; ++i) {
            const geo_point v = pts[i];
            const geo_point w = pts[(i + 1) % n];
            if (on_edge_scaled(p, v, w)) return 1;
            // A ray through a vertex could count two edges or none there, which would spoil the
            // parity. Testing v alone is enough, since each vertex is the v of one edge.
            if (std::abs((q.y - v.y) * (p.x - v.x) - (q.x - v.x) * (p.y - v.y)) < side_eps) {
                grazed = true;
                break;
            }
            // Both products must be negative: v and w on opposite sides of the ray, and p and the
            // far end on opposite sides of the edge.
            if (cross(p, q, v) * cross(p, q, w) < -side_eps && cross(v, w, p) * cross(v, w, q) < -side_eps)
                ++crossings;
        }
        // An odd count means inside: from the middle of a square the ray leaves through one side,
        // so 1 & 1 gives 1.
        if (!grazed) return crossings & 1;
    }
    // A graze ends the edge loop early, so edges after it may not have been checked for p lying on
    // them. They are all checked here before the winding number decides.
    for (size_t i = 0; i < n; ++i)
        if (on_edge_scaled(p, pts[i], pts[(i + 1) % n])) return 1;
    return winding_number(p, pts) != 0 ? 1 : 0;
}

bool point_in(geo_point p, std::span<const geo_point> poly) { return calc_point_in_polygon(p, poly) != 0; }

std::array<geo_point, 4> rect_corners(double x1, double x2, double y1, double y2) {
    return {geo_point{x1, y1}, geo_point{x1, y2}, geo_point{x2, y2}, geo_point{x2, y1}};
}

double min_edge_dist(geo_point c, std::span<const geo_point> poly) {
    // The callback answers false each time so that the walk visits all edges. With fewer than two
    // points the result stays infinite.
    double best = INFINITY;
    any_edge_closing_first(poly, [&](geo_point v, geo_point w) {
        best = std::min(best, point_segment_dist(c, v, w));
        return false;
    });
    return best;
}

bool round_rect_touch(geo_point c, double d, const rect_payload& r) {
    const double rad = d / 2;
    // The rectangle grown by the radius is covered by two bands and four corner circles. For a
    // rectangle 0..2 by 0..1 and d = 1, the centre (2.3, 1.3) misses both bands but lies 0.42 from
    // the corner (2, 1), within 0.5, so they touch.
    if (c.x >= r.x1 - rad && c.x <= r.x2 + rad && c.y >= r.y1 && c.y <= r.y2) return true;
    if (c.x >= r.x1 && c.x <= r.x2 && c.y >= r.y1 - rad && c.y <= r.y2 + rad) return true;
    for (const geo_point corner : {geo_point{r.x1, r.y1}, geo_point{r.x2, r.y1}, geo_point{r.x1, r.y2},
                                   geo_point{r.x2, r.y2}})
        if (dist(c, corner) <= rad) return true;
    return false;
}

bool round_polygon_touch(geo_point c, double d, std::span<const geo_point> poly) {
    if (point_in(c, poly)) return true;
    if (poly.size() < 3) return true;
    return d / 2 >= min_edge_dist(c, poly);
}

bool line_polygon_touch(const line_payload& l, std::span<const geo_point> poly) {
    // A line wholly inside the polygon crosses no edge, so its ends are tested first.
    if (point_in(l.p1, poly) || point_in(l.p2, poly)) return true;
    return any_edge_closing_first(poly, [&](geo_point v, geo_point w) {
        return strokes_touch(l.p1, l.p2, l.width, v, w, 0.0);
    });
}

bool rect_line_touch(const rect_payload& r, const line_payload& l) {
    const auto c = rect_corners(r.x1, r.x2, r.y1, r.y2);
    if (point_in(l.p1, c) || point_in(l.p2, c)) return true;
    // The first corner is repeated at the end, so four neighbouring pairs give the four sides.
    const geo_point e[5] = {{r.x2, r.y1}, {r.x1, r.y1}, {r.x1, r.y2}, {r.x2, r.y2}, {r.x2, r.y1}};
    for (int k = 0; k < 4; ++k)
        if (strokes_touch(l.p1, l.p2, l.width, e[k], e[k + 1], 0.0)) return true;
    return false;
}

// Shapes that touch others as a chain of strokes: arcs, arc polylines, and
// polygons too short to enclose anything (a segment or a point).
bool is_stroke_chain(const calc_shape& s) {
    switch (s.type) {
    case CALC_ARC:
    case CALC_ARC_POLYLINE:
        return true;
    case CALC_POLYGON:
    case CALC_ARC_POLYGON:
        return s.points.size() < 3;
    default:
        return false;
    }
}

// The flattened centre line lies inside the true arc by at most this much;
// strokes are widened by it so a chord never hides a contact.
constexpr double chord_slack_in = 2e-5;

bool stroke_chain_touch(const calc_shape& chain, const calc_shape& other) {
    // Owns the flattened points of an arc. pts only views them, so this vector must live as long
    // as pts is used.
    std::vector<geo_point> local;
    std::span<const geo_point> pts;
    double width = 0.0;
    if (chain.type == CALC_ARC) {
        arc_vertex_flatten(chain.arc, local);
        pts = local;
        width = std::max(chain.arc.width, 0.0) + 2 * chord_slack_in;
    } else if (chain.type == CALC_ARC_POLYLINE) {
        pts = chain.points;
        // The whole polyline takes the width of its first vertex. Without vertices the width stays
        // zero, and contact then depends on the centre line alone.
        if (!chain.vertices.empty()) width = std::max(chain.vertices.front().width, 0.0) + 2 * chord_slack_in;
    } else {
        pts = chain.points;
    }
    if (pts.empty()) return false;
    calc_shape piece;
    // A lone point has no segment to test, so it becomes a circle whose diameter is the stroke
    // width.
    if (pts.size() == 1) {
        piece.type = CALC_ROUND;
        piece.round = {pts[0], width};
        return calc_shapes_touch(piece, other);
    }
    piece.type = CALC_LINE;
    // Each piece is a plain line, which ends the recursion: if the other shape is a chain too, the
    // inner call splits that one, and the call after it meets two plain shapes. Pieces far from
    // the other shape drop out at the box test.
    for (size_t k = 0; k + 1 < pts.size(); ++k) {
        piece.line = {pts[k], pts[k + 1], width};
        if (calc_shapes_touch(piece, other)) return true;
    }
    return false;
}

}  // namespace

calc_box calc_points_box(std::span<const geo_point> points) {
    calc_box b;
    if (points.empty()) return b;
    // Starting from the first point makes the result independent of the default values of
    // calc_box.
    b = {points[0].x, points[0].x, points[0].y, points[0].y};
    for (const auto& p : points) b.add(p);
    return b;
}

calc_box calc_points_box45(std::span<const geo_point> points) {
    // Here the minima and maxima start from the defaults of calc_box, so these must describe an
    // empty box, and no points return it unchanged.
    calc_box b;
    for (const auto& p : points) {
        // The point (1, 1) turns to u = 0, v = 1.414.
        const double u = p.x * cos45 - p.y * cos45;
        const double v = p.x * cos45 + p.y * cos45;
        b.xmin = std::min(b.xmin, u);
        b.xmax = std::max(b.xmax, u);
        b.ymin = std::min(b.ymin, v);
        b.ymax = std::max(b.ymax, v);
    }
    return b;
}

calc_box calc_shape_box(const calc_shape& s) {
    switch (s.type) {
    case CALC_ROUND: {
        const double r = s.round.diameter / 2;
        return {s.round.centre.x - r, s.round.centre.x + r, s.round.centre.y - r, s.round.centre.y + r};
    }
    case CALC_RECT:
        // The sides are taken as stored, so x1 <= x2 and y1 <= y2 must already hold for the box
        // tests to work.
        return {s.rect.x1, s.rect.x2, s.rect.y1, s.rect.y2};
    case CALC_LINE: {
        calc_box b{std::min(s.line.p1.x, s.line.p2.x), std::max(s.line.p1.x, s.line.p2.x),
                   std::min(s.line.p1.y, s.line.p2.y), std::max(s.line.p1.y, s.line.p2.y)};
        b.grow(s.line.width / 2);
        return b;
    }
    case CALC_POLYGON:
    case CALC_ARC_POLYGON:
    case CALC_ARC:
    case CALC_ARC_POLYLINE:
        // Point-based shapes answer with their stored bounds. Code that changes the points must
        // bring the bounds up to date, or the box test in calc_shapes_touch can miss a contact.
        return s.bounds;
    }
    return {};
}

double point_segment_dist(geo_point p, geo_point a, geo_point b) {
    const double len = dist(a, b);
    // A very short segment counts as the point a, which also keeps the division by len below away
    // from zero.
    if (len == 0.0 || len < short_segment_in) return dist(p, a);
    const double dx = b.x - a.x, dy = b.y - a.y;
    // Both ends are projected on the segment's direction as seen from p. Equal signs mean the foot
    // of the perpendicular falls outside, so the nearer end decides. For a = (0,0), b = (2,0), the
    // point (3,1) gives -2 and -6 and so the distance 1.414 to b, while (1,1) gives 2 and -2 and
    // the perpendicular distance 1.
    const double foot_b = (b.x - p.x) * dx + (b.y - p.y) * dy;
    const double foot_a = (a.x - p.x) * dx + (a.y - p.y) * dy;
    if (foot_b * foot_a > 1e-100) {
        const double da = dist(p, a), db = dist(p, b);
        return da < db ? da : db;
    }
    return std::abs((p.x - b.x) * (a.y - b.y) - (p.y - b.y) * (a.x - b.x)) / len;
}

bool point_on_segment(geo_point p, geo_point a, geo_point b) {
    // The cross product is the distance from the line times the segment length, so the same
    // tolerance allows less deviation on a longer segment.
    return std::abs((a.y - b.y) * (p.x - b.x) - (p.y - b.y) * (a.x - b.x)) < side_eps &&
           (b.x - p.x) * (a.x - p.x) < side_eps && (b.y - p.y) * (a.y - p.y) < side_eps;
}

bool segments_cross(geo_point p1, geo_point p2, geo_point q1, geo_point q2) {
    auto collinear = [&](geo_point q) {
        return std::abs((p2.y - q.y) * (p1.x - q.x) - (p1.y - q.y) * (p2.x - q.x)) < side_eps;
    };
    // Segments on one line have no sides to compare, so they meet when an end of one lies on the
    // other.
    if (collinear(q1) && collinear(q2))
        return point_on_segment(p1, q1, q2) || point_on_segment(p2, q1, q2) || point_on_segment(q1, p1, p2) ||
               point_on_segment(q2, p1, p2);
    // Each segment must have its ends clearly on opposite sides of the other. For (0,0)-(2,0) and
    // (1,0)-(1,1) one cross product is 0, so the answer is false.
    return cross(q1, q2, p1) * cross(q1, q2, p2) <= -side_eps && cross(p1, p2, q1) * cross(p1, p2, q2) <= -side_eps;
}

int calc_point_in_polygon(geo_point p, std::span<const geo_point> polygon) {
    if (polygon.empty()) return 0;
    const calc_box b = calc_points_box(polygon);
    if (p.x < b.xmin || p.y < b.ymin || p.x > b.xmax || p.y > b.ymax) return 0;
    const double m = std::min({std::abs(b.xmax - p.x), std::abs(b.xmin - p.x), std::abs(b.ymax - p.y)});
    // Points close to the box are tested magnified, so the fixed side
    // tolerance stays far below their distance to the outline.
    static constexpr struct { double below, scale; } magnify[] = {
        {1e-6, 1e6}, {1e-5, 1e5}, {1e-4, 1e4}, {1e-3, 1e3}, {1e-2, 1e2}, {1e-1, 1e1}};
    double s = 1.0;
    // Limits rise through the table, so the first match has the largest scale that applies: m =
    // 5e-4 passes three rows and stops at 1e-3, giving s = 1000. From 0.1 up the scale stays 1.
    for (const auto& step : magnify) {
        if (m < step.below) {
            s = step.scale;
            break;
        }
    }
    // Moved and scaled in a copy: the caller's points stay as they are. Not
    // a thread_local buffer: its destructor would run from a module that a
    // host may have unloaded by the time the thread ends.
    std::vector<geo_point> scaled(polygon.size());
    for (size_t i = 0; i < polygon.size(); ++i)
        scaled[i] = {(polygon[i].x - p.x) * s, (polygon[i].y - p.y) * s};
    // Larger than any scaled coordinate, since it sums the scaled distances from p to all four box
    // sides and adds 1. The ray's far end is therefore outside the polygon.
    const double far =
        (std::abs(b.xmax - p.x) + std::abs(b.xmin - p.x) + std::abs(b.ymax - p.y) + std::abs(b.ymin - p.y)) * s + 1.0;
    return point_in_polygon_ray({0.0, 0.0}, scaled, far);
}

void round_outline_points(geo_point* out, double cx, double cy, double radius) {
    for (int k = 0; k < round_outline_count; ++k) {
        // Each angle is computed from k instead of adding up steps, so rounding errors do not
        // build up around the circle.
        const double a = k * step5_rad;
        out[k] = {cx + radius * std::cos(a), cy + radius * std::sin(a)};
    }
}

int line_outline_points(geo_point* out, double x1, double y1, double x2, double y2, double width) {
    const double r = width * 0.5;
    if (std::hypot(x2 - x1, y2 - y1) < 1e-20) {
        round_outline_points(out, x1, y1, r);
        return round_outline_count;
    }
    // The direction of the left side of the band, seen from p1 to p2. The cap at the first end
    // runs from alpha through half a turn, and the cap at the second end through the other half.
    const double alpha = std::atan2(y2 - y1, x2 - x1) + pi / 2;
    auto at = [&](double cx, double cy, double a) { return geo_point{cx + r * std::cos(a), cy + r * std::sin(a)}; };
    for (int g = 0; g <= 72; ++g) {
        const double t = g * step5_rad - pi / 2;
        // When alpha falls on the 5-degree grid, the side points are grid points themselves and
        // each cap needs 37. A horizontal line to the right has alpha = 90 degrees and matches at
        // g = 36.
        if (std::abs(t - alpha) < grid_align_rad) {
            for (int k = 0; k <= 36; ++k) out[k] = at(x1, y1, t + k * step5_rad);
            for (int k = 0; k <= 36; ++k) out[37 + k] = at(x2, y2, t + k * step5_rad + pi);
            return 74;
        }
    }
    double theta0 = -pi / 2;
    // Otherwise theta0 becomes the first grid angle above alpha, and each cap is an exact side
    // point, 36 grid points and the other side point. A line at 2 degrees has alpha = 92, grid
    // points from 95 to 270 and its end at 272.
    for (int g = 0; g <= 72; ++g) {
        theta0 = g * step5_rad - pi / 2;
        if (theta0 > alpha) break;
    }
    out[0] = at(x1, y1, alpha);
    for (int k = 0; k < 36; ++k) out[1 + k] = at(x1, y1, theta0 + k * step5_rad);
    out[37] = at(x1, y1, alpha + pi);
    out[38] = at(x2, y2, alpha + pi);
    for (int k = 0; k < 36; ++k) out[39 + k] = at(x2, y2, theta0 + k * step5_rad + pi);
    out[75] = at(x2, y2, alpha);
    return 76;
}

double vector_angle_deg(geo_point a, geo_point b) {
    // Near-vertical and near-horizontal directions get exact angles. Two equal points end here as
    // well, with 90, so the division by the distance below never sees zero.
    if (std::abs(a.x - b.x) < axis_in) return a.y > b.y ? 270.0 : 90.0;
    if (std::abs(a.y - b.y) < axis_in) return a.x > b.x ? 180.0 : 0.0;
    // The acute angle to the x axis; the signs of the differences then choose the quadrant. From
    // (0,0) to (-1,1) theta is 45 and the result 180 - 45 = 135.
    const double theta = std::asin(std::abs(a.y - b.y) / dist(a, b)) * rad_to_deg;
    if (a.x >= b.x) return a.y < b.y ? 180.0 - theta : 180.0 + theta;
    return a.y >= b.y ? 360.0 - theta : theta;
}

bool strokes_touch(geo_point p1, geo_point p2, double w1, geo_point q1, geo_point q2, double w2) {
    if (segments_cross(p1, p2, q1, q2)) return true;
    const double h = (w1 + w2) / 2;
    return point_segment_dist(p1, q1, q2) < h || point_segment_dist(p2, q1, q2) < h ||
           point_segment_dist(q1, p1, p2) < h || point_segment_dist(q2, p1, p2) < h;
}

bool polygons_touch(std::span<const geo_point> a, std::span<const geo_point> b) {
    auto same = [](const calc_box& x, const calc_box& y) {
        return std::abs(x.xmin - y.xmin) < same_box_in && std::abs(x.xmax - y.xmax) < same_box_in &&
               std::abs(x.ymin - y.ymin) < same_box_in && std::abs(x.ymax - y.ymax) < same_box_in;
    };
    auto apart = [](const calc_box& x, const calc_box& y) {
        return x.xmax < y.xmin || x.ymax < y.ymin || y.xmax < x.xmin || y.ymax < x.ymin;
    };
    const calc_box ba = calc_points_box(a), bb = calc_points_box(b);
    if (apart(ba, bb)) return false;
    if (same(ba, bb)) return true;
    // The turned boxes separate diagonal neighbours whose upright boxes overlap. The triangles
    // (0,0),(1,0),(0,1) and (1,1),(1,0.2),(0.2,1) are apart here, since v ends at 0.707 for one
    // and starts at 0.849 for the other.
    const calc_box ua = calc_points_box45(a), ub = calc_points_box45(b);
    if (apart(ua, ub)) return false;
    if (same(ua, ub)) return true;
    if (a.size() < 3 || b.size() < 3) return false;
    // Vertices find a polygon lying wholly inside the other, where no edges cross. The edge pairs
    // after them find shapes that cross like a plus sign, where neither has a vertex in the other.
    for (const auto& p : a)
        if (point_in(p, b)) return true;
    for (const auto& p : b)
        if (point_in(p, a)) return true;
    return any_edge_closing_first(a, [&](geo_point av, geo_point aw) {
        return any_edge_closing_first(b, [&](geo_point bv, geo_point bw) { return segments_cross(av, aw, bv, bw); });
    });
}

bool calc_shapes_touch(const calc_shape& a, const calc_shape& b) {
    const calc_box ba = calc_shape_box(a), bb = calc_shape_box(b);
    if (bb.xmin > ba.xmax || bb.ymin > ba.ymax || ba.xmin > bb.xmax || ba.ymin > bb.ymax) return false;
    // Chains must leave before the dispatch by type: below this point no arcs or arc polylines
    // remain, and polygons have at least three points.
    if (is_stroke_chain(a)) return stroke_chain_touch(a, b);
    if (is_stroke_chain(b)) return stroke_chain_touch(b, a);

    auto outline = [](const calc_shape& s) -> std::span<const geo_point> { return s.points; };
    const calc_shape_type ta = a.type, tb = b.type;
    auto is_poly = [](calc_shape_type t) { return t == CALC_POLYGON || t == CALC_ARC_POLYGON; };

    if (ta == CALC_ROUND) {
        const geo_point c = a.round.centre;
        const double d = a.round.diameter;
        switch (tb) {
        case CALC_ROUND:
            // Circles that just meet count as touching, whereas a circle and a line need a
            // distance below the sum of their half widths.
            return dist(c, b.round.centre) <= (d + b.round.diameter) / 2;
        case CALC_RECT:
            return round_rect_touch(c, d, b.rect);
        case CALC_LINE:
            return point_segment_dist(c, b.line.p1, b.line.p2) < (b.line.width + d) / 2;
        default:
            return is_poly(tb) && round_polygon_touch(c, d, outline(b));
        }
    }
    // Each mixed pair is coded in one order: round, rectangle, line, polygon. The swapped call
    // finds the earlier type first, so it does not swap again.
    if (tb == CALC_ROUND) return calc_shapes_touch(b, a);
    if (ta == CALC_RECT) {
        switch (tb) {
        case CALC_RECT:
            return a.rect.x1 <= b.rect.x2 && b.rect.x1 <= a.rect.x2 && a.rect.y1 <= b.rect.y2 && b.rect.y1 <= a.rect.y2;
        case CALC_LINE:
            return rect_line_touch(a.rect, b.line);
        default: {
            const auto c = rect_corners(a.rect.x1, a.rect.x2, a.rect.y1, a.rect.y2);
            return is_poly(tb) && polygons_touch(c, outline(b));
        }
        }
    }
    if (tb == CALC_RECT) return calc_shapes_touch(b, a);
    if (ta == CALC_LINE) {
        if (tb == CALC_LINE) return strokes_touch(a.line.p1, a.line.p2, a.line.width, b.line.p1, b.line.p2, b.line.width);
        return is_poly(tb) && line_polygon_touch(a.line, outline(b));
    }
    if (tb == CALC_LINE) return calc_shapes_touch(b, a);
    return is_poly(ta) && is_poly(tb) && polygons_touch(outline(a), outline(b));
}

bool round_inside_polygon(geo_point centre, double diameter, std::span<const geo_point> polygon) {
    if (polygon.size() < 3 || !point_in(centre, polygon)) return false;
    // With the centre inside, the circle stays inside as long as no edge comes nearer than the
    // radius. An edge at exactly the radius is allowed.
    return !any_edge_closing_first(polygon, [&](geo_point v, geo_point w) {
        return point_segment_dist(centre, v, w) < diameter / 2;
    });
}

bool stroke_inside_polygon(geo_point p1, geo_point p2, double width, std::span<const geo_point> polygon) {
    if (!round_inside_polygon(p1, width, polygon) || !round_inside_polygon(p2, width, polygon)) return false;
    // Both ends may fit while a notch of the polygon reaches into the band between them, so the
    // full stroke is tested against the edges too.
    return !any_edge_closing_first(polygon, [&](geo_point v, geo_point w) {
        return strokes_touch(p1, p2, width, v, w, 0.0);
    });
}

bool polygon_inside_polygon(std::span<const geo_point> a, std::span<const geo_point> b) {
    for (const auto& p : a)
        if (!point_in(p, b)) return false;
    // Outline points count as inside, so a polygon is not inside an identical copy of itself. An
    // empty a passes both loops and gives true.
    for (const auto& p : b)
        if (point_in(p, a)) return false;
    return true;
}

bool round_inside_rect(geo_point c, double d, double x1, double x2, double y1, double y2) {
    if (c.x < x1 || c.x > x2 || c.y < y1 || c.y > y2) return false;
    const double r = d / 2;
    // A circle that just reaches a side is not inside: with a box 0..2 on both axes, centre (1,1)
    // and d = 2, the test 1 > 1 fails.
    return c.x - x1 > r && c.y - y1 > r && x2 - c.x > r && y2 - c.y > r;
}

bool rect_inside_polygon(double x1, double x2, double y1, double y2, std::span<const geo_point> polygon) {
    const auto c = rect_corners(x1, x2, y1, y2);
    for (const auto& p : c)
        if (!point_in(p, polygon)) return false;
    // A polygon corner in the rectangle, or on its border, means that the outline reaches into it.
    for (const auto& p : polygon)
        if (point_in(p, c)) return false;
    return true;
}

}  // namespace polycalc
