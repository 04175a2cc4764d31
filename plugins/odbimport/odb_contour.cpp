#include "odb_contour.h"

#include <cmath>
#include <limits>

namespace dova::odb {
namespace {

// Two angles closer than this [degrees] are one: the arc is a full turn.
constexpr float same_angle_deg = 1e-5f;
constexpr double degrees_per_radian = 180 * 0.3183098861837907;

float angle_deg(double dy, double dx) {
    float a = static_cast<float>(std::atan2(dy, dx) * degrees_per_radian);
    if (a < 0) a += 360;
    if (a >= 360) a -= 360;
    return a;
}

// A length in single precision; one beyond its range becomes infinite
// (converting it directly would be undefined), for the readers to refuse.
float single_length(double v) {
    if (!(std::fabs(v) <= std::numeric_limits<float>::max())) return std::numeric_limits<float>::infinity();
    return static_cast<float>(v);
}

}  // namespace

contour_vertex contour_point(double x, double y) { return {false, x, y, 0, 0, 0}; }

contour_vertex contour_arc(geo_point from, geo_point end, geo_point centre, bool clockwise) {
    const float radius = single_length(std::hypot(end.x - centre.x, end.y - centre.y));
    const float start = angle_deg(from.y - centre.y, from.x - centre.x);
    float stop = angle_deg(end.y - centre.y, end.x - centre.x);
    if (std::fabs(stop - start) < same_angle_deg) stop += 360;
    if (start > stop) stop += 360;
    float sweep = stop - start;
    if (clockwise) {
        if (std::fabs(sweep - 360) >= same_angle_deg) sweep = 360 - sweep;
        sweep = -sweep;
    }
    return {true, centre.x, centre.y, start, sweep, radius};
}

void host_arc_vertices(std::span<const contour_vertex> outline, double factor, std::vector<arc_vertex>& out) {
    out.clear();
    out.reserve(outline.size());
    for (const contour_vertex& v : outline) {
        arc_vertex a;
        a.x = v.x * factor;
        a.y = v.y * factor;
        if (v.is_arc) {
            a.diameter = 2 * v.radius * factor;
            a.start_angle = v.start_angle;
            a.end_angle = v.start_angle + v.sweep;
        }
        out.push_back(a);
    }
}

}  // namespace dova::odb
