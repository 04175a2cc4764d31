#include "geometry/hull.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/hull_p.h"
#include "geometry/plane.h"

namespace dova::boardcore {

namespace {

using namespace hull_detail;

constexpr double rect_fill_relative = 0.009;
// The areas may differ by what moving every edge this far would change [in]:
// half the kernel's 1e-5 value tolerance, far above coordinates rounded to
// a micro-inch, so a large rectangle read from a file still counts.
constexpr double rect_edge_tolerance = 5e-6;
constexpr double rect_fill_absolute = 1e-7;  // [sq in] the least allowed, for tiny pads

double cross_at(geo_point o, geo_point a, geo_point b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// A point with its place in the caller's array; plain points carry -1.
struct hull_point {
    double x;
    double y;
    int32_t index;
};

geo_point at(const hull_point& p) { return {p.x, p.y}; }

bool same_point(const hull_point& a, const hull_point& b) {
    return std::fabs(a.x - b.x) <= plane_zero && std::fabs(a.y - b.y) <= plane_zero;
}

// Sorted by y then x (exactly: a strict ordering), ties by original place:
// by the index each point carries (ascending as given), which spares a
// stable sort's buffer while every coordinate is a number. A NaN orders
// nothing, so then the stable merge sort, which never reads outside the
// range whatever the comparisons say, keeps the given order.
int32_t sort_unique(std::vector<hull_point>& v) {
    if (v.size() < 2) return static_cast<int32_t>(std::min<size_t>(v.size(), 1));
    const auto by_y_then_x = [](const hull_point& a, const hull_point& b) {
        if (a.y != b.y) return a.y < b.y;
        return a.x < b.x;
    };
    if (std::all_of(v.begin(), v.end(), [](const hull_point& p) { return !std::isnan(p.x) && !std::isnan(p.y); }))
        std::sort(v.begin(), v.end(), [&](const hull_point& a, const hull_point& b) {
            return by_y_then_x(a, b) || (!by_y_then_x(b, a) && a.index < b.index);
        });
    else
        std::stable_sort(v.begin(), v.end(), by_y_then_x);
    size_t kept = 1;
    hull_point prev = v[0];
    for (size_t i = 1; i < v.size(); ++i) {
        const hull_point cur = v[i];
        if (!same_point(cur, prev)) v[kept++] = cur;
        prev = cur;
    }
    v.resize(kept);
    return static_cast<int32_t>(kept);
}

// Graham's scan on de-duplicated points; leaves the hull in v (clockwise from
// the pivot). Fewer than three points are left as they are.
void graham_scan(std::vector<hull_point>& v) {
    const size_t m = v.size();
    if (m < 3) return;
    size_t pivot = 0;
    double cx = 0.0, cy = 0.0;
    for (size_t i = 0; i < m; ++i) {
        cx += v[i].x;
        cy += v[i].y;
        if (i == 0) continue;
        const double dy = v[i].y - v[pivot].y;
        if (dy < -plane_zero || (std::fabs(dy) <= plane_zero && v[i].x < v[pivot].x)) pivot = i;
    }
    const geo_point centroid{cx / static_cast<double>(m), cy / static_cast<double>(m)};
    std::swap(v[0], v[pivot]);
    const geo_point p = at(v[0]);
    // Decreasing angle about the pivot; points in line with it are ordered by
    // the turn about the centroid, then by their place, so the comparison is
    // a strict ordering. A stable merge sort never reads outside the range
    // even where rounding makes nearly collinear comparisons disagree.
    std::vector<std::pair<hull_point, size_t>> rest;
    rest.reserve(m - 1);
    for (size_t i = 1; i < m; ++i) rest.emplace_back(v[i], i);
    std::stable_sort(rest.begin(), rest.end(), [&](const auto& ea, const auto& eb) {
        const geo_point a = at(ea.first), b = at(eb.first);
        const double c = cross_at(p, a, b);
        if (std::fabs(c) >= plane_zero) return c < 0.0;
        const double c2 = cross_at(centroid, a, b);
        if (std::fabs(c2) >= plane_zero) return c2 < 0.0;
        return ea.second < eb.second;
    });
    std::vector<hull_point> stack;
    stack.reserve(m);
    stack.push_back(v[0]);
    for (size_t i = 0; i < rest.size(); ++i) {
        const hull_point& t = rest[i].first;
        while (stack.size() > 2 &&
               cross_at(at(stack[stack.size() - 1]), at(stack[stack.size() - 2]), at(t)) < -plane_zero)
            stack.pop_back();
        stack.push_back(t);
    }
    v = std::move(stack);
}

}  // namespace

int32_t sort_points_unique(geo_point* points, int32_t count) {
    if (!points || count < 2) return 1;
    std::vector<hull_point> v(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) v[static_cast<size_t>(i)] = {points[i].x, points[i].y, i};
    const int32_t kept = sort_unique(v);
    for (int32_t i = 0; i < kept; ++i) points[i] = at(v[static_cast<size_t>(i)]);
    return kept;
}

int32_t convex_hull(int32_t count, geo_point* points, geo_point* out) {
    if (!points || !out || count < 1) return 0;
    const int32_t m = sort_points_unique(points, count);
    std::vector<hull_point> v(static_cast<size_t>(m));
    for (int32_t i = 0; i < m; ++i) v[static_cast<size_t>(i)] = {points[i].x, points[i].y, i};
    graham_scan(v);
    for (size_t i = 0; i < v.size(); ++i) out[i] = at(v[i]);
    return static_cast<int32_t>(v.size());
}

int32_t mark_convex_hull_points(int32_t count, const geo_point* points, int32_t* flags) {
    if (!points || !flags || count < 1) return 1;
    std::vector<hull_point> v(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        v[static_cast<size_t>(i)] = {points[i].x, points[i].y, i};
        flags[i] = 0;
    }
    sort_unique(v);
    graham_scan(v);
    for (const hull_point& h : v) flags[h.index] = 1;
    return 1;
}

bool polygon_is_ccw(int32_t count, const geo_point* points) {
    if (!points || count < 3) return true;
    int32_t a = 0, b = 0, c = 0, d = 0;  // greatest x, least y, least x, greatest y
    for (int32_t i = 1; i < count; ++i) {
        if (points[i].x > points[a].x) a = i;
        if (points[i].y < points[b].y) b = i;
        if (points[i].x < points[c].x) c = i;
        if (points[i].y > points[d].y) d = i;
    }
    const auto sgn = [](int32_t v) { return (v > 0) - (v < 0); };
    return sgn(b - c) + sgn(a - b) + sgn(d - a) + sgn(c - d) > 0;
}

geo_point polygon_centroid(int32_t count, const geo_point* points) {
    geo_point sum{};
    if (!points || count < 3) return sum;
    double weight = 0.0;
    const geo_point p0 = points[0];
    for (int32_t i = 1; i + 1 < count; ++i) {
        const geo_point pi = points[i], pj = points[i + 1];
        const double l = (p0.x - pj.x) * (pi.y - pj.y) - (p0.y - pj.y) * (pi.x - pj.x);
        if (std::fabs(l) <= plane_zero) continue;
        sum.x += l * (p0.x + pi.x + pj.x) / 3.0;
        sum.y += l * (p0.y + pi.y + pj.y) / 3.0;
        weight += l;
    }
    if (std::fabs(weight) > plane_zero) return {sum.x / weight, sum.y / weight};
    return sum;
}

double polygon_area(int32_t count, const geo_point* points) {
    if (!points || count < 1) return 0.0;
    double twice = 0.0;
    for (int32_t i = 0; i < count; ++i) {
        const geo_point p = points[i], q = points[i + 1 == count ? 0 : i + 1];
        twice += p.x * q.y - p.y * q.x;
    }
    return std::fabs(twice) / 2.0;
}

void edge_extent(geo_point e0, geo_point e1, const geo_point* points, int32_t count, geo_point& right,
                 geo_point& left, double& extent) {
    const line_gauge g(e0, e1);
    extent_scan scan(e0);
    for (int32_t i = 0; points && i < count; ++i) scan.take(g, points[i]);
    right = scan.right;
    left = scan.left;
    extent = scan.dr + scan.dl;
}

void fit_rect_along_edge(geo_point e0, geo_point e1, const geo_point* points, int32_t count, enclosing_rect& best) {
    const auto full_scan = [&](geo_point a, geo_point b, double, geo_point& right, geo_point& left, double& extent) {
        edge_extent(a, b, points, count, right, left, extent);
    };
    fit_rect_with(e0, e1, full_scan, best);
}

enclosing_rect min_area_rect(const geo_point* points, int32_t count) {
    enclosing_rect best;
    if (!points || count < 1) return best;
    const geo_rect box = get_points_bounds(points, count);
    best.centre = {(box.x1 + box.x2) / 2.0, (box.y1 + box.y2) / 2.0};
    best.w = box.x2 - box.x1;
    best.h = box.y2 - box.y1;
    best.angle = 90.0;
    if (calipers_min_area_rect(points, count, best)) return best;
    for (int32_t i = 0; i < count; ++i)
        fit_rect_along_edge(points[i], points[i + 1 == count ? 0 : i + 1], points, count, best);
    return best;
}

enclosing_rect points_min_area_rect(const geo_point* points, int32_t count) {
    if (!points || count < 1) return {};
    std::vector<geo_point> copy(points, points + count);
    std::vector<geo_point> hull(static_cast<size_t>(count));
    int32_t n = 0;
    if (count > 2) n = convex_hull(count, copy.data(), hull.data());
    enclosing_rect r;
    if (n > 2) {
        r = min_area_rect(hull.data(), n);
    } else {
        // Fit to all the caller's points, in their own order.
        r = min_area_rect(points, count);
    }
    r.angle += 90.0;
    return r;
}

enclosing_rect convex_chain_min_area_rect(const geo_point* points, int32_t count, bool regular) {
    if (!points || count < 1) return {};
    enclosing_rect best;
    const geo_rect box = get_points_bounds(points, count);
    best.centre = {(box.x1 + box.x2) / 2.0, (box.y1 + box.y2) / 2.0};
    best.w = box.x2 - box.x1;
    best.h = box.y2 - box.y1;
    best.angle = 90.0;
    double twice_area = 0.0;
    for (int32_t i = 0; i < count; ++i) {
        const geo_point a = points[i], b = points[i + 1 == count ? 0 : i + 1];
        twice_area += a.x * b.y - a.y * b.x;
    }
    // A chain with no area (a line) or not finite: every edge against
    // every point, as the full search does.
    if (count < 3 || !(std::fabs(twice_area) > 0.0)) {
        const enclosing_rect r = min_area_rect(points, count);
        return {r.centre, r.w, r.h, r.angle + 90.0};
    }
    const double sense = twice_area > 0.0 ? 1.0 : -1.0;  // the inside lies left (1) or right (-1)
    const auto next = [&](int32_t i) { return i + 1 == count ? 0 : i + 1; };
    const auto dot = [&](geo_point d, int32_t k) { return d.x * points[k].x + d.y * points[k].y; };
    // Farthest in a direction, moved on while the next point reaches as far.
    const auto advance = [&](geo_point d, int32_t k) {
        for (int32_t steps = 0; steps < count && dot(d, next(k)) >= dot(d, k); ++steps) k = next(k);
        return k;
    };
    int32_t far = 0, ahead = 0, behind = 0;  // across the edge inwards, along it, back along it
    // The least rectangle so far: its edge, its points and its area, from
    // products over the edge's squared length (the root is taken once, for
    // the rectangle kept).
    int32_t best_edge = -1, best_far = 0, best_ahead = 0, best_behind = 0;
    double best_area = best.w * best.h + hull_detail::area_slack;
    bool started = false;
    for (int32_t i = 0; i < count; ++i) {
        const geo_point e0 = points[i], e1 = points[next(i)];
        const geo_point e{e1.x - e0.x, e1.y - e0.y};
        const double squared = e.x * e.x + e.y * e.y;
        if (!(squared >= hull_detail::shortest_edge * hull_detail::shortest_edge)) continue;
        const geo_point inwards{-sense * e.y, sense * e.x}, back{-e.x, -e.y};
        if (!started) {
            for (int32_t k = 1; k < count; ++k) {
                if (dot(inwards, k) > dot(inwards, far)) far = k;
                if (dot(e, k) > dot(e, ahead)) ahead = k;
                if (dot(back, k) > dot(back, behind)) behind = k;
            }
            started = true;
        }
        far = advance(inwards, far);
        ahead = advance(e, ahead);
        behind = advance(back, behind);
        const geo_point f = points[far], a1 = points[ahead], a2 = points[behind];
        const double across = std::fabs(e.x * (f.y - e0.y) - e.y * (f.x - e0.x));
        const double along = e.x * (a1.x - a2.x) + e.y * (a1.y - a2.y);
        // Not larger than the best: the later of equals is kept.
        if (across * along > best_area * squared) continue;
        best_area = across * along / squared;
        best_edge = i;
        best_far = far;
        best_ahead = ahead;
        best_behind = behind;
        if (regular) break;
    }
    if (best_edge >= 0) {
        const geo_point e0 = points[best_edge], e1 = points[next(best_edge)], f = points[best_far];
        const geo_point a1 = points[best_ahead], a2 = points[best_behind];
        const geo_point e{e1.x - e0.x, e1.y - e0.y};
        const double len = std::hypot(e.x, e.y);
        const double h = std::fabs(e.x * (f.y - e0.y) - e.y * (f.x - e0.x)) / len;
        const double w = (e.x * (a1.x - a2.x) + e.y * (a1.y - a2.y)) / len;
        hull_detail::take_rect_along(e0, e1, {e.x / len, e.y / len}, e0, f, a1, a2, w, h, best);
    }
    best.angle += 90.0;
    return best;
}

bool polygon_is_rectangle(const geo_point* points, int32_t count) {
    if (!points || count < 1) return false;
    const enclosing_rect r = points_min_area_rect(points, count);
    const double area = polygon_area(count, points);
    const double diff = std::fabs(area - r.w * r.h);
    const double allowed = std::max(rect_fill_absolute, rect_edge_tolerance * (r.w + r.h));
    return diff < rect_fill_relative * area && diff < allowed;
}

}  // namespace dova::boardcore
