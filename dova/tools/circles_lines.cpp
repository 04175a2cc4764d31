/*
 * Computes circles through three points and the outlines of thick lines with square, flat or round
 * ends. The double and integer circle forms filter out degenerate triples in their own ways and
 * then share one centre solver. The square and flat outlines in doubles share one band builder,
 * and the integer one is built from end offsets in the same corner order. Widths are half widths,
 * except for the round outline, which takes the full width.
 */
#include <cmath>
#include <cstdlib>

#include "plane_geometry.h"
#include "polygon_geometry.h"

namespace dova::tools {

namespace {

constexpr double coincident_in = 1e-9;       // points closer than this make no circle
constexpr double square_end_min_width = 1e-6;
constexpr double square_end_short = 1e-5;     // Manhattan length of a line taken as a dot
constexpr double flat_end_min_width = 1e-5;
constexpr double flat_end_short = 1e-7;

double distance(geo_point a, geo_point b) {
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    // Lengths whose square is below the bound become exactly zero, so they fall under the
    // coincidence tests.
    const double d2 = dx * dx + dy * dy;
    return d2 < zero_length_sq ? 0.0 : std::sqrt(d2);
}

// The centre of the circle through a, b, c once degenerate triples are out
// and b.x differs from a.x; false for a zero determinant.
bool circle_centre(double ax, double ay, double bx, double by, double cx, double cy, double& x, double& y) {
    // t is twice the signed area of the triangle, zero for points on one line. The y coordinate is
    // solved first and x follows from it by dividing by bx - ax, which is why that must not be
    // zero. For (0,0), (2,0), (0,2): t = 4, s = 2, centre (1,1).
    const double t = (cy - ay) * (bx - ax) - (by - ay) * (cx - ax);
    if (t == 0.0) return false;
    const double a2 = ax * ax + ay * ay;
    const double s = ((cy * cy + cx * cx - a2) * (bx - ax) - (by * by + bx * bx - a2) * (cx - ax)) / t;
    y = s / 2.0;
    x = (by * by - ay * ay + bx * bx - ax * ax - s * (by - ay)) * 0.5 / (bx - ax);
    return true;
}

line_corners square_about(geo_point a, double w) {
    return {geo_point{a.x - w, a.y - w}, {a.x - w, a.y + w}, {a.x + w, a.y + w}, {a.x + w, a.y - w}};
}

// Corners of the band of half width w over a-to-b, in corner order.
line_corners band_corners(geo_point a, geo_point b, double w) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double len = std::sqrt(dx * dx + dy * dy);
    // The offset for a line along +x is (0,-w), so the corners run a minus, a plus, b plus, b
    // minus in y. Callers must rule out a zero length, which would divide by zero.
    const double nx = dy / len * w;
    const double ny = -dx / len * w;
    return {geo_point{a.x + nx, a.y + ny}, {a.x - nx, a.y - ny}, {b.x - nx, b.y - ny}, {b.x + nx, b.y + ny}};
}

geo_point on_circle(double x, double y, double r, double angle_rad) {
    return {x + r * std::cos(angle_rad), y + r * std::sin(angle_rad)};
}

}  // namespace

bool CircleFrom3Points(geo_point a, geo_point b, geo_point c, geo_point& centre, double& radius) {
    if (distance(a, b) < coincident_in || distance(a, c) < coincident_in || distance(b, c) < coincident_in)
        return false;
    // Catches upright and level lines within the tolerance; slanted ones are left to the solver's
    // zero determinant.
    if (std::abs(b.x - a.x) < coincident_in && std::abs(c.x - a.x) < coincident_in) return false;
    if (std::abs(b.y - a.y) < coincident_in && std::abs(c.y - a.y) < coincident_in) return false;
    // The solver divides by b.x - a.x. The three points do not share one x, so exchanging a and c
    // gives a usable pair, and the circle does not depend on their order.
    if (std::abs(a.x - b.x) < coincident_in) std::swap(a, c);
    geo_point m;
    if (!circle_centre(a.x, a.y, b.x, b.y, c.x, c.y, m.x, m.y)) return false;
    // The outputs are written only on success; a caller's values survive a false return.
    centre = m;
    radius = distance(m, a);
    return true;
}

bool CircleFrom3PointsInt(device_point a, device_point b, device_point c, device_point& centre, int32_t& radius) {
    if (a == b || a == c || b == c) return false;
    if (a.x == b.x && a.x == c.x) return false;
    if (a.y == b.y && a.y == c.y) return false;
    // 64-bit products keep the collinearity test exact where 32 bits could overflow.
    const int64_t cross = (int64_t{c.y} - a.y) * (int64_t{b.x} - a.x) - (int64_t{b.y} - a.y) * (int64_t{c.x} - a.x);
    if (cross == 0) return false;
    if (a.x == b.x) std::swap(a, c);
    double x = 0.0;
    double y = 0.0;
    if (!circle_centre(a.x, a.y, b.x, b.y, c.x, c.y, x, y)) return false;
    centre = {static_cast<int32_t>(std::trunc(x)), static_cast<int32_t>(std::trunc(y))};
    // Measured from the untruncated centre, so the centre's rounding does not add to the radius
    // error.
    radius = static_cast<int32_t>(std::trunc(distance({x, y}, {double(a.x), double(a.y)})));
    return true;
}

