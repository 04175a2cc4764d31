// Rotating calipers for the smallest enclosing rectangle of a convex
// polygon. Each edge's rectangle is still made by fit_rect_with from the
// farthest points on each side of two lines, measured with the full scan's
// own formulas and chosen by its own rule (the greatest distance, the first
// of equals in point order, kept by comparing indexes). Only which points
// are measured, and in what order, changes: the
// extreme point of a turning direction moves forward around a convex
// polygon, so four indexes carried from edge to edge say where to look, and
// a walk from there takes every point that could still win.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "geometry/hull_p.h"

namespace dova::boardcore::hull_detail {

namespace {

constexpr int32_t fewest_points = 9;  // below this the full scan is as quick
constexpr double eps = std::numeric_limits<double>::epsilon();
// A turn against the polygon's sense is rounding only while the
// orientation is smaller than this share of its two products.
constexpr double rounding_turn = 1e-15;

// The polygon's turning sense (1 counter-clockwise, -1 clockwise), its
// largest coordinate, and how far it may stray from a convex one: the sum,
// over vertices that turn the wrong way by rounding, of how far each lies
// from the chord of its neighbours. False for a polygon that is not convex, winds more than
// once, has no area or has a coordinate that is not finite.
bool convex_within(const geo_point* p, int32_t n, double& sense, double& slop, double& scale) {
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
    sense = twice_area > 0.0 ? 1.0 : -1.0;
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

// extent_scan's choice with the points taken in any order: the greatest
// distance on each side, the lowest index of equals, none at distance 0.
struct indexed_extent {
    geo_point right;
    geo_point left;
    double dr = 0.0;
    double dl = 0.0;
    int32_t right_index = 0;
    int32_t left_index = 0;

    explicit indexed_extent(geo_point start) : right(start), left(start) {}
    void take(int32_t i, geo_point t, double side, double d) {
        if (side >= 0.0) {
            if (d > dl || (d == dl && d > 0.0 && i < left_index)) {
                dl = d;
                left = t;
                left_index = i;
            }
        } else if (d > dr || (d == dr && d > 0.0 && i < right_index)) {
            dr = d;
            right = t;
            right_index = i;
        }
    }
};

class calipers {
public:
    calipers(const geo_point* p, int32_t n, double sense, double slop, double scale)
        : p_(p), n_(n), sense_(sense), slop_(slop), scale_(scale) {}

    // Carries the extreme points of the four directions along and across
    // the edge from point i forward from where the last edge left them.
    void turn_to(int32_t i) {
        edge_ = i;
        across_next_ = false;
        const geo_point e0 = p_[i], e1 = p_[next(i)];
        const double ux = e1.x - e0.x, uy = e1.y - e0.y;
        if (ux == 0.0 && uy == 0.0) return;
        const std::array<geo_point, 4> dirs{{{-uy, ux}, {uy, -ux}, {ux, uy}, {-ux, -uy}}};
        for (size_t d = 0; d < dirs.size(); ++d) {
            const auto reach = [&](int32_t k) { return dirs[d].x * p_[k].x + dirs[d].y * p_[k].y; };
            int32_t& k = extreme_[d];
            if (!started_) {
                for (int32_t j = 1; j < n_; ++j)
                    if (reach(j) > reach(k)) k = j;
                continue;
            }
            for (int32_t steps = 0; steps < n_ && reach(next(k)) >= reach(k); ++steps) k = next(k);
        }
        started_ = true;
    }

    // edge_extent over all the points, measuring only those that can win.
    // The first call after turn_to measures along the edge, the second
    // across it: that only says where the walks start.
    void extent(geo_point a, geo_point b, double length, geo_point& right, geo_point& left, double& sum) {
        const line_gauge g = std::isnan(length) ? line_gauge(a, b) : line_gauge(a, b, length);
        indexed_extent scan(a);
        const double reach = std::max({scale_, std::fabs(a.x), std::fabs(a.y), std::fabs(b.x), std::fabs(b.y)});
        // Bound on how far a signed distance as measured may lie from the
        // true one: rounding of the products and of the division, and the
        // polygon's own stray from convex. Four times it separates a point
        // that cannot win from one that may.
        const double error = 64.0 * eps * (4.0 * reach * reach / g.len + reach) + 2.0 * slop_;
        if (!g.measurable || !std::isfinite(error)) {
            for (int32_t i = 0; i < n_; ++i) scan.take(i, p_[i], g.side(p_[i]), g.distance(p_[i]));
        } else {
            // Along the edge the far side is the polygon's inner side, and
            // the edge itself is the near one; across it (the line through R
            // turned a quarter left) the left side is back along the edge.
            int32_t high, low;
            if (across_next_) {
                high = extreme_[3];
                low = extreme_[2];
            } else {
                high = sense_ > 0.0 ? extreme_[0] : edge_;
                low = sense_ > 0.0 ? edge_ : extreme_[1];
            }
            walk(g, high, 1.0, 4.0 * error, scan);
            walk(g, low, -1.0, 4.0 * error, scan);
        }
        across_next_ = true;
        right = scan.right;
        left = scan.left;
        sum = scan.dr + scan.dl;
    }

private:
    int32_t next(int32_t i) const { return i + 1 == n_ ? 0 : i + 1; }
    int32_t prev(int32_t i) const { return i == 0 ? n_ - 1 : i - 1; }

    // A linear measure along a convex polygon rises to one peak and falls
    // to one trough. From any start, walk both ways while the points stay
    // within margin of the best seen: past that drop every point up to the
    // trough is lower, and the peak lies on the way one of the walks takes.
    // The signed distance is positive left of the line, as the full scan
    // sides it; sign chooses the peak (1) or the trough (-1).
    void walk(const line_gauge& g, int32_t from, double sign, double margin, indexed_extent& scan) const {
        const auto measure = [&](int32_t j) {
            const geo_point t = p_[j];
            const double side = g.side(t), d = g.distance(t);
            scan.take(j, t, side, d);
            return sign * (side >= 0.0 ? d : -d);
        };
        double best = measure(from);
        int32_t left_to_visit = n_ - 1;
        for (const bool forward : {true, false}) {
            int32_t j = from;
            while (left_to_visit > 0) {
                j = forward ? next(j) : prev(j);
                const double v = measure(j);
                if (v < best - margin) break;
                --left_to_visit;
                best = std::max(best, v);
            }
        }
    }

    const geo_point* p_;
    int32_t n_;
    double sense_;
    double slop_;
    double scale_;
    std::array<int32_t, 4> extreme_{};
    int32_t edge_ = 0;
    bool started_ = false;
    bool across_next_ = false;
};

}  // namespace

bool calipers_min_area_rect(const geo_point* points, int32_t count, enclosing_rect& best) {
    double sense = 0.0, slop = 0.0, scale = 0.0;
    if (!points || count < fewest_points || !convex_within(points, count, sense, slop, scale)) return false;
    calipers c(points, count, sense, slop, scale);
    const auto measured = [&](geo_point a, geo_point b, double length, geo_point& right, geo_point& left,
                              double& sum) { c.extent(a, b, length, right, left, sum); };
    for (int32_t i = 0; i < count; ++i) {
        const geo_point e0 = points[i], e1 = points[i + 1 == count ? 0 : i + 1];
        c.turn_to(i);
        fit_rect_with(e0, e1, measured, best);
    }
    return true;
}

}  // namespace dova::boardcore::hull_detail
