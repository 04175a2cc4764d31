/*
 * Finds the closest points of circles, strokes, rectangles and polygons, mostly by reducing them
 * to one step: two centre points are pulled toward each other by half their widths. A circle
 * against a stroke first projects its centre onto the stroke's axis, two strokes try their ends
 * against each other, and strokes meet rectangles and polygons as edges of width 0. Polygon pairs
 * are swept in sorted order so that distant edges go unmeasured. The routines keep no state
 * between calls; results travel through the output points, and candidates are compared by the
 * distance between those.
 */
#include "gaps/nearest.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "list/primitives.h"

namespace polycalc {

namespace {

double gap_of(geo_point a, geo_point b) { return std::hypot(b.x - a.x, b.y - a.y); }

// One outline edge with its box, so the sweep can sort and reject edges before measuring them.
// owner is 0 for the first outline and 1 for the second.
struct sweep_edge {
    calc_box box;
    geo_point p1, p2;
    int owner;
};

calc_box segment_box(geo_point a, geo_point b) {
    return {std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y)};
}

// Adds the edges of a closed outline, the closing one last. A single point becomes an edge from
// the point to itself, which round_stroke_gap_points handles as a stroke without length.
void add_edges(std::vector<sweep_edge>& edges, std::span<const geo_point> p, int owner) {
    const size_t n = p.size();
    for (size_t k = 1; k < n; ++k) edges.push_back({segment_box(p[k - 1], p[k]), p[k - 1], p[k], owner});
    if (n > 0) edges.push_back({segment_box(p[n - 1], p[0]), p[n - 1], p[0], owner});
}

}  // namespace

// The gap along an axis is 0 where the boxes share a range there, so boxes 3 apart in x and 4 in y
// give 5, and boxes facing each other give the plain axis gap.
double box_gap(const calc_box& a, const calc_box& b) {
    const double gx = std::max({0.0, b.xmin - a.xmax, a.xmin - b.xmax});
    const double gy = std::max({0.0, b.ymin - a.ymax, a.ymin - b.ymax});
    const double sq = gx * gx + gy * gy;
    return sq < 1e-9 ? 0.0 : std::sqrt(sq);
}

// Centres 10 apart with sizes 2 and 4 give points 1 and 8 along the line, a gap of 7. The circles
// must not overlap: the points would pass each other and the distance between them would grow
// again.
void round_round_gap_points(geo_point& out1, geo_point& out2, geo_point a, double size_a, geo_point b, double size_b) {
    if (size_a + size_b < 1e-8) {
        out1 = a;
        out2 = b;
        return;
    }
    // Coinciding centres have no direction; the zero vector then leaves both points on the centres
    // instead of dividing by 0.
    const double len = gap_of(a, b);
    const double ux = len > 0 ? (b.x - a.x) / len : 0.0;
    const double uy = len > 0 ? (b.y - a.y) / len : 0.0;
    out1 = {a.x + ux * size_a / 2, a.y + uy * size_a / 2};
    out2 = {b.x - ux * size_b / 2, b.y - uy * size_b / 2};
}

void round_stroke_gap_points(geo_point& out1, geo_point& out2, geo_point centre, double size, geo_point s1, geo_point s2,
                             double width) {
    // A stroke without length is a circle of its width. This is settled before t is computed,
    // which divides by the squared length.
    const double dx = s2.x - s1.x, dy = s2.y - s1.y;
    if (std::abs(dy) < 1e-7 && std::abs(dx) < 1e-7) {
        round_round_gap_points(out1, out2, centre, size, s1, width);
        return;
    }
    // Position of the centre's foot on the axis, 0 at s1 and 1 at s2. For an axis from (0,0) to
    // (10,0) and a centre at (3,4), t is 30 / 100 = 0.3 and the foot is (3,0). Beyond either end
    // the round cap there decides.
    const double t = ((centre.x - s1.x) * dx + (centre.y - s1.y) * dy) / (dx * dx + dy * dy);
    if (t <= 0) {
        round_round_gap_points(out1, out2, centre, size, s1, width);
        return;
    }
    if (t >= 1) {
        round_round_gap_points(out1, out2, centre, size, s2, width);
        return;
    }
    const geo_point foot{s1.x + t * dx, s1.y + t * dy};
    round_round_gap_points(out1, out2, centre, size, foot, width);
}

