/*
 * Finds where a horizontal or vertical line meets the edges of closed contours. The two segment
 * tests classify one edge, crossing_collector gathers their answers in a sorted multiset, and the
 * three functions at the end differ only in where its edges come from. Each call fills a fresh
 * collector, so nothing carries over between lines.
 */
#include "output/laser/hatch_crossings.h"

#include <cmath>
#include <iterator>
#include <set>
#include <utility>

namespace dova::boardcore {

namespace {

// line_reach in hatch_crossings_p.h must stay above both tolerances, otherwise a family of lines
// would pass over edges that these tests accept.
constexpr double horizontal_tolerance = 1e-5;  // [in]
constexpr double vertical_tolerance = 1e-6;    // [in]
constexpr double repeat_tolerance = 1e-6;      // [in] an end point crossing this near a found one repeats it

// The crossings of one line, kept sorted as they come so that the repeat
// test of end point crossings looks at neighbours only.
class crossing_collector {
public:
    void add_edge(geo_point a, geo_point b, double v, bool horizontal) {
        double value = 0.0;
        const int32_t kind =
            horizontal ? segment_cross_horizontal(a, b, v, value) : segment_cross_vertical(a, b, v, value);
        // Both ends go in without the repeat test. They are the caller's a and b, since the
        // segment tests swap only their own copies.
        if (kind == crossing_along) {
            values_.insert(horizontal ? a.x : a.y);
            values_.insert(horizontal ? b.x : b.y);
        } else if (kind == crossing_inside) {
            values_.insert(value);
        } else if (kind == crossing_at_end && !holds_near(value)) {
            values_.insert(value);
        }
    }
    void add_contour(std::span<const geo_point> contour, double v, bool horizontal) {
        const size_t n = contour.size();
        for (size_t i = 0; i < n; ++i) add_edge(contour[i], contour[(i + 1) % n], v, horizontal);
    }
    void write(std::vector<double>& out) const { out.assign(values_.begin(), values_.end()); }

private:
    bool holds_near(double value) const {
        // The first value not below value - 1e-6 decides alone: if it lies above value + 1e-6, so
        // do all that follow.
        const auto it = values_.lower_bound(value - repeat_tolerance);
        return it != values_.end() && *it <= value + repeat_tolerance;
    }
    std::multiset<double> values_;
};

}  // namespace

int32_t segment_cross_horizontal(geo_point a, geo_point b, double v, double& value) {
    if (a.y > b.y) std::swap(a, b);
    if (v < a.y - horizontal_tolerance || v > b.y + horizontal_tolerance) return crossing_none;
    // Comes before the end tests, which would report a flat edge as a single end.
    if (std::fabs(a.y - b.y) < horizontal_tolerance && std::fabs(v - a.y) <= horizontal_tolerance &&
        std::fabs(v - b.y) <= horizontal_tolerance)
        return crossing_along;
    if (std::fabs(v - a.y) <= horizontal_tolerance) {
        value = a.x;
        return crossing_at_end;
    }
    if (std::fabs(v - b.y) <= horizontal_tolerance) {
        value = b.x;
        return crossing_at_end;
    }
    // v now lies more than 1e-5 inside both ends, so the divisor is not zero. From (0, 0) to (4,
    // 2), v = 0.5 gives x = 1.
    value = a.x + (b.x - a.x) * (v - a.y) / (b.y - a.y);
    return crossing_inside;
}

int32_t segment_cross_vertical(geo_point a, geo_point b, double v, double& value) {
    if (std::hypot(b.x - a.x, b.y - a.y) < vertical_tolerance) return crossing_none;
    if (a.x > b.x) std::swap(a, b);
    if (std::fabs(a.x - b.x) < vertical_tolerance)
        return std::fabs(v - a.x) <= vertical_tolerance ? crossing_along : crossing_none;
    if (!(a.x < v && v < b.x)) return crossing_none;
    if (std::fabs(v - a.x) <= vertical_tolerance) {
        value = a.y;
        return crossing_at_end;
    }
    if (std::fabs(v - b.x) <= vertical_tolerance) {
        value = b.y;
        return crossing_at_end;
    }
    value = a.y + (b.y - a.y) * (v - a.x) / (b.x - a.x);
    return crossing_inside;
}

void polygon_line_crossings(std::span<const geo_point> contour, double v, bool horizontal, std::vector<double>& out) {
    crossing_collector c;
    c.add_contour(contour, v, horizontal);
    c.write(out);
}

void hatch_detail::edges_line_crossings(std::span<const line_edge> edges, std::span<const size_t> named, double v,
                                        bool horizontal, std::vector<double>& out) {
    crossing_collector c;
    // The repeat test depends on what was found before, so the edges must come in contour order to
    // match contours_line_crossings.
    for (const size_t e : named) c.add_edge(edges[e].a, edges[e].b, v, horizontal);
    c.write(out);
}

void contours_line_crossings(std::span<const point_contour> contours, double v, bool horizontal,
                             std::vector<double>& out) {
    // One collector serves the whole set, so an end point crossing is also dropped when an earlier
    // contour gave a value there.
    crossing_collector c;
    for (const point_contour& contour : contours) c.add_contour(contour, v, horizontal);
    c.write(out);
}

}  // namespace dova::boardcore
