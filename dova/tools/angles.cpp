/*
 * Turns points and measures or snaps directions, for board points in doubles and device points in
 * integers. Both number types go through the same quadrant and snapping helpers, which differ only
 * in tolerance and in the final cast. Angles are in degrees and become radians only for the
 * trigonometry.
 */
#include <algorithm>
#include <cmath>

#include "plane_geometry.h"

namespace dova::tools {

namespace {

constexpr double min_rotation_deg = 1e-5;
constexpr double axis_tolerance = 1e-6;  // offsets below this count as on the axis
constexpr double slope_45_limit = 1.732;  // tan 60 degrees: beyond it the move snaps to an axis

geo_point rotate(geo_point p, double c, double s) { return {p.x * c - p.y * s, p.x * s + p.y * c}; }

// Quadrant logic shared by the board and device forms.
double angle_from_offsets(double ax, double ay, double bx, double by, double tolerance) {
    // Coincident points end here with 90, so the division below never meets a zero length.
    if (std::abs(ax - bx) < tolerance) return ay > by ? 270.0 : 90.0;
    if (std::abs(ay - by) < tolerance) return ax > bx ? 180.0 : 0.0;
    const double dx = bx - ax;
    const double dy = by - ay;
    // t is the acute angle to the x axis, placed in its quadrant by the signs: from (0,0) to
    // (-1,1) t is 45 and the result 135.
    const double t = std::asin(std::abs(dy) / std::sqrt(dx * dx + dy * dy)) * rad_to_deg;
    if (dx > 0) return dy > 0 ? t : 360.0 - t;
    return dy > 0 ? 180.0 - t : 180.0 + t;
}

// Snaps p about r. An offset of (10,2) is beyond the slope limit and becomes (10,0); (10,8)
// becomes (8,8), the shorter side being kept.
template <class Point, class Coord>
Point constrain_45(Point p, Point r) {
    const auto dx = std::abs(double(p.x) - double(r.x));
    const auto dy = std::abs(double(p.y) - double(r.y));
    if (dx > slope_45_limit * dy) return {p.x, r.y};
    if (dy > slope_45_limit * dx) return {r.x, p.y};
    const double m = std::min(dx, dy);
    const double sx = p.x < r.x ? -m : m;
    const double sy = p.y < r.y ? -m : m;
    return {static_cast<Coord>(r.x + sx), static_cast<Coord>(r.y + sy)};
}

}  // namespace

void RotatePoints(std::span<geo_point> points, double angle) {
    // Written as a negated comparison so that a NaN angle also leaves the points alone.
    if (!(std::abs(angle) > min_rotation_deg)) return;
    const double c = std::cos(angle * deg_to_rad);
    const double s = std::sin(angle * deg_to_rad);
    for (geo_point& p : points) p = rotate(p, c, s);
}

// The centre is taken by value, so it may be one of the points being turned.
void RotatePointsAbout(std::span<geo_point> points, geo_point centre, double angle) {
    const double c = std::cos(angle * deg_to_rad);
    const double s = std::sin(angle * deg_to_rad);
    for (geo_point& p : points) {
        const geo_point q = rotate({p.x - centre.x, p.y - centre.y}, c, s);
        p = {q.x + centre.x, q.y + centre.y};
    }
}

double LineAngleDeg(geo_point a, geo_point b) { return angle_from_offsets(a.x, a.y, b.x, b.y, axis_tolerance); }

double LineAngleDegInt(device_point a, device_point b) {
    constexpr double integer_tolerance = 1e-4;  // integers: exact equality
    return angle_from_offsets(a.x, a.y, b.x, b.y, integer_tolerance);
}

geo_point ConstrainTo45(geo_point p, geo_point r) { return constrain_45<geo_point, double>(p, r); }
device_point ConstrainTo45(device_point p, device_point r) { return constrain_45<device_point, int32_t>(p, r); }

}  // namespace dova::tools
