#pragma once

#include <algorithm>
#include <cmath>

#include "geometry/plane.h"

namespace dova::boardcore {

// Point sets given by a visitor, so that flattened arc paths are tested
// element by element without materialising the whole path.
//
// A point source is a callable: src(f) calls f(geo_point) for every point in
// order and stops early when f returns false. A ring is a point source read as
// a closed polygon (the last point joins the first).

namespace plane_detail {

double cross(geo_point o, geo_point a, geo_point b);
bool on_segment_exact(geo_point p, geo_point a, geo_point b);
int ray_random();
// Restarts of the ray test after the ray met a vertex; beyond this the
// winding number decides (only reachable on adversarial input).
inline constexpr int ray_retry_cap = 64;

// Calls f(a, b) for every edge of the ring in order, the closing edge last;
// stops when f returns false.
template <class Src, class F> void for_each_ring_edge(Src&& src, F&& f) {
    bool have = false, go = true;
    geo_point first{}, prev{};
    src([&](geo_point q) {
        if (!have) {
            first = q;
            have = true;
        } else {
            go = f(prev, q);
        }
        prev = q;
        return go;
    });
    if (have && go) f(prev, first);
}

// The ray test on ring points mapped by m; p and the ray are in mapped space.
template <class Src, class M> int ray_core(geo_point p, Src&& src, double l, M&& m) {
    const auto edges = [&](auto&& f) {
        for_each_ring_edge(src, [&](geo_point a, geo_point b) { return f(m(a), m(b)); });
    };
    for (int attempt = 0; attempt < ray_retry_cap; ++attempt) {
        const double r1 = ray_random() / 32767.0;
        const double r2 = ray_random() / 32767.0;
        const geo_point t{p.x + 1.1 + l + r1, p.y + 1.1 + l + r2};
        int crossings = 0;
        int verdict = -1;  // -1 undecided, 1 on an edge, 2 restart
        edges([&](geo_point a, geo_point b) {
            if (on_segment_exact(p, a, b)) {
                verdict = 1;
                return false;
            }
            if (std::fabs(cross(a, p, t)) < plane_zero) {
                verdict = 2;
                return false;
            }
            if (cross(p, t, a) * cross(p, t, b) < -plane_zero && cross(a, b, p) * cross(a, b, t) < -plane_zero)
                ++crossings;
            return true;
        });
        if (verdict == 1) return 1;
        if (verdict == -1) return crossings % 2;
    }
    int winding = 0;
    bool on_edge = false;
    edges([&](geo_point a, geo_point b) {
        if (on_segment_exact(p, a, b)) {
            on_edge = true;
            return false;
        }
        if (a.y <= p.y) {
            if (b.y > p.y && cross(a, b, p) > 0.0) ++winding;
        } else if (b.y <= p.y && cross(a, b, p) < 0.0) {
            --winding;
        }
        return true;
    });
    return on_edge || winding != 0 ? 1 : 0;
}

template <class Src> geo_rect source_bounds(Src&& src) {
    geo_rect box = geo_rect_empty;
    src([&](geo_point q) {
        box.x1 = std::min(box.x1, q.x);
        box.y1 = std::min(box.y1, q.y);
        box.x2 = std::max(box.x2, q.x);
        box.y2 = std::max(box.y2, q.y);
        return true;
    });
    return box;
}

}  // namespace plane_detail

// Inside or on the boundary of the ring. The ring is never written: the
// translated, scaled values are computed per point.
template <class Src> bool ring_contains_point(geo_point p, Src&& src) {
    const geo_rect box = plane_detail::source_bounds(src);
    if (!(p.x >= box.x1 && p.x <= box.x2 && p.y >= box.y1 && p.y <= box.y2)) return false;
    const double dx1 = std::fabs(box.x1 - p.x);
    const double dx2 = std::fabs(box.x2 - p.x);
    const double dy1 = std::fabs(box.y1 - p.y);
    const double dy2 = std::fabs(box.y2 - p.y);
    // The bottom side is left out of the scale reference: the ray leaves
    // towards increasing x and y.
    const double k = plane_scale_factor(std::min({dx1, dx2, dy2}));
    const double l = (dx1 + dx2 + dy1 + dy2) * k + 1.0;
    return plane_detail::ray_core(geo_point{0.0, 0.0}, src, l, [&](geo_point q) {
               return geo_point{(q.x - p.x) * k, (q.y - p.y) * k};
           }) == 1;
}

// The ring and the quadrilateral overlap or touch.
template <class Src> bool ring_touches_quad(Src&& src, const geo_point quad[4]) {
    bool hit = false;
    src([&](geo_point q) {
        hit = point_in_polygon(q, quad, 4);
        return !hit;
    });
    if (hit) return true;
    for (int i = 0; i < 4; ++i)
        if (ring_contains_point(quad[i], src)) return true;
    // Ring edges from the closing edge on; order does not change the answer.
    plane_detail::for_each_ring_edge(src, [&](geo_point a, geo_point b) {
        for (int j = 0; j < 4 && !hit; ++j) hit = segments_intersect(a, b, quad[j == 0 ? 3 : j - 1], quad[j]);
        return !hit;
    });
    return hit;
}

// A point array as a point source.
struct array_points {
    const geo_point* points;
    int32_t count;
    template <class F> void operator()(F&& f) const {
        for (int32_t i = 0; i < count; ++i)
            if (!f(points[i])) return;
    }
};

}  // namespace dova::boardcore
