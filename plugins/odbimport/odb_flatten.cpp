/*
 * Turns outlines of points and arcs into plain polygon points. An outline in degrees goes through
 * path_of_contour first, which gives the radians that flatten_odb_path works in.
 */
#include "odb_flatten.h"

#include <cmath>
#include <numbers>

namespace dova::odb {
namespace {

constexpr double pi = std::numbers::pi;
constexpr double flatten_step_rad = 0.08726646259971647;  // 5 degrees
constexpr double per_degree = 0.005555555555555556;       // 1/180
// Beyond two turns an arc only retraces itself; the bound keeps a hostile
// sweep from asking for endless points.
constexpr double max_sweep_rad = 4 * pi;

double bounded_sweep(double sweep) {
    if (sweep > max_sweep_rad) return max_sweep_rad;
    if (sweep < -max_sweep_rad) return -max_sweep_rad;
    return sweep;
}

// Calls step_to for every angle offset of the vertex's steps, then end.
template <typename Step>
void arc_steps(const odb_path_vertex& v, Step&& step_to) {
    const double sweep = bounded_sweep(v.sweep);
    const double step = sweep > 0 ? flatten_step_rad : -flatten_step_rad;
    // The strict comparison leaves the end angle to the call after the loop, so the end point is
    // exact. A sweep of 12 degrees gives offsets 0, 5, 10 and 12; one of -12 gives the same
    // offsets negated.
    for (double a = 0; sweep > 0 ? a < sweep : a > sweep; a += step) step_to(a);
    step_to(sweep);
}

}  // namespace

std::vector<geo_point> flatten_odb_path(std::span<const odb_path_vertex> path) {
    // The counting pass runs the same arc_steps as the writing pass, so the reserved size matches
    // the points written and the vector does not grow on the way.
    std::size_t count = 0;
    for (const odb_path_vertex& v : path) {
        if (v.sweep == 0)
            ++count;
        else
            arc_steps(v, [&](double) { ++count; });
    }
    std::vector<geo_point> points;
    points.reserve(count);
    for (const odb_path_vertex& v : path) {
        if (v.sweep == 0) {
            points.push_back({v.x, v.y});
            continue;
        }
        const double r = std::fabs(v.radius);
        arc_steps(v, [&](double a) { points.push_back({v.x + r * std::cos(v.start + a), v.y + r * std::sin(v.start + a)}); });
    }
    return points;
}

std::vector<odb_path_vertex> path_of_contour(std::span<const contour_vertex> outline) {
    std::vector<odb_path_vertex> path;
    path.reserve(outline.size());
    for (const contour_vertex& v : outline)
        path.push_back({v.x, v.y, v.radius, v.start_angle * per_degree * pi, v.sweep * per_degree * pi});
    return path;
}

}  // namespace dova::odb