void stroke_stroke_gap_points(geo_point& out1, geo_point& out2, geo_point a1, geo_point a2, double width_a,
                              geo_point b1, geo_point b2, double width_b) {
    // Two axes that do not cross are closest at an end of one of them, so trying the nearer end of
    // a against b and the nearer end of b against a is enough.
    const geo_point ea = point_segment_dist(a2, b1, b2) > point_segment_dist(a1, b1, b2) ? a1 : a2;
    geo_point q1, q2;
    round_stroke_gap_points(q1, q2, ea, width_a, b1, b2, width_b);
    const geo_point eb = point_segment_dist(b2, a1, a2) > point_segment_dist(b1, a1, a2) ? b1 : b2;
    geo_point r1, r2;
    round_stroke_gap_points(r1, r2, eb, width_b, a1, a2, width_a);
    // r1 lies on b and r2 on a, the reverse of q1 and q2, so the output order depends on the
    // winner. A tie keeps the end of a.
    if (gap_of(r1, r2) < gap_of(q1, q2)) {
        out1 = r1;
        out2 = r2;
    } else {
        out1 = q1;
        out2 = q2;
    }
}

void stroke_rect_gap_points(geo_point& out1, geo_point& out2, geo_point s1, geo_point s2, double width, double x1,
                            double x2, double y1, double y2) {
    const geo_point p0{x1, y1}, p1{x1, y2}, p2{x2, y2}, p3{x2, y1};
    const geo_point sides[4][2] = {{p0, p3}, {p0, p1}, {p1, p2}, {p2, p3}};
    double best = 0;
    for (int k = 0; k < 4; ++k) {
        geo_point q1, q2;
        stroke_stroke_gap_points(q1, q2, s1, s2, width, sides[k][0], sides[k][1], 0.0);
        const double g = gap_of(q1, q2);
        // The first side seeds best and the outputs; a later one must be strictly closer.
        if (k == 0 || g < best) {
            best = g;
            out1 = q1;
            out2 = q2;
        }
    }
}

// Tries both stroke ends against the polygon's edges, then the polygon's vertices against the
// stroke, which catches a corner pointing at the middle of the stroke. With fewer than 3 points
// the outputs keep their old values.
void stroke_polygon_gap_points(geo_point& out1, geo_point& out2, geo_point s1, geo_point s2, double width,
                               std::span<const geo_point> p) {
    const size_t n = p.size();
    if (n < 3) return;
    // The polygon edge nearest to a stroke end, the closing edge first.
    auto end_pair = [&](geo_point e, geo_point& o1, geo_point& o2) {
        geo_point ea = p[0], eb = p[n - 1];
        double best = point_segment_dist(e, ea, eb);
        for (size_t k = 1; k < n; ++k) {
            const double d = point_segment_dist(e, p[k], p[k - 1]);
            if (d < best) {
                best = d;
                ea = p[k];
                eb = p[k - 1];
            }
        }
        round_stroke_gap_points(o1, o2, e, width, ea, eb, 0.0);
    };
    geo_point r1, r2;
    end_pair(s1, r1, r2);
    geo_point q1, q2;
    end_pair(s2, q1, q2);
    if (gap_of(q1, q2) < gap_of(r1, r2)) {
        r1 = q1;
        r2 = q2;
    }
    // The vertex nearest to the stroke's axis, with the axis box as a lower bound.
    const calc_box sb = segment_box(s1, s2);
    double best = 1e200;
    const geo_point* vertex = nullptr;
    for (const geo_point& v : p) {
        const double gx = std::max({0.0, sb.xmin - v.x, v.x - sb.xmax});
        const double gy = std::max({0.0, sb.ymin - v.y, v.y - sb.ymax});
        const double sq = gx * gx + gy * gy;
        const double bound = sq < 1e-9 ? 0.0 : std::sqrt(sq);
        if (bound > best) continue;
        // Ranking by distance to the axis is enough, as the stroke has the same half width all
        // along.
        const double d = point_segment_dist(v, s1, s2);
        if (d < best) {
            best = d;
            vertex = &v;
        }
    }
    if (vertex && gap_of(r1, r2) != 0.0) {
        geo_point v1, v2;
        round_stroke_gap_points(v1, v2, *vertex, 0.0, s1, s2, width);
        // v1 is the vertex itself: it belongs on the polygon side.
        if (gap_of(v1, v2) < gap_of(r1, r2)) {
            r1 = v2;
            r2 = v1;
        }
    }
    out1 = r1;
    out2 = r2;
}