bool LineEndOffsetsInt(device_point a, device_point b, int32_t w, device_point& right, device_point& left) {
    if (a == b) return false;
    const double dx = double(b.x) - a.x;
    const double dy = double(b.y) - a.y;
    // Scales the direction to length w; a = (0,0), b = (10,0), w = 3 give right (0,-3) and left
    // (0,3).
    const double f = w / std::sqrt(dx * dx + dy * dy);
    right = {static_cast<int32_t>(std::trunc(a.x + f * dy)), static_cast<int32_t>(std::trunc(a.y - f * dx))};
    left = {static_cast<int32_t>(std::trunc(a.x - f * dy)), static_cast<int32_t>(std::trunc(a.y + f * dx))};
    return true;
}

bool SquareEndLineCorners(geo_point a, geo_point b, double w, line_corners& corners) {
    // A hairline still succeeds, with its corners collapsed onto the two ends, whereas the flat
    // form returns false.
    if (std::abs(w) < square_end_min_width) {
        corners = {a, a, b, b};
        return true;
    }
    if (std::abs(a.x - b.x) + std::abs(a.y - b.y) < square_end_short) {
        corners = square_about(a, w);
        return true;
    }
    const double len = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
    // Both ends move outwards by the half width: (0,0) to (10,0) with w = 1 becomes a band from x
    // = -1 to 11.
    const double ux = (b.x - a.x) / len * w;
    const double uy = (b.y - a.y) / len * w;
    corners = band_corners({a.x - ux, a.y - uy}, {b.x + ux, b.y + uy}, w);
    return true;
}

bool FlatEndLineCorners(geo_point a, geo_point b, double w, line_corners& corners) {
    // Negative widths fail here as well, and corners is left unchanged.
    if (w < flat_end_min_width) return false;
    if (std::abs(a.x - b.x) + std::abs(a.y - b.y) < flat_end_short)
        corners = square_about(a, w);
    else
        corners = band_corners(a, b, w);
    return true;
}

bool FlatEndLineCornersInt(device_point a, device_point b, int32_t w, device_corners& corners) {
    if (w == 0) return false;
    if (a == b) {
        corners = {device_point{a.x - w, a.y - w}, {a.x - w, a.y + w}, {a.x + w, a.y + w}, {a.x + w, a.y - w}};
        return true;
    }
    LineEndOffsetsInt(a, b, w, corners[0], corners[1]);
    // Called from b towards a, so right and left change sides and the four corners go round the
    // outline without crossing.
    LineEndOffsetsInt(b, a, w, corners[2], corners[3]);
    return true;
}

int RoundLineOutline(std::span<geo_point, round_line_max_points> out, double x1, double y1, double x2, double y2,
                     double width) {
    constexpr double step = 0.08726646259971647;        // 5 degrees [rad]
    constexpr double on_grid = 1.7453292519943296e-05;  // 0.001 degree [rad]
    constexpr int grid_steps = 72;
    const double r = width / 2.0;
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    // A line without length has no direction, so its outline is a whole circle.
    if (dx * dx + dy * dy < zero_length_sq) {
        calc_circle_points(out.first<circle_point_count>(), x1, y1, r);
        return circle_point_count;
    }
    // atan2 plus a quarter turn lies between -90 and 270 degrees, just the range the 72 grid steps
    // cover.
    const double h = std::atan2(dy, dx) + half_pi;  // the left normal
    // The first grid angle not below h (within the grid tolerance).
    int i = 0;
    double l = -half_pi;
    for (; i <= grid_steps; ++i) {
        l = i * step - half_pi;
        if (std::abs(l - h) < on_grid || l > h) break;
    }
    const bool exact = std::abs(l - h) < on_grid;
    int n = 0;
    // A line along +x has h = 90 degrees, on the grid: 37 points from 90 to 270 about the first
    // end, then 37 from 270 to 450 about the second, 74 in all.
    if (exact) {
        for (int k = 0; k <= 36; ++k) out[n++] = on_circle(x1, y1, r, l + k * step);
        for (int k = 0; k <= 36; ++k) out[n++] = on_circle(x2, y2, r, l + pi + k * step);
        return n;
    }
    // Off the grid, each half circle gets its exact ends besides 36 grid points. For h = 92
    // degrees these are 92, then 95 to 270, then 272, making 76 points for both ends.
    out[n++] = on_circle(x1, y1, r, h);
    for (int k = 0; k < 36; ++k) out[n++] = on_circle(x1, y1, r, l + k * step);
    out[n++] = on_circle(x1, y1, r, h + pi);
    out[n++] = on_circle(x2, y2, r, h + pi);
    for (int k = 0; k < 36; ++k) out[n++] = on_circle(x2, y2, r, l + pi + k * step);
    out[n++] = on_circle(x2, y2, r, h + 2.0 * pi);
    return n;
}

}  // namespace dova::tools
