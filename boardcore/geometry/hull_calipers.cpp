// Rotating calipers for the smallest enclosing rectangle of a convex
// polygon. Each edge's rectangle is still made by fit_rect_with from the
// farthest points on each side of two lines, measured with the full scan's
// own formulas and chosen by its own rule (the greatest distance, the first
// of equals in point order). Only which points are measured changes: the
// extreme point of a turning direction moves forward around a convex
// polygon, so four indexes carried from edge to edge say where to look, and
// a walk from there takes every point that could still win.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "geometry/hull_p.h"

namespace dova::boardcore::hull_detail {

namespace {

constexpr int32_t fewest_points = 9;  // below this the full scan is as quick
constexpr double eps = std::numeric_limits<double>::epsilon();
// A turn against the polygon's sense is rounding only while the
// orientation is smaller than this share of its two products.
constexpr double rounding_turn = 1e-15;

// How far the polygon may stray from a convex one: the sum, over vertices
// that turn the wrong way by rounding, of how far each lies from the chord
// of its neighbours. False for a polygon that is not convex, winds more than
// once, has no area or has a coordinate that is not finite.
bool convex_within(const geo_point* p, int32_t n, double& slop, double& scale) {
    slop = 0.0;
    scale = 0.0;
    double twice_area = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        const geo_point a = p[i], b = p[i + 1 == n ? 0 : i + 1];
        if (!std::isfinite(a.x) || !std::isfinite(a.y)) return false;
        scale = std::max({scale, std::fabs(a.x), std::fabs(a.y)});
        twice_area += a.x * b.y - a.y * b.x;
    }
    if (!(std::fabs(twice_area) > 0.0)) return false;
    const double sense = twice_area > 0.0 ? 1.0 : -1.0;
    // A convex polygon that winds once turns its edges from rising to
    // falling and back exactly once each (level edges aside), and from
    // going right to going left likewise; a spike out and back adds more.
    const auto sign_changes = [&](auto step) {
        int32_t changes = 0, first_sign = 0, last_sign = 0;
        for (int32_t i = 0; i < n; ++i) {
            const double d = step(p[i + 1 == n ? 0 : i + 1]) - step(p[i]);
            const int32_t s = (d > 0.0) - (d < 0.0);
            if (s == 0) continue;
            if (first_sign == 0) first_sign = s;
            else if (s != last_sign) ++changes;
            last_sign = s;
        }
        return changes + (last_sign != first_sign ? 1 : 0);  // round the ring
    };
    if (sign_changes([](geo_point q) { return q.x; }) > 2 || sign_changes([](geo_point q) { return q.y; }) > 2)
        return false;
    for (int32_t i = 0; i < n; ++i) {
        const geo_point a = p[i == 0 ? n - 1 : i - 1], b = p[i], c = p[i + 1 == n ? 0 : i + 1];
        const double lhs = (b.x - a.x) * (c.y - a.y), rhs = (b.y - a.y) * (c.x - a.x);
        const double turn = sense * (lhs - rhs);
        if (turn >= 0.0) continue;
        const double bound = rounding_turn * (std::fabs(lhs) + std::fabs(rhs));
        if (-turn > bound) return false;
        const double chord = std::hypot(c.x - a.x, c.y - a.y);
        if (!(chord > 0.0)) return false;
        slop += (-turn + bound) / chord;
    }
    return true;
}

class calipers {
public:
    calipers(const geo_point* p, int32_t n, double slop, double scale) : p_(p), n_(n), slop_(slop), scale_(scale) {
        picked_.reserve(static_cast<size_t>(n));
    }

    // Carries the extreme points of the four directions along and across
    // the edge e0 -> e1 forward from where the last edge left them.
    void turn_to(geo_point e0, geo_point e1) {
        const double ux = e1.x - e0.x, uy = e1.y - e0.y;
        if (ux == 0.0 && uy == 0.0) return;
        const std::array<geo_point, 4> dirs{{{-uy, ux}, {uy, -ux}, {ux, uy}, {-ux, -uy}}};
        for (size_t d = 0; d < dirs.size(); ++d) {
            const auto reach = [&](int32_t i) { return dirs[d].x * p_[i].x + dirs[d].y * p_[i].y; };
            int32_t& k = extreme_[d];
            if (!started_) {
                for (int32_t i = 1; i < n_; ++i)
                    if (reach(i) > reach(k)) k = i;
                continue;
            }
            for (int32_t steps = 0; steps < n_ && reach(next(k)) >= reach(k); ++steps) k = next(k);
        }
        started_ = true;
    }