void polygon_polygon_gap_points(geo_point& out1, geo_point& out2, std::span<const geo_point> a,
                                std::span<const geo_point> b) {
    std::vector<sweep_edge> edges;
    edges.reserve(a.size() + b.size());
    add_edges(edges, a, 0);
    add_edges(edges, b, 1);
    if (edges.empty()) return;

    const calc_box ba = calc_points_box(a), bb = calc_points_box(b);
    // These are twice the centre distances, which is enough to compare them. Sorting along the
    // axis where the centres lie further apart tends to separate the outlines, so more pairs are
    // pruned.
    const double cdx = std::abs((ba.xmin + ba.xmax) - (bb.xmin + bb.xmax));
    const double cdy = std::abs((ba.ymin + ba.ymax) - (bb.ymin + bb.ymax));
    const bool along_y = cdx <= cdy;
    auto low = [&](const sweep_edge& e) { return along_y ? e.box.ymin : e.box.xmin; };
    auto high = [&](const sweep_edge& e) { return along_y ? e.box.ymax : e.box.xmax; };
    std::sort(edges.begin(), edges.end(), [&](const sweep_edge& l, const sweep_edge& r) { return low(l) < low(r); });

    // The outline that ends first ends at lim, so its edges start at or before lim. In a mixed
    // pair the earlier edge therefore does too, and edges sorted after s need not serve as ei.
    const double lim = along_y ? std::min(ba.ymax, bb.ymax) : std::min(ba.xmax, bb.xmax);
    size_t s = 0;
    while (s < edges.size() && low(edges[s]) <= lim) ++s;
    double best = 1e100;
    // Going down from lim meets the facing edges early, so best shrinks soon. The min keeps the
    // start inside the array when no edge begins past lim.
    for (size_t i = std::min(s, edges.size() - 1) + 1; i-- > 0;) {
        const sweep_edge& ei = edges[i];
        // The sort by low end lets the scan stop at the first edge out of reach: with ei ending at
        // 5 and best at 2, an edge starting at 7.5 and those after it cannot win.
        for (size_t j = i + 1; j < edges.size() && low(edges[j]) <= high(ei) + best; ++j) {
            const sweep_edge& ej = edges[j];
            if (ej.owner == ei.owner) continue;
            if (box_gap(ei.box, ej.box) >= best) continue;
            // Puts the edge of a first whatever the sort order, so ties are settled alike.
            const sweep_edge& ea = ei.owner == 0 ? ei : ej;
            const sweep_edge& eb = ei.owner == 0 ? ej : ei;
            geo_point q1, q2;
            stroke_stroke_gap_points(q1, q2, ea.p1, ea.p2, 0.0, eb.p1, eb.p2, 0.0);
            const double g = gap_of(q1, q2);
            if (g < best) {
                best = g;
                out1 = q1;
                out2 = q2;
            }
        }
    }
}

