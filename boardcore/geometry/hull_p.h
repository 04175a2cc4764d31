#pragma once

// The pieces of the smallest-rectangle search that the full scan and the
// rotating calipers share, so both measure every point and every edge with
// the same arithmetic and choose the same rectangle.

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

#include "geometry/hull.h"
#include "geometry/plane.h"
#include "geometry/plane_p.h"

namespace dova::boardcore::hull_detail {

inline constexpr double shortest_edge = 1e-5;  // shorter edges give no rectangle
inline constexpr double area_slack = 1e-190;   // a rectangle must beat the best by more than this
inline constexpr double vertical_edge = 1e-6;  // |dy| at most this: the edge counts as horizontal

// A directed line through e0 and e1 and how far a point lies from it:
// point_line_distance, with the line's length taken once.
struct line_gauge {
    geo_point e0;
    geo_point e1;
    double len;
    bool measurable;

    line_gauge(geo_point a, geo_point b) : line_gauge(a, b, std::hypot(a.x - b.x, a.y - b.y)) {}
    // With the length already taken (hypot does not see the signs).
    line_gauge(geo_point a, geo_point b, double length)
        : e0(a), e1(b), len(length), measurable(len >= shortest_measured_line) {}
    // At least 0: left of e0 -> e1 or on the line.
    double side(geo_point t) const { return (e0.x - t.x) * (e1.y - t.y) - (e0.y - t.y) * (e1.x - t.x); }
    double distance(geo_point t) const {
        if (!measurable) return point_line_distance(t, e0, e1);
        // plane_detail::cross(e0, e1, t), written out to be inlined.
        return std::fabs((e1.x - e0.x) * (t.y - e0.y) - (e1.y - e0.y) * (t.x - e0.x)) / len;
    }
};

// The farthest point on each side of a line, the first of equals kept when
// the points are taken in their order.
struct extent_scan {
    geo_point right;
    geo_point left;
    double dr = 0.0;
    double dl = 0.0;

    explicit extent_scan(geo_point start) : right(start), left(start) {}
    void take(const line_gauge& g, geo_point t) {
        const double side = g.side(t);
        const double d = g.distance(t);
        if (side >= 0.0) {
            if (d > dl) {
                dl = d;
                left = t;
            }
        } else if (d > dr) {
            dr = d;
            right = t;
        }
    }
};

// best becomes the rectangle w wide and h high along the edge e0 -> e1 (u
// its unit direction), its sides on the lines through R and L along the
// edge and through A1 and A2 across it; its centre lies midway between each
// pair.
inline void take_rect_along(geo_point e0, geo_point e1, geo_point u, geo_point r, geo_point l, geo_point a1,
                            geo_point a2, double w, double h, enclosing_rect& best) {
    const geo_point v{-u.y, u.x};
    const double along = ((a1.x + a2.x) * u.x + (a1.y + a2.y) * u.y) / 2.0;
    const double side = ((r.x + l.x) * v.x + (r.y + l.y) * v.y) / 2.0;
    best.centre = {u.x * along + v.x * side, u.y * along + v.y * side};
    best.w = w;
    best.h = h;
    const double dx = e0.x - e1.x, dy = e0.y - e1.y;
    best.angle = std::fabs(dy) <= vertical_edge ? 90.0 : -std::atan(dx / dy) * 180.0 / std::numbers::pi;
}

// The rectangle along the edge e0 -> e1 replaces best when it is not larger;
// extent(a, b, length, right, left, sum) measures the points against the
// line a -> b as edge_extent does; length is hypot of b - a, or NaN when not
// yet taken.
template <class Extent>
void fit_rect_with(geo_point e0, geo_point e1, Extent&& extent, enclosing_rect& best) {
    const double len = std::hypot(e1.x - e0.x, e1.y - e0.y);
    if (len < shortest_edge) return;
    geo_point r, l;
    double h1 = 0.0;
    extent(e0, e1, len, r, l, h1);
    const double best_area = best.w * best.h + area_slack;
    if (len * h1 > best_area) return;
    // The line through R across the edge measures the extent along it.
    const geo_point u{(e1.x - e0.x) / len, (e1.y - e0.y) / len};
    const geo_point across{r.x - u.y, r.y + u.x};
    geo_point a1, a2;
    double w2 = 0.0;
    extent(r, across, std::numeric_limits<double>::quiet_NaN(), a1, a2, w2);
    if (w2 * h1 > best_area) return;
    take_rect_along(e0, e1, u, r, l, a1, a2, w2, h1, best);
}

// The same rectangle as trying every edge against every point, found in
// time linear in count, when the points are a convex polygon (either turning
// sense, points on its edges allowed). False, best untouched, for any other
// polygon: the caller then scans in full.
bool calipers_min_area_rect(const geo_point* points, int32_t count, enclosing_rect& best);

}  // namespace dova::boardcore::hull_detail
