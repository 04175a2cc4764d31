#include "output/laser/lead_in.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "geometry/arc_flatten.h"
#include "geometry/hull.h"
#include "geometry/plane.h"
#include "geometry/shape.h"

namespace dova::boardcore {

namespace {

constexpr double fan_step_rad = 0.17453292519943295;  // 10 degrees
constexpr double edge_min_clearance = 1e-6;             // [in] nearer edges disqualify a pierce point
constexpr double clearance_step = 1e-8;                 // [in] smaller changes of clearance do not count
constexpr double clearance_tie = 1e-7;                  // [in] clearances this close are equal
constexpr double position_tie = 1e-5;                   // [in] coordinates this close are equal
constexpr double clearance_limit = 50.0;                // [in] no pad reaches this far
constexpr double full_turn_tolerance = 0.001;           // [deg]

geo_point toward(geo_point from, geo_point to, double x) {
    const double dx = to.x - from.x, dy = to.y - from.y;
    const double len = std::hypot(dx, dy);
    return {from.x + x * dx / len, from.y + x * dy / len};
}

// A point of the flattened path: its element and its angle on that element
// [deg] (0 for a plain vertex).
struct flat_point {
    size_t element = 0;
    double angle = 0.0;
};

}  // namespace

int32_t lead_in_fan(geo_point a, geo_point b, geo_point c, double x, geo_point out[lead_in_fan_points]) {
    if (!(x >= 0.0) || !std::isfinite(x)) return 0;
    if ((a.x == b.x && a.y == b.y) || (c.x == b.x && c.y == b.y)) return 0;
    const geo_point a1 = toward(b, a, x), c1 = toward(b, c, x);
    const geo_point m{(a1.x + c1.x) / 2, (a1.y + c1.y) / 2};
    if (m.x == b.x && m.y == b.y) return 0;
    const geo_point p0 = toward(b, m, x);
    double dx = p0.x - b.x, dy = p0.y - b.y;
    const double cs = std::cos(fan_step_rad), sn = std::sin(fan_step_rad);
    for (int32_t i = 0; i < lead_in_fan_points; ++i) {
        out[i] = {b.x + dx, b.y + dy};
        const double rx = dx * cs - dy * sn;
        dy = dx * sn + dy * cs;
        dx = rx;
    }
    return lead_in_fan_points;
}

namespace {

// lead_in_clearance, given up (-1) as soon as the clearance falls below
// floor: such a candidate can no longer win the search, so the answer is the
// same whether the remaining edges are looked at or not.
double clearance_above(std::span<const geo_point> contour, int32_t k, geo_point p, double floor) {
    const size_t n = contour.size();
    if (n < 3 || k < 0 || static_cast<size_t>(k) >= n) return -1.0;
    const size_t kk = static_cast<size_t>(k);
    const size_t prev = (kk + n - 1) % n, next = (kk + 1) % n;
    const geo_point v = contour[kk];
    double c = std::min(point_segment_distance(p, contour[prev], v), point_segment_distance(p, v, contour[next]));
    // Edges (j, j + 1) other than the two at vertex k, round from k, so
    // that the near ones tend to come first.
    for (size_t j = next; j != prev; j = (j + 1) % n) {
        if (c < floor) return -1.0;
        const geo_point e0 = contour[j], e1 = contour[(j + 1) % n];
        if (segments_intersect(p, v, e0, e1)) return -1.0;
        // A lead-in that grazes a far vertex runs along the contour there,
        // and may pass outside between two such vertices, where the
        // intersection test, exact on a touch, can miss it.
        if ((j + 1) % n != prev && point_segment_distance(e1, p, v) < edge_min_clearance) return -1.0;
        const double d = point_segment_distance(p, e0, e1);
        if (d < edge_min_clearance) return -1.0;
        if (d < c - clearance_step) c = d;
    }
    return c >= clearance_limit || c < floor ? -1.0 : c;
}

}  // namespace

double lead_in_clearance(std::span<const geo_point> contour, int32_t k, geo_point p) {
    return clearance_above(contour, k, p, -std::numeric_limits<double>::infinity());
}

int32_t find_lead_in_point(std::span<const geo_point> contour, double x, geo_point& pierce, bool& found) {
    found = false;
    const size_t n = contour.size();
    pierce = n > 0 ? contour[0] : geo_point{};
    if (n < 3 || n > INT32_MAX) return 0;
    const int32_t count = static_cast<int32_t>(n);
    // The inside test gets its own copy of the contour.
    const std::vector<geo_point> inside(contour.begin(), contour.end());
    std::vector<int32_t> on_hull(n);
    mark_convex_hull_points(count, inside.data(), on_hull.data());
    int32_t best_index = 0;
    double best_clearance = 0.0;
    std::array<geo_point, lead_in_fan_points> fan;
    for (size_t k = 0; k < n; ++k) {
        if (!on_hull[k]) continue;
        const int32_t m = lead_in_fan(contour[(k + n - 1) % n], contour[k], contour[(k + 1) % n], x, fan.data());
        for (int32_t i = 0; i < m; ++i) {
            const geo_point q = fan[static_cast<size_t>(i)];
            if (!point_in_polygon(q, inside.data(), count)) continue;
            // Once a point is found, only a candidate that can still beat or
            // tie the best needs its clearance to the end.
            const double floor = found ? best_clearance - clearance_tie : -std::numeric_limits<double>::infinity();
            const double c = clearance_above(contour, static_cast<int32_t>(k), q, floor);
            if (!(c > 0.0)) continue;
            found = true;
            const bool better = c - clearance_step > best_clearance;
            const bool tie_wins = std::fabs(c - best_clearance) <= clearance_tie &&
                                  (q.x < pierce.x - position_tie ||
                                   (std::fabs(q.x - pierce.x) <= position_tie && q.y < pierce.y - position_tie));
            if (better || tie_wins) {
                pierce = q;
                best_clearance = c;
                best_index = static_cast<int32_t>(k);
            }
        }
    }
    return best_index;
}

int32_t add_qieru_arcs(arc_contour& path, double x, geo_point& pierce, bool& found) {
    found = false;
    pierce = {};
    if (path.empty()) return 0;
    const arc_vertex& first = path.front();
    if (path.size() == 1 && !arc_vertex_is_plain(first) && std::fabs(first.start_angle) <= full_turn_tolerance &&
        std::fabs(first.end_angle - 360.0) <= full_turn_tolerance) {
        const geo_point centre{first.x, first.y};
        pierce = first.diameter < 2 * x ? centre : toward(arc_vertex_start_point(first), centre, x);
        found = true;
        return 0;
    }
    arc_contour work = path;
    if (work.size() == 1) {
        const geo_point s = arc_vertex_start_point(work[0]);
        work.push_back({0.0, s.x, s.y, 0.0, 0.0, 0.0});
    }
    std::vector<geo_point> points;
    std::vector<flat_point> origin;
    std::vector<geo_point> buffer(grid2_max_points);
    std::vector<double> angles(grid2_max_points);
    for (size_t e = 0; e < work.size(); ++e) {
        const arc_vertex& v = work[e];
        if (arc_vertex_is_plain(v)) {
            points.push_back({v.x, v.y});
            origin.push_back({e, 0.0});
            continue;
        }
        const int32_t m = arc_to_points_2deg(v, buffer.data(), angles.data());
        for (int32_t i = 0; i < m; ++i) {
            points.push_back(buffer[static_cast<size_t>(i)]);
            origin.push_back({e, angles[static_cast<size_t>(i)]});
        }
    }
    const size_t k = static_cast<size_t>(find_lead_in_point(points, x, pierce, found));
    if (!found) {
        std::fputs("unfind a qieru point Tbase_shape::add_qieru_arcs\r\n", stdout);
        pierce = arc_vertex_is_plain(first) ? geo_point{first.x, first.y} : arc_vertex_start_point(first);
        return 0;
    }
    // Once round from k back to k: runs of points of one element become one
    // arc from the first point's angle to the last one's, other points plain
    // vertices.
    const size_t n = points.size();
    arc_contour rebuilt;
    size_t i = k;
    do {
        const size_t next = (i + 1) % n;
        const size_t e = origin[i].element;
        if (origin[next].element != e) {
            rebuilt.push_back({0.0, points[i].x, points[i].y, 0.0, 0.0, 0.0});
            i = next;
            continue;
        }
        size_t j = next;
        while (j != k && origin[(j + 1) % n].element == e) j = (j + 1) % n;
        const arc_vertex& v = work[e];
        rebuilt.push_back({v.width, v.x, v.y, v.diameter, origin[i].angle, origin[j].angle});
        i = j;
    } while (i != k);
    path = std::move(rebuilt);
    return 0;
}

}  // namespace dova::boardcore