    // edge_extent over all the points, measuring only those that can win.
    void extent(geo_point a, geo_point b, geo_point& right, geo_point& left, double& sum) {
        const line_gauge g(a, b);
        picked_.clear();
        const double reach = std::max({scale_, std::fabs(a.x), std::fabs(a.y), std::fabs(b.x), std::fabs(b.y)});
        // Bound on how far a signed distance as measured may lie from the
        // true one: rounding of the products and of the division, and the
        // polygon's own stray from convex. Four times it separates a point
        // that cannot win from one that may.
        const double error = 64.0 * eps * (4.0 * reach * reach / g.len + reach) + 2.0 * slop_;
        if (!g.measurable || !std::isfinite(error)) {
            for (int32_t i = 0; i < n_; ++i) picked_.push_back(i);
        } else {
            int32_t high = extreme_[0], low = extreme_[0];
            for (const int32_t k : extreme_) {
                if (signed_distance(g, k) > signed_distance(g, high)) high = k;
                if (signed_distance(g, k) < signed_distance(g, low)) low = k;
            }
            walk(g, high, 1.0, 4.0 * error);
            walk(g, low, -1.0, 4.0 * error);
            std::sort(picked_.begin(), picked_.end());
            picked_.erase(std::unique(picked_.begin(), picked_.end()), picked_.end());
        }
        extent_scan scan(a);
        for (const int32_t i : picked_) scan.take(g, p_[i]);
        right = scan.right;
        left = scan.left;
        sum = scan.dr + scan.dl;
    }

private:
    int32_t next(int32_t i) const { return i + 1 == n_ ? 0 : i + 1; }
    int32_t prev(int32_t i) const { return i == 0 ? n_ - 1 : i - 1; }

    // Left of the line positive: what the full scan compares on each side.
    double signed_distance(const line_gauge& g, int32_t i) const {
        const double d = g.distance(p_[i]);
        return g.side(p_[i]) >= 0.0 ? d : -d;
    }

    // A linear measure along a convex polygon rises to one peak and falls
    // to one trough. From any start, walk both ways while the points stay
    // within margin of the best seen: past that drop every point up to the
    // trough is lower, and the peak lies on the way one of the walks takes.
    void walk(const line_gauge& g, int32_t from, double sign, double margin) {
        double best = sign * signed_distance(g, from);
        picked_.push_back(from);
        int32_t left_to_visit = n_ - 1;
        for (const bool forward : {true, false}) {
            int32_t j = from;
            while (left_to_visit > 0) {
                j = forward ? next(j) : prev(j);
                const double v = sign * signed_distance(g, j);
                if (v < best - margin) break;
                picked_.push_back(j);
                --left_to_visit;
                best = std::max(best, v);
            }
        }
    }

    const geo_point* p_;
    int32_t n_;
    double slop_;
    double scale_;
    std::array<int32_t, 4> extreme_{};
    bool started_ = false;
    std::vector<int32_t> picked_;
};

}  // namespace

bool calipers_min_area_rect(const geo_point* points, int32_t count, enclosing_rect& best) {
    double slop = 0.0, scale = 0.0;
    if (!points || count < fewest_points || !convex_within(points, count, slop, scale)) return false;
    calipers c(points, count, slop, scale);
    const auto measured = [&](geo_point a, geo_point b, geo_point& right, geo_point& left, double& sum) {
        c.extent(a, b, right, left, sum);
    };
    for (int32_t i = 0; i < count; ++i) {
        const geo_point e0 = points[i], e1 = points[i + 1 == count ? 0 : i + 1];
        c.turn_to(e0, e1);
        fit_rect_with(e0, e1, measured, best);
    }
    return true;
}

}  // namespace dova::boardcore::hull_detail
