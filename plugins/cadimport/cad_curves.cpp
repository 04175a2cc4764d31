#include "cad_curves.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "cad_arc_flatten.h"

namespace dova::cad {

namespace {

constexpr double deg_per_rad = 180.0 / std::numbers::pi;
constexpr double axis_band = 1e-40;          // a difference this small lies on an axis
constexpr double no_length_sq = 1e-100;      // squared lengths below this are zero
constexpr double same_point_manhattan = 1e-5;
constexpr double tiny_length_sq = 1e-20;     // below it the side offset divides by |d|² instead
constexpr double no_half_width = 1e-6;
constexpr double per_sample_step = 0.001001001001001001;  // 1 / 999: the last sample lands on the end
constexpr double repeat_sample_sq = 1e-18;   // (1e-9)²: a sample this close repeats the last point
constexpr double straight_cross = 1e-8;      // three samples this close to a line: drop the middle
// A flattened path longer than this is not sent: 256 MB of points, far
// beyond any drawing, only reached by a hostile one.
constexpr int64_t max_flattened_points = int64_t{1} << 24;

double squared(double v) { return v * v; }

}  // namespace

double vector_direction_deg(geo_point a, geo_point b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    if (std::fabs(dx) < axis_band) return dy >= 0.0 ? 90.0 : 270.0;
    if (std::fabs(dy) < axis_band) return dx >= 0.0 ? 0.0 : 180.0;
    const double q = std::asin(std::fabs(dy) / std::sqrt(dx * dx + dy * dy)) * deg_per_rad;
    if (dx > 0.0) return dy > 0.0 ? q : 360.0 - q;
    return dy > 0.0 ? 180.0 - q : 180.0 + q;
}

arc_vertex bulge_to_arc_vertex(geo_point p1, geo_point p2, double b) {
    const double k = (1.0 / b - b) / 2.0;
    const geo_point c{(p1.x + p2.x - (p2.y - p1.y) * k) / 2.0, ((p2.x - p1.x) * k + p1.y + p2.y) / 2.0};
    const double sweep = 4.0 * std::atan(std::fabs(b)) * deg_per_rad;
    arc_vertex v;
    v.x = c.x;
    v.y = c.y;
    v.start_angle = vector_direction_deg(c, p1);
    v.end_angle = b >= 0.0 ? v.start_angle + sweep : v.start_angle - sweep;
    const double r_sq = squared(p1.x - c.x) + squared(p1.y - c.y);
    v.diameter = r_sq < no_length_sq ? 0.0 : 2.0 * std::sqrt(r_sq);
    return v;
}

bool segment_side_points(geo_point a, geo_point b, double h, geo_point& right, geo_point& left) {
    if (std::fabs(a.x - b.x) + std::fabs(a.y - b.y) < same_point_manhattan) return false;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len_sq = dx * dx + dy * dy;
    const double f = h / (len_sq <= tiny_length_sq ? len_sq : std::sqrt(len_sq));
    right = {a.x + f * dy, a.y - f * dx};
    left = {a.x - f * dy, a.y + f * dx};
    return true;
}

std::array<geo_point, 4> segment_rectangle(geo_point p0, geo_point p1, double h) {
    if (std::fabs(h) < no_half_width) return {p0, p0, p1, p1};
    std::array<geo_point, 4> r;
    if (segment_side_points(p0, p1, h, r[0], r[1]) && segment_side_points(p1, p0, h, r[2], r[3])) return r;
    return {geo_point{p0.x - h, p0.y - h}, geo_point{p0.x - h, p0.y + h}, geo_point{p0.x + h, p0.y + h},
            geo_point{p0.x + h, p0.y - h}};
}

geo_point de_boor_point(int32_t r, int32_t k, int32_t i, double t, std::span<const geo_point> control,
                        std::span<const double> knots) {
    // The recursion's triangle, each value computed once: level l at index j
    // mixes the values of j - 1 and j of level l - 1.
    geo_point d[max_spline_order];
    for (int32_t j = 0; j <= r; ++j) d[j] = control[static_cast<std::size_t>(i - r + j)];
    for (int32_t l = 1; l <= r; ++l) {
        for (int32_t j = r; j >= l; --j) {
            const int32_t idx = i - r + j;
            const double du = knots[static_cast<std::size_t>(idx + k - l)] - knots[static_cast<std::size_t>(idx)];
            double alpha = du != 0.0 ? (t - knots[static_cast<std::size_t>(idx)]) / du : 0.0;
            if (!std::isfinite(alpha)) alpha = 0.0;
            d[j] = {(1.0 - alpha) * d[j - 1].x + alpha * d[j].x, (1.0 - alpha) * d[j - 1].y + alpha * d[j].y};
        }
    }
    return d[r];
}

std::vector<geo_point> sample_bspline(std::span<const geo_point> control, std::span<const double> knots,
                                      int32_t k) {
    std::vector<geo_point> out;
    const int64_t m = static_cast<int64_t>(knots.size());
    const int64_t n = static_cast<int64_t>(control.size());
    if (k < 1 || k > max_spline_order || m < k || n < 1) return out;
    // The span of t is the first index from 1 whose knot exceeds t, less one.
    // Over the running maximum of the knots that first index is found by
    // bisection even when a hostile file gives them out of order.
    std::vector<double> running_max;
    for (int64_t idx = 1; idx < m - 1; ++idx)
        running_max.push_back(running_max.empty() ? knots[1] : std::max(running_max.back(), knots[idx]));
    const auto span_of = [&](double t) -> int64_t {
        if (m < 3) return -1;
        const auto above = std::upper_bound(running_max.begin(), running_max.end(), t);
        if (above != running_max.end()) return above - running_max.begin();  // (index from 1) - 1
        return t == knots[m - 1] ? m - 1 : -1;
    };
    const double first = knots[k - 1];
    const double step = (knots[m - k] - first) * per_sample_step;
    const auto keep = [&out](geo_point s) {
        if (!out.empty() && squared(s.x - out.back().x) + squared(s.y - out.back().y) < repeat_sample_sq) return;
        if (out.size() >= 2) {
            const geo_point& l = out.back();
            const geo_point& mid = out[out.size() - 2];
            if (std::fabs((mid.x - s.x) * (l.y - s.y) - (l.x - s.x) * (mid.y - s.y)) < straight_cross) out.pop_back();
        }
        out.push_back(s);
    };
    for (int32_t j = 0; j < spline_samples; ++j) {
        if (j == spline_samples - 1) {
            keep(control[n - 1]);
            break;
        }
        const double t = first + j * step;
        const int64_t i = span_of(t);
        // Spans that would reach before the first control point, past the last
        // one, or past the knots have no value here.
        if (i < k - 1 || i >= n || i + k - 1 >= m) continue;
        const geo_point s = de_boor_point(k - 1, k, static_cast<int32_t>(i), t, control, knots);
        if (std::isfinite(s.x) && std::isfinite(s.y)) keep(s);
    }
    return out;
}

std::vector<geo_point> spline_points(const dxf::dxf_spline& spline) {
    if (spline.knots.empty() || spline.degree < 0 || spline.degree >= max_spline_order) return {};
    std::vector<geo_point> control;
    control.reserve(spline.control_points.size());
    for (const dxf::dxf_point& p : spline.control_points) control.push_back({p.x, p.y});
    return sample_bspline(control, spline.knots, spline.degree + 1);
}

int32_t default_arc_trace(host_add_trace_fn add_trace, void* sub, int32_t ignored, int32_t dcode, int32_t polarity,
                          arc_vertex* records, int32_t count) {
    if (!add_trace) return 0;
    const int64_t room = arc_path_point_count(records, count);
    if (room < 1 || room > max_flattened_points) return 0;
    std::vector<geo_point> points = flatten_arc_path(records, count);
    return add_trace(sub, ignored, dcode, polarity, points.data(), static_cast<int32_t>(points.size()));
}

}  // namespace dova::cad
