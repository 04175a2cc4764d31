/*
 * Measures distances and directions and tests contact between points, segments, arcs, boxes and
 * polygons. Polygon tests refuse a null or empty array, then wrap it in array_points for the
 * shared ring functions. Box tests turn the box into four corners and work on its edges like those
 * of a quadrilateral. The wide segment tests combine segments_intersect with
 * point_segment_distance, so a change to either reaches them too. Arc path checks at the end
 * compare records or recognise circles and rounded rectangles.
 */
#include "geometry/plane.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

#include "geometry/plane_p.h"
#include "geometry/shape.h"
#include "geometry/shape_p.h"

namespace dova::boardcore {

namespace {

constexpr double deg_to_rad = std::numbers::pi / 180.0;
constexpr double rotate_below_deg = 1e-5;      // smaller rotations leave coordinates as they are
constexpr double shortest_segment = 1e-20;     // shorter segments measure to their first end
constexpr double shortest_line = shortest_measured_line;
constexpr double axis_parallel = 1e-9;         // coordinate differences below this are parallel
constexpr double full_circle_deg = 359.9;      // sweeps above this close a circle
constexpr double concentric_in = 1e-6;
constexpr double corner_arc_min_diameter = 1e-5;
constexpr double corner_sweep_slack_deg = 0.5;
constexpr double corner_diameter_slack = 0.001;
constexpr double wide_gap_zero = 1e-9;         // squared box gap taken as touching

geo_point sub(geo_point a, geo_point b) { return {a.x - b.x, a.y - b.y}; }
double dist(geo_point a, geo_point b) { return std::hypot(a.x - b.x, a.y - b.y); }
using plane_detail::cross;
using plane_detail::on_segment_exact;

}  // namespace

namespace plane_detail {

// Twice the signed area of triangle OAB, positive when B lies left of O to A: (0,0), (1,0), (0,1)
// gives 1. Divided by the length of OA it is B's distance from that line.
double cross(geo_point o, geo_point a, geo_point b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// P on the closed segment AB by the exact tests of the kernel.
bool on_segment_exact(geo_point p, geo_point a, geo_point b) {
    // A zero c puts P on the line; the two products then keep it between the ends. On x from 0 to
    // 4, P at 1 gives -3 and passes, P at 5 gives 5 and fails. An end itself gives 0 and counts.
    const double c = (p.x - b.x) * (a.y - b.y) - (p.y - b.y) * (a.x - b.x);
    return std::fabs(c) < plane_zero && (a.x - p.x) * (b.x - p.x) < plane_zero && (a.y - p.y) * (b.y - p.y) < plane_zero;
}

// The random source of the ray test: per thread, fixed seed, values 0..32767.
int ray_random() {
    // The fixed seed makes each thread draw the same sequence from its start, and thread_local
    // keeps threads from sharing the engine.
    thread_local std::minstd_rand engine(0x5eed);
    return static_cast<int>(engine() % 32768u);
}

}  // namespace plane_detail

double plane_scale_factor(double v) {
    // The bounds must stay in rising order, since the first match wins: 0.005 gives 100 and scales
    // to 0.5.
    if (v < 1e-6) return 1000000.0;
    if (v < 1e-5) return 100000.0;
    if (v < 1e-4) return 10000.0;
    if (v < 0.001) return 1000.0;
    if (v < 0.01) return 100.0;
    if (v < 0.1) return 10.0;
    return 1.0;
}

geo_rect get_points_bounds(const geo_point* points, int32_t count) {
    geo_rect box = geo_rect_empty;
    if (!points) return box;
    for (int32_t i = 0; i < count; ++i) {
        box.x1 = std::min(box.x1, points[i].x);
        box.y1 = std::min(box.y1, points[i].y);
        box.x2 = std::max(box.x2, points[i].x);
        box.y2 = std::max(box.y2, points[i].y);
    }
    return box;
}

void rotate_points(geo_point* points, int32_t count, double angle_deg) {
    if (!points || count < 1 || std::fabs(angle_deg) <= rotate_below_deg) return;
    const double a = angle_deg * deg_to_rad;
    const double c = std::cos(a);
    const double s = std::sin(a);
    for (int32_t i = 0; i < count; ++i) {
        // Both new coordinates need the old x and y, so the point is copied before it is
        // overwritten.
        const geo_point p = points[i];
        points[i] = {p.x * c - p.y * s, p.y * c + p.x * s};
    }
}

double point_segment_distance(geo_point p, geo_point a, geo_point b) {
    const double len = dist(a, b);
    if (len < shortest_segment) return dist(p, a);
    const geo_point ab = sub(b, a);
    // The dot products of AB with P to B and P to A have the same sign when P projects outside the
    // segment. For A (0,0), B (4,0), P (6,3) they are -8 and -24, so the nearer end counts, about
    // 3.61; for P (1,3) they are 12 and -4, so the height 12 / 4 = 3 counts.
    const double t1 = ab.x * (b.x - p.x) + ab.y * (b.y - p.y);
    const double t2 = ab.x * (a.x - p.x) + ab.y * (a.y - p.y);
    if (t1 * t2 > plane_zero) return std::min(dist(p, a), dist(p, b));
    return std::fabs(cross(b, a, p)) / len;
}

double point_line_distance(geo_point p, geo_point a, geo_point b) {
    const double len = dist(a, b);
    // Guards the division below. The line has no ends, so (6,3) against (0,0), (4,0) gives 3 here,
    // not 3.61.
    if (len < shortest_line) return dist(p, a);
    return std::fabs(cross(a, b, p)) / len;
}

namespace {

// The direction, with the distance taken only where it is needed.
template <class Length>
double direction_deg(geo_point p, geo_point q, Length length) {
    // The axis cases come first, so equal points never reach the division by the length.
    if (std::fabs(p.x - q.x) < axis_parallel) return p.y <= q.y ? 90.0 : 270.0;
    if (std::fabs(p.y - q.y) < axis_parallel) return p.x > q.x ? 180.0 : 0.0;
    // e is the acute angle to the x axis, which the quadrant then places: from (0,0), (-1,1) gives
    // 180 - 45 = 135 and (1,-1) gives 360 - 45 = 315. A distance passed in shorter than the real
    // one can push the ratio above 1, where asin gives NaN.
    const double e = std::asin(std::fabs(q.y - p.y) / length()) / deg_to_rad;
    if (p.x >= q.x) return p.y >= q.y ? 180.0 + e : 180.0 - e;
    return p.y >= q.y ? 360.0 - e : e;
}

}  // namespace

double point_direction_deg(geo_point p, geo_point q) {
    return direction_deg(p, q, [&] { return dist(p, q); });
}

double point_direction_deg(geo_point p, geo_point q, double distance) {
    return direction_deg(p, q, [&] { return distance; });
}

geo_point nearest_point_on_segment(geo_point p, geo_point a, geo_point b) {
    const geo_point ab = sub(b, a);
    if (std::fabs(ab.x) < plane_zero && std::fabs(ab.y) < plane_zero) return a;
    // t is the share of AB at which P projects: (1,3) on (0,0) to (4,0) gives 4 / 16 = 0.25, so
    // (1,0).
    const double t = ((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / (ab.x * ab.x + ab.y * ab.y);
    if (t <= 0.0) return a;
    if (t >= 1.0) return b;
    return {a.x + t * ab.x, a.y + t * ab.y};
}

geo_point nearest_point_on_arc(geo_point p, const shape_arc& arc) {
    const geo_point c{arc.cx, arc.cy};
    const double r = arc.diameter / 2.0;
    const auto at = [&](double angle) {
        return geo_point{c.x + r * std::cos(angle * deg_to_rad), c.y + r * std::sin(angle * deg_to_rad)};
    };
    const double s = arc.start_angle;
    const double e = arc.end_angle;
    const double a = point_direction_deg(c, p);
    // The turn of a that lies in [low, low + 360).
    const auto turn_from = [&](double low) {
        // The direction is in [0, 360) but arc angles need not be. For an arc from -30 to 30 and a
        // direction of 340, fmod gives 10 and the result is -20, which lies on the arc.
        double t = std::fmod(a - low, 360.0);
        if (t < 0.0) t += 360.0;
        return low + t;
    };
    if (s < e) {
        const double t = turn_from(s);
        if (t <= e) return at(t);
    } else if (s > e) {
        // With the start above the end, the covered range runs from the end angle up to the start
        // angle.
        const double t = turn_from(e);
        if (t < s) return at(t);
    }
    if (s == e) return at(s);
    const geo_point ps = at(s);
    const geo_point pe = at(e);
    return dist(p, pe) < dist(p, ps) ? pe : ps;
}

bool point_on_segment(geo_point p, geo_point a, geo_point b) { return on_segment_exact(p, a, b); }

bool point_in_polygon(geo_point p, const geo_point* points, int32_t count) {
    if (!points || count < 1) return false;
    return ring_contains_point(p, array_points{points, count});
}

int point_in_polygon_ray(geo_point p, const geo_point* points, int32_t count, double l) {
    if (!points || count < 1) return 0;
    return plane_detail::ray_core(p, array_points{points, count}, l, [](geo_point q) { return q; });
}

bool segments_intersect(geo_point a, geo_point b, geo_point c, geo_point d) {
    // One factor from a.x scales all four points, so their relative position is kept. The points
    // are passed by value, so the caller's stay unscaled.
    const double k = plane_scale_factor(a.x);
    for (geo_point* q : {&a, &b, &c, &d}) {
        q->x *= k;
        q->y *= k;
    }
    // Both ends of CD on the line AB means collinear. All four end tests are needed because one
    // segment may contain the other.
    if (std::fabs(cross(c, a, b)) < plane_zero && std::fabs(cross(d, a, b)) < plane_zero)
        return on_segment_exact(a, c, d) || on_segment_exact(b, c, d) || on_segment_exact(c, a, b) ||
               on_segment_exact(d, a, b);
    // Each segment must have the other's ends on opposite sides, which makes both products
    // negative. An end on the other line gives 0 and fails.
    return cross(c, d, a) * cross(c, d, b) <= -plane_zero && cross(a, b, c) * cross(a, b, d) <= -plane_zero;
}

bool segments_within_half_width(geo_point a1, geo_point a2, double w, geo_point b1, geo_point b2) {
    // w is the full width of the first segment; the second counts as a bare line. Crossing needs
    // its own test, since the ends of crossing segments may all be far apart.
    const double half = w / 2.0;
    return segments_intersect(a1, a2, b1, b2) || point_segment_distance(a1, b1, b2) < half ||
           point_segment_distance(a2, b1, b2) < half || point_segment_distance(b1, a1, a2) < half ||
           point_segment_distance(b2, a1, a2) < half;
}

bool polygon_touches_quad(const geo_point* points, int32_t count, const geo_point quad[4]) {
    if (!points || count < 1) return false;
    return ring_touches_quad(array_points{points, count}, quad);
}

void rect_corners(const geo_rect& box, geo_point out[4]) {
    out[0] = {box.x1, box.y1};
    out[1] = {box.x1, box.y2};
    out[2] = {box.x2, box.y2};
    out[3] = {box.x2, box.y1};
}

bool polygon_touches_rect(const geo_point* points, int32_t count, const geo_rect& box) {
    if (count < 3) return false;
    geo_point quad[4];
    rect_corners(box, quad);
    return polygon_touches_quad(points, count, quad);
}

bool wide_segment_touches_quad(geo_point s1, geo_point s2, double w, const geo_point quad[4]) {
    // Catches a segment lying wholly inside, too far from the edges for the tests below.
    if (point_in_polygon(s1, quad, 4) || point_in_polygon(s2, quad, 4)) return true;
    const double half = w / 2.0;
    for (int j = 0; j < 4; ++j) {
        const geo_point q1 = quad[j == 0 ? 3 : j - 1];
        const geo_point q2 = quad[j];
        if (segments_intersect(s1, s2, q1, q2) || point_segment_distance(s1, q1, q2) < half ||
            point_segment_distance(s2, q1, q2) < half || point_segment_distance(q1, s1, s2) < half ||
            point_segment_distance(q2, s1, s2) < half)
            return true;
    }
    return false;
}

bool wide_segment_touches_rect(geo_point s1, geo_point s2, double w, const geo_rect& box) {
    // The gap between the segment's own box and the rectangle is never more than their true
    // distance, so a gap above half the width rules out contact early. Segment x 5 to 7 against
    // box x 1 to 3 gives gx = 2.
    const double gx = std::max({0.0, box.x1 - std::max(s1.x, s2.x), std::min(s1.x, s2.x) - box.x2});
    const double gy = std::max({0.0, box.y1 - std::max(s1.y, s2.y), std::min(s1.y, s2.y) - box.y2});
    const double g2 = gx * gx + gy * gy;
    const double d = g2 < wide_gap_zero ? 0.0 : std::sqrt(g2);
    if (d > w / 2.0) return false;
    geo_point quad[4];
    rect_corners(box, quad);
    return wide_segment_touches_quad(s1, s2, w, quad);
}

bool disc_touches_rect(const geo_rect& box, geo_point centre, double diameter) {
    geo_point quad[4];
    rect_corners(box, quad);
    // A small disc deep inside the box is far from the edges, so the centre is tested first.
    if (point_in_polygon(centre, quad, 4)) return true;
    double nearest = point_segment_distance(centre, quad[3], quad[0]);
    for (int j = 1; j < 4; ++j) nearest = std::min(nearest, point_segment_distance(centre, quad[j - 1], quad[j]));
    return nearest <= diameter / 2.0;
}

double polygon_perimeter(const geo_point* points, int32_t count) {
    if (!points || count < 1) return 0.0;
    // Starts with the closing edge; two points therefore count their distance twice.
    double total = dist(points[count - 1], points[0]);
    for (int32_t i = 1; i < count; ++i) total += dist(points[i - 1], points[i]);
    return total;
}

bool shape_arcs_equal(const shape_arc& a, const shape_arc& b) {
    // The braces fill arc_vertex by position, so the order of values must follow its fields.
    return arc_vertices_agree(arc_vertex{a.width, a.cx, a.cy, a.diameter, a.start_angle, a.end_angle},
                              arc_vertex{b.width, b.cx, b.cy, b.diameter, b.start_angle, b.end_angle});
}

bool shape_arc_polylines_equal(const shape_arc_polyline& a, const shape_arc_polyline& b) {
    // The counts are compared first because a.count alone sets how many vertices are compared in
    // both arrays.
    return a.count == b.count && std::fabs(a.width - b.width) <= shape_equal_tolerance &&
           arc_paths_agree(a.vertices, b.vertices, a.count);
}

bool shape_arc_polygons_equal(const shape_arc_polygon& a, const shape_arc_polygon& b) {
    return a.count == b.count && arc_paths_agree(a.vertices, b.vertices, a.count);
}

bool arc_path_is_circle(const arc_vertex* v, int32_t count) {
    if (!v) return false;
    if (count == 1) return std::fabs(v[0].end_angle - v[0].start_angle) > full_circle_deg;
    // Sweeps are added as absolute values, so two halves of 180 make 360 in either direction.
    if (count == 2)
        return std::hypot(v[0].x - v[1].x, v[0].y - v[1].y) < concentric_in &&
               std::fabs(v[0].end_angle - v[0].start_angle) + std::fabs(v[1].end_angle - v[1].start_angle) >
                   full_circle_deg;
    return false;
}

bool arc_path_rounded_rect_diameter(const arc_vertex* v, int32_t count, double& diameter) {
    if (!v) return false;
    int arcs = 0;
    double first = 0.0;
    double total = 0.0;
    for (int32_t i = 0; i < count; ++i) {
        // Elements with almost no diameter are skipped as straight parts; the negated comparison
        // skips NaN too.
        if (!(v[i].diameter > corner_arc_min_diameter)) continue;
        const double sweep = v[i].end_angle - v[i].start_angle;
        // The sign matters: a sweep of -90 is 180 away from 90 and refuses the path.
        if (!(std::fabs(sweep - 90.0) < corner_sweep_slack_deg)) return false;
        if (arcs == 0) first = v[i].diameter;
        else if (!(std::fabs(v[i].diameter - first) < corner_diameter_slack)) return false;
        total += sweep;
        if (++arcs > 4) return false;
    }
    // The sum is held to the same slack as one corner: four sweeps of 90.2 pass singly but total
    // 360.8 and fail. diameter is written only on success.
    if (arcs != 4 || !(std::fabs(total - 360.0) < corner_sweep_slack_deg)) return false;
    diameter = first;
    return true;
}

}  // namespace dova::boardcore
