#include "cad_transform.h"

#include <cmath>
#include <numbers>

namespace dova::cad {

namespace {

constexpr double turn_deg = 360.0;
constexpr double rotation_noise_deg = 1e-5;     // below this the turn is not normalised
constexpr double full_turn_slack_deg = 1e-4;    // 359.9999 and above count as a full turn
constexpr double no_turn_band_deg = 0.001;      // within this of 0 or 360: no turn
constexpr double applied_turn_min_deg = 1e-6;   // smaller turns are not applied
constexpr double length_scale_min = 1e-6;       // smaller scales leave lengths alone
constexpr double width_scale_min = 1e-8;        // smaller scales leave widths alone
constexpr double quarter_turn_band_deg = 1e-9;  // turns this close to a quarter swap exactly

// Turns (x, y) about the origin. Quarter turns swap coordinates, so an insert
// turned by 90 degrees puts its points exactly where they belong.
void rotate(double& x, double& y, double deg) {
    const double ox = x, oy = y;
    for (int q = 1; q <= 3; ++q) {
        if (std::abs(deg - 90.0 * q) >= quarter_turn_band_deg) continue;
        if (q == 1) x = -oy, y = ox;
        if (q == 2) x = -ox, y = -oy;
        if (q == 3) x = oy, y = -ox;
        return;
    }
    const double r = deg * std::numbers::pi / 180.0;
    const double c = std::cos(r), s = std::sin(r);
    x = ox * c - oy * s;
    y = ox * s + oy * c;
}

}  // namespace

double applied_rotation_deg(double radians) {
    double deg = radians * 180.0 / std::numbers::pi;
    if (!std::isfinite(deg)) return 0.0;
    if (std::abs(deg) > rotation_noise_deg) {
        if (deg > turn_deg - full_turn_slack_deg) deg -= turn_deg;
        // One remainder in place of adding a turn until it is not negative:
        // a huge negative rotation would never get there.
        if (deg < 0.0) {
            deg = std::fmod(deg, turn_deg);
            if (deg < 0.0) deg += turn_deg;
        }
        if (std::abs(deg) < no_turn_band_deg || std::abs(deg - turn_deg) < no_turn_band_deg) deg = 0.0;
    }
    return std::abs(deg) > applied_turn_min_deg ? deg : 0.0;
}

geo_point turn_by_record(const transform_record& r, geo_point p) {
    const double deg = applied_rotation_deg(r.rotation);
    if (deg != 0.0) rotate(p.x, p.y, deg);
    return p;
}

void mirror_arc_by_extrusion(arc_vertex& arc, double extrusion_x, double extrusion_y) {
    constexpr double along_axis = 0.1;
    if (std::abs(extrusion_x) > along_axis) {
        const double s = 180.0 - arc.end_angle, e = 180.0 - arc.start_angle;
        arc.start_angle = s, arc.end_angle = e;
        arc.x = -arc.x;
    }
    if (std::abs(extrusion_y) > along_axis) {
        const double s = -arc.end_angle, e = -arc.start_angle;
        arc.start_angle = s, arc.end_angle = e;
        arc.y = -arc.y;
    }
}

void cad_transform_stack::transform_points(std::span<geo_point> points) const {
    for (auto r = records_.rbegin(); r != records_.rend(); ++r) {
        const double deg = applied_rotation_deg(r->rotation);
        for (geo_point& p : points) {
            double x = p.x * r->scale_x, y = p.y * r->scale_y;
            if (deg != 0.0) rotate(x, y, deg);
            p.x = x + r->x;
            p.y = y + r->y;
        }
    }
}

double cad_transform_stack::transform_length(double value) const {
    for (const transform_record& r : records_)
        if (std::abs(r.scale_x) > length_scale_min) value *= r.scale_x;
    return value;
}

double cad_transform_stack::transform_width(double width) const {
    for (const transform_record& r : records_)
        if (std::abs(r.scale_x) > width_scale_min) width *= r.scale_x;
    return width;
}

void cad_transform_stack::transform_arc_angles(double& start, double& end) const {
    for (auto r = records_.rbegin(); r != records_.rend(); ++r) {
        if (r->scale_x < 0.0) {
            const double s = 180.0 - end, e = 180.0 - start;
            start = s, end = e;
        }
        if (r->scale_y < 0.0) {
            const double s = -end, e = -start;
            start = s, end = e;
        }
        const double deg = applied_rotation_deg(r->rotation);
        start += deg;
        end += deg;
    }
}

bool cad_transform_stack::transform_mirrors() const {
    // The sign of the product of all scales, without forming the product
    // (many small scales would underflow it to zero).
    bool negative = false;
    for (const transform_record& r : records_) {
        if (r.scale_x == 0.0 || r.scale_y == 0.0) return false;
        negative ^= (r.scale_x < 0.0) != (r.scale_y < 0.0);
    }
    return negative;
}

}  // namespace dova::cad