// Beside the rectangle the circle faces a vertical side or a corner, otherwise the bottom or top.
// For a rectangle 0..4 by 0..2 and size 2 at (7,6), the corner (4,2) is 5 away and out2 is
// (6.4,5.2), a gap of 4.
void round_rect_gap_points(geo_point& out1, geo_point& out2, geo_point c, double size, double x1, double x2, double y1,
                           double y2) {
    const double r = size / 2;
    auto corner = [&](geo_point k) {
        out1 = k;
        const double len = gap_of(c, k);
        // A point-sized circle, or a centre on the corner, yields the centre and avoids a division
        // by 0.
        if (r < 1e-8 || len <= 0) {
            out2 = c;
            return;
        }
        out2 = {c.x + r * (k.x - c.x) / len, c.y + r * (k.y - c.y) / len};
    };
    if (c.x < x1 || c.x > x2) {
        const double side = c.x < x1 ? x1 : x2;
        const double towards = c.x < x1 ? r : -r;
        if (c.y >= y1 && c.y <= y2) {
            out1 = {side, c.y};
            out2 = {c.x + towards, c.y};
        } else {
            corner({side, c.y > y2 ? y2 : y1});
        }
        return;
    }
    if (c.y <= y2) {
        out1 = {c.x, y1};
        out2 = {c.x, c.y + r};
    } else {
        out1 = {c.x, y2};
        out2 = {c.x, c.y - r};
    }
}

bool outline_nearest_points(geo_point& out1, geo_point& out2, std::span<const geo_point> a,
                            std::span<const geo_point> b) {
    if (a.size() < 2 || b.size() < 2) return false;
    geo_point q1{}, q2{};
    polygon_polygon_gap_points(q1, q2, a, b);
    // The sweep says which point came from the edge that won, not which
    // outline it lies on.
    const auto distance_to = [](geo_point p, std::span<const geo_point> outline) {
        double d = point_segment_dist(p, outline.back(), outline.front());
        for (size_t k = 1; k < outline.size(); ++k) d = std::min(d, point_segment_dist(p, outline[k - 1], outline[k]));
        return d;
    };
    // The point on a is at distance 0 from it apart from rounding, so comparing the two distances
    // needs no tolerance.
    if (distance_to(q2, a) < distance_to(q1, a)) std::swap(q1, q2);
    out1 = q1;
    out2 = q2;
    return true;
}

// Crossings are met in the order of a's edges, then b's, and the second one ends the search.
bool outline_crossing_points(geo_point& out1, geo_point& out2, std::span<const geo_point> a,
                             std::span<const geo_point> b) {
    const size_t na = a.size(), nb = b.size();
    int found = 0;
    geo_point first{};
    for (size_t i = 0; i < na; ++i) {
        const geo_point ai = a[i], ai1 = a[(i + 1) % na];
        // Repeated points, such as a last point equal to the first, form edges without direction
        // and are skipped.
        if (gap_of(ai, ai1) <= 1e-12) continue;
        for (size_t j = 0; j < nb; ++j) {
            const geo_point bj = b[j], bj1 = b[(j + 1) % nb];
            if (gap_of(bj, bj1) <= 1e-12) continue;
            if (!segments_cross(ai, ai1, bj, bj1)) continue;
            geo_point x;
            // An end lying on the other edge is taken as it is. This also covers overlapping
            // parallel edges, for which den below would be 0.
            if (point_segment_dist(ai, bj, bj1) < 1e-10) {
                x = ai;
            } else if (point_segment_dist(ai1, bj, bj1) < 1e-10) {
                x = ai1;
            } else if (point_segment_dist(bj, ai, ai1) < 1e-10) {
                x = bj;
            } else if (point_segment_dist(bj1, ai, ai1) < 1e-10) {
                x = bj1;
            } else {
                // t runs along a's edge: (0,0)-(4,4) against (0,4)-(4,0) gives den -32, t = -16 /
                // -32 = 0.5 and the point (2,2).
                const double den = (bj.y - bj1.y) * (ai.x - ai1.x) - (bj.x - bj1.x) * (ai.y - ai1.y);
                const double t = ((bj.y - bj1.y) * (ai.x - bj.x) - (bj.x - bj1.x) * (ai.y - bj.y)) / den;
                x = {ai.x + t * (ai1.x - ai.x), ai.y + t * (ai1.y - ai.y)};
            }
            if (found == 0) {
                first = x;
                found = 1;
            } else {
                out1 = first;
                out2 = x;
                return true;
            }
        }
    }
    if (found == 0) return false;
    out1 = first;
    out2 = first;
    return true;
}

}  // namespace polycalc
