#pragma once

#include <cmath>
#include <numbers>
#include <span>
#include <vector>

#include "common/geo_types.h"

// Closed paths of plain vertices and arcs for offset checks, measured from
// the arcs themselves rather than a flattening.
namespace dova::test {

// A circle of diameter d as two half arcs, the way pads are stored.
inline std::vector<arc_vertex> circle_path(geo_point c, double d) {
    return {{0, c.x, c.y, d, 0, 180}, {0, c.x, c.y, d, 180, 360}};
}

// A w x h rectangle centred on c whose corners are rounded to radius r,
// as four corner arcs counter-clockwise.
inline std::vector<arc_vertex> rounded_rect_path(geo_point c, double w, double h, double r) {
    const double x = w / 2 - r, y = h / 2 - r;
    return {{0, c.x + x, c.y + y, 2 * r, 0, 90},
            {0, c.x - x, c.y + y, 2 * r, 90, 180},
            {0, c.x - x, c.y - y, 2 * r, 180, 270},
            {0, c.x + x, c.y - y, 2 * r, 270, 360}};
}

// Area of the rounded rectangle above.
inline double rounded_rect_area(double w, double h, double r) { return w * h - (4 - std::numbers::pi) * r * r; }

inline bool is_arc(const arc_vertex& v) {
    return v.diameter >= 1e-10 && std::abs(v.end_angle - v.start_angle) >= 1e-10;
}

// Area enclosed by a closed path: the exact figure an offset is checked
// against.
inline double exact_path_area(std::span<const arc_vertex> path) {
    constexpr double rad = std::numbers::pi / 180.0;
    const auto point_at = [](const arc_vertex& v, double a) {
        return geo_point{v.x + v.diameter / 2 * std::cos(a * rad), v.y + v.diameter / 2 * std::sin(a * rad)};
    };
    const auto start = [&](const arc_vertex& v) { return is_arc(v) ? point_at(v, v.start_angle) : geo_point{v.x, v.y}; };
    const auto end = [&](const arc_vertex& v) { return is_arc(v) ? point_at(v, v.end_angle) : geo_point{v.x, v.y}; };
    double twice = 0.0;
    for (size_t i = 0; i < path.size(); ++i) {
        const geo_point p = end(path[i == 0 ? path.size() - 1 : i - 1]), q = start(path[i]);
        twice += p.x * q.y - q.x * p.y;
        const arc_vertex& v = path[i];
        if (!is_arc(v)) continue;
        const geo_point e = end(v);
        const double r = v.diameter / 2;
        twice += v.x * (e.y - q.y) - v.y * (e.x - q.x) + r * r * (v.end_angle - v.start_angle) * rad;
    }
    return std::abs(twice) / 2;
}

inline int arc_count(std::span<const arc_vertex> path) {
    int n = 0;
    for (const arc_vertex& v : path) n += is_arc(v);
    return n;
}

}  // namespace dova::test
