#include "cad_arc_flatten.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace dova::cad {

namespace {

constexpr double rad_per_deg = std::numbers::pi / 180.0;
constexpr double plain_below = 1e-10;     // sweep or diameter this small: a plain vertex
constexpr double coincident_in = 1e-6;    // flattened points this close in x and y are one
constexpr double steps_deg[] = {5.0, 2.0, 1.0, 0.5, 0.2};
constexpr double finest_step_deg = 0.1;

bool is_plain(double diameter, double start, double end) {
    const double sweep = end - start;
    const double d = std::max(diameter, 0.0);
    return std::fabs(sweep) < plain_below || d < plain_below;
}

geo_point at(const arc_vertex& v, double r, double deg) {
    const double a = deg * rad_per_deg;
    return {v.x + r * std::cos(a), v.y + r * std::sin(a)};
}

// The coarsest step whose chord stays within the sagitta. A radius under
// half the sagitta has no arc cosine (NaN): the finest step then.
double step_for_radius(double r) {
    const double chord_deg = 2.0 * std::acos((r - chord_sagitta_in) / r) / rad_per_deg;
    for (const double s : steps_deg)
        if (chord_deg > s) return s;
    return finest_step_deg;
}

// Visits the multiples of the step strictly between start and end, in the
// direction of travel, built by repeated addition.
template <class Visit>
void grid_angles(const arc_vertex& v, Visit&& visit) {
    const double h = step_for_radius(v.diameter / 2.0);
    const bool up = v.end_angle - v.start_angle > 0.0;
    const double whole = std::trunc(v.start_angle / h);
    double a;
    if (up)
        a = v.start_angle >= -plain_below ? (whole + 1.0) * h : whole * h;
    else
        a = v.start_angle > plain_below ? whole * h : (whole - 1.0) * h;
    for (int32_t n = 0; n < max_grid_points; ++n) {
        if (up ? !(a < v.end_angle) : !(a > v.end_angle)) return;
        visit(a);
        a = up ? a + h : a - h;
    }
}

bool coincide(const geo_point& a, const geo_point& b) {
    return std::fabs(a.x - b.x) < coincident_in && std::fabs(a.y - b.y) < coincident_in;
}

}  // namespace

geo_point arc_vertex_start_point(const arc_vertex& v) {
    const double sweep = v.end_angle - v.start_angle;
    if (std::fabs(sweep) < plain_below || v.diameter < plain_below) return {v.x, v.y};
    // Written as the board library writes it, to the last bit.
    const double a = v.start_angle * std::numbers::pi / 180.0;
    const double r = v.diameter / 2.0;
    return {v.x + r * std::cos(a), v.y + r * std::sin(a)};
}

int32_t arc_vertex_to_points(const arc_vertex& v, geo_point* out) {
    const double r = std::max(v.diameter, 0.0) / 2.0;
    out[0] = at(v, r, v.start_angle);
    if (is_plain(v.diameter, v.start_angle, v.end_angle)) return 1;
    int32_t n = 1;
    grid_angles(v, [&](double a) { out[n++] = at(v, r, a); });
    out[n++] = at(v, r, v.end_angle);
    if (coincide(out[0], out[1])) {
        std::copy(out + 1, out + n, out);
        --n;
    }
    if (n >= 2 && coincide(out[n - 1], out[n - 2])) --n;
    return n;
}

int64_t arc_path_point_count(const arc_vertex* vertices, int32_t count) {
    if (!vertices || count < 1) return 0;
    int64_t total = 0;
    for (int32_t i = 0; i < count; ++i) {
        const arc_vertex& v = vertices[i];
        if (is_plain(v.diameter, v.start_angle, v.end_angle)) {
            ++total;
            continue;
        }
        int32_t grid = 0;
        grid_angles(v, [&](double) { ++grid; });
        total += grid + 2;
    }
    return total;
}

int64_t arc_path_to_points(const arc_vertex* vertices, int32_t count, geo_point* out) {
    if (!vertices || count < 1) return 0;
    int64_t total = 0;
    for (int32_t i = 0; i < count; ++i) total += arc_vertex_to_points(vertices[i], out + total);
    return total;
}

std::vector<geo_point> flatten_arc_path(const arc_vertex* vertices, int32_t count) {
    std::vector<geo_point> points(static_cast<std::size_t>(arc_path_point_count(vertices, count)));
    points.resize(static_cast<std::size_t>(arc_path_to_points(vertices, count, points.data())));
    return points;
}

}  // namespace dova::cad
