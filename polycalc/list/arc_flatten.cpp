#include "list/arc_flatten.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace polycalc {
namespace {

constexpr double deg_to_rad = 0.017453292519943295;
constexpr double chord_error_in = 1.9685039370078743e-5;  // 0.0005 mm
constexpr double duplicate_in = 1e-6;
constexpr double angle_limit_deg = 36000.0;  // beyond it an angle is garbage

// Whole-degree angles whose cosine and sine are looked up, from -reach to
// reach: the grid steps of 5, 2 and 1 degree fall on whole degrees, so most
// points of a flattening take them from a table of 34 KB, not from two
// library calls (a union of a million pads flattens a hundred million
// points, several times over).
constexpr int whole_degree_reach = 1080;

struct cos_sin {
    double c, s;
};

cos_sin cos_sin_of_radians(double a) { return {std::cos(a), std::sin(a)}; }

// The table holds what the library gives for the same radians, so a point
// is the same to the bit from the table or without it.
const std::array<cos_sin, 2 * whole_degree_reach + 1>& whole_degrees() {
    static const auto table = [] {
        std::array<cos_sin, 2 * whole_degree_reach + 1> t{};
        for (int k = -whole_degree_reach; k <= whole_degree_reach; ++k)
            t[static_cast<size_t>(k + whole_degree_reach)] = cos_sin_of_radians(static_cast<double>(k) * deg_to_rad);
        return t;
    }();
    return table;
}

cos_sin cos_sin_of_degrees(double angle_deg) {
    // -0 is left to the library: its sine is -0, the table's +0.
    if (std::abs(angle_deg) <= whole_degree_reach && angle_deg == std::trunc(angle_deg) &&
        !(angle_deg == 0 && std::signbit(angle_deg)))
        return whole_degrees()[static_cast<size_t>(static_cast<int>(angle_deg) + whole_degree_reach)];
    return cos_sin_of_radians(angle_deg * deg_to_rad);
}

geo_point point_at(const arc_vertex& v, double r, double angle_deg) {
    const cos_sin t = cos_sin_of_degrees(angle_deg);
    return {v.x + r * t.c, v.y + r * t.s};
}

// Grid angles strictly between start and end, in sweep order, at most `cap`.
template <class F>
void walk_grid(double start, double end, double step, int cap, F&& emit) {
    const double sweep = end - start;
    int n = 0;
    if (sweep > 0) {
        double a = (std::trunc(start / step) + (start >= -arc_degenerate ? 1 : 0)) * step;
        while (a < end && n < cap) {
            emit(a);
            a += step;
            ++n;
        }
    } else {
        double a = (std::trunc(start / step) - (start > arc_degenerate ? 0 : 1)) * step;
        while (a > end && n < cap) {
            emit(a);
            a -= step;
            ++n;
        }
    }
}

int intermediate_count(double start, double end, double step, int cap) {
    int n = 0;
    walk_grid(start, end, step, cap, [&](double) { ++n; });
    return n;
}

template <class P>
bool same_point(const P& a, const P& b) {
    return std::abs(a.x - b.x) < duplicate_in && std::abs(a.y - b.y) < duplicate_in;
}

// Drops a first point that repeats the second, then a last that repeats the
// one before it; `first` is where this vertex's points begin in `out`.
template <class P>
void drop_duplicate_ends(std::vector<P>& out, size_t first) {
    if (out.size() - first >= 2 && same_point(out[first], out[first + 1])) out.erase(out.begin() + first);
    const size_t n = out.size() - first;
    if (n >= 2 && same_point(out[out.size() - 1], out[out.size() - 2])) out.pop_back();
}

int flatten_angled(const arc_vertex& v, std::vector<angled_point>& out, double step, int cap) {
    const size_t first = out.size();
    const double d = std::max(v.diameter, 0.0);
    const double r = d / 2;
    const double sweep = v.end_angle - v.start_angle;
    if (d < arc_degenerate) {
        out.push_back({v.x, v.y, 0.0});
        return 1;
    }
    if (std::abs(sweep) < arc_degenerate) {
        geo_point p{v.x + r, v.y};
        if (v.start_angle > -angle_limit_deg && v.start_angle < angle_limit_deg)
            p = point_at(v, r, v.start_angle);
        else if (v.end_angle > -angle_limit_deg && v.end_angle < angle_limit_deg)
            p = point_at(v, r, v.end_angle);
        out.push_back({p.x, p.y, 0.0});
        return 1;
    }
    auto push = [&](double angle) {
        const geo_point p = point_at(v, r, angle);
        out.push_back({p.x, p.y, angle});
    };
    push(v.start_angle);
    walk_grid(v.start_angle, v.end_angle, step, cap, push);
    push(v.end_angle);
    drop_duplicate_ends(out, first);
    return static_cast<int>(out.size() - first);
}

}  // namespace

double arc_step_angle(double radius) {
    const double a = 2.0 * std::acos((radius - chord_error_in) / radius) * 57.29577951308232;
    for (const double step : {5.0, 2.0, 1.0, 0.5, 0.2})
        if (a > step) return step;
    return 0.1;
}

int arc_vertex_flatten(const arc_vertex& v, std::vector<geo_point>& out) {
    const size_t first = out.size();
    const double d = std::max(v.diameter, 0.0);
    const double r = d / 2;
    const double sweep = v.end_angle - v.start_angle;
    if (std::abs(sweep) < arc_degenerate || d < arc_degenerate) {
        out.push_back(point_at(v, r, v.start_angle));
        return 1;
    }
    const double step = arc_step_angle(d / 2);
    out.push_back(point_at(v, r, v.start_angle));
    walk_grid(v.start_angle, v.end_angle, step, arc_max_steps,
              [&](double a) { out.push_back(point_at(v, r, a)); });
    out.push_back(point_at(v, r, v.end_angle));
    drop_duplicate_ends(out, first);
    return static_cast<int>(out.size() - first);
}

int64_t arc_path_point_estimate(std::span<const arc_vertex> path) {
    int64_t n = 0;
    for (const auto& v : path) {
        const double d = std::max(v.diameter, 0.0);
        if (std::abs(v.end_angle - v.start_angle) < arc_degenerate || d < arc_degenerate) {
            ++n;
            continue;
        }
        n += 2 + intermediate_count(v.start_angle, v.end_angle, arc_step_angle(d / 2), arc_max_steps);
    }
    return n;
}

int64_t arc_path_flatten(std::span<const arc_vertex> path, std::vector<geo_point>& out) {
    int64_t n = 0;
    for (const auto& v : path) n += arc_vertex_flatten(v, out);
    return n;
}

int arc_vertex_flatten_angled(const arc_vertex& v, std::vector<angled_point>& out) {
    return flatten_angled(v, out, arc_step_angle(std::max(v.diameter, 0.0) / 2), arc_max_steps);
}

int arc_vertex_flatten_5deg(const arc_vertex& v, std::vector<angled_point>& out) {
    return flatten_angled(v, out, 5.0, arc_max_steps);
}

int arc_vertex_flatten_45deg(const arc_vertex& v, std::vector<angled_point>& out) {
    return flatten_angled(v, out, 45.0, arc_max_steps_45deg);
}

}  // namespace polycalc
