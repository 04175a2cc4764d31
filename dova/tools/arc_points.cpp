/*
 * Turns arc paths into point lists: dense outlines on the 5-degree grid, a few marker points per
 * node, or corners with their neighbours. The dense form writes into space the caller sized
 * beforehand, while the other two append to a vector and keep what it holds. A node counts as an
 * arc only when both its sweep and its diameter are above a tiny bound. A scratch buffer kept
 * between calls is handed out here too.
 */
#include <algorithm>
#include <cmath>

#include "arc_points.h"
#include "plane_geometry.h"

namespace dova::tools {

namespace {

constexpr double grid_deg = 5.0;
constexpr double no_sweep = 1e-10;          // sweep or diameter below this: a plain node
constexpr double same_point = 1e-6;         // neighbouring arc points this close are merged
constexpr double corner_apart = 1e-4;       // a corner nearer the previous point is dropped

geo_point at_angle(const arc_vertex& v, double r, double deg) {
    return {v.x + r * std::cos(deg * deg_to_rad), v.y + r * std::sin(deg * deg_to_rad)};
}

bool same(geo_point a, geo_point b) { return std::abs(a.x - b.x) < same_point && std::abs(a.y - b.y) < same_point; }

bool is_arc(const arc_vertex& v) {
    // The sweep may run either way; only its size counts.
    return std::abs(v.end_angle - v.start_angle) >= no_sweep && std::abs(v.diameter) >= no_sweep;
}

}  // namespace

int ArcVertexToPoints(const arc_vertex& node, std::span<geo_point, arc_node_max_points> out) {
    const double d = std::max(node.diameter, 0.0);
    const double r = d / 2.0;
    const double s = node.start_angle;
    const double e = node.end_angle;
    // A node with a diameter but no sweep gives the point on its circle at the start angle, not
    // its centre.
    if (std::abs(e - s) < no_sweep || d < no_sweep) {
        out[0] = at_angle(node, r, s);
        return 1;
    }
    // The grid loops stop at 379 points so that the end point still has a slot.
    constexpr int last_grid = static_cast<int>(arc_node_max_points) - 1;
    int n = 0;
    out[n++] = at_angle(node, r, s);
    if (e > s) {
        // trunc rounds towards zero, hence the two cases: a start of 12 gives 15 and -12 gives
        // -10. A start of -10 gives -10 again, a repeat that the merge below removes.
        double g = s >= -no_sweep ? grid_deg * (std::trunc(s / grid_deg) + 1) : grid_deg * std::trunc(s / grid_deg);
        for (; g < e && n < last_grid; g += grid_deg) out[n++] = at_angle(node, r, g);
    } else {
        // The mirror case for a falling sweep: 12 gives 10 and -12 gives -15.
        double g = s > no_sweep ? grid_deg * std::trunc(s / grid_deg) : grid_deg * (std::trunc(s / grid_deg) - 1);
        for (; g > e && n < last_grid; g -= grid_deg) out[n++] = at_angle(node, r, g);
    }
    out[n++] = at_angle(node, r, e);
    // Drops the first point and moves the rest down. With one point left it returns at once, since
    // the check after it reads two points.
    if (same(out[0], out[1])) {
        for (int i = 1; i < n; ++i) out[i - 1] = out[i];
        if (--n == 1) return n;
    }
    if (same(out[n - 2], out[n - 1])) --n;
    return n;
}

std::size_t ArcPathToPoints(std::span<const arc_vertex> nodes, std::span<geo_point> out) {
    std::size_t total = 0;
    for (const arc_vertex& v : nodes) {
        // Each node needs 380 free slots before it is converted, even if it yields one point, so
        // the path ends at a whole node.
        if (out.size() - total < arc_node_max_points) break;  // the caller sized out too small
        total += static_cast<std::size_t>(ArcVertexToPoints(v, out.subspan(total).first<arc_node_max_points>()));
    }
    return total;
}

std::size_t ArcNodesToArcPoints(std::span<const arc_vertex> nodes, std::vector<geo_point>& out) {
    const std::size_t before = out.size();
    for (const arc_vertex& v : nodes) {
        if (is_arc(v)) {
            const double r = v.diameter / 2.0;
            out.push_back(at_angle(v, r, v.start_angle));
            // The mean follows the sweep's direction: from 350 down to 10 it is 180, not 0.
            out.push_back(at_angle(v, r, (v.start_angle + v.end_angle) / 2.0));
            out.push_back(at_angle(v, r, v.end_angle));
        }
        out.push_back({v.x, v.y});
    }
    return out.size() - before;
}

int PathCornerTriples(std::span<const arc_vertex> nodes, std::vector<geo_point>& out) {
    struct path_point {
        geo_point p;
        bool corner;
    };
    // Arc ends and corners are gathered first, because a corner's successor is known only once the
    // whole path is.
    std::vector<path_point> path;
    for (const arc_vertex& v : nodes) {
        if (is_arc(v)) {
            const double r = v.diameter / 2.0;
            path.push_back({at_angle(v, r, v.start_angle), false});
            path.push_back({at_angle(v, r, v.end_angle), false});
        } else if (path.empty() || std::hypot(v.x - path.back().p.x, v.y - path.back().p.y) > corner_apart) {
            path.push_back({{v.x, v.y}, true});
        }
    }
    if (path.size() < 2) return 0;
    int triples = 0;
    for (std::size_t i = 0, n = path.size(); i < n; ++i) {
        if (!path[i].corner) continue;
        out.push_back(path[i].p);
        // Adding n before subtracting keeps the unsigned index from wrapping below zero: corner 0
        // gets the last point as predecessor.
        out.push_back(path[(i + n - 1) % n].p);
        out.push_back(path[(i + 1) % n].p);
        ++triples;
    }
    return triples;
}

std::span<geo_point> ReservePointBuffer(std::size_t n) {
    constexpr std::size_t spare_points = 10;
    // One buffer for the whole user-interface thread, as its callers expect.
    static std::vector<geo_point> buffer;
    static std::size_t reserved_for = 0;
    // Compared with the earlier request, not the real size: after 100 points (110 held) a request
    // for 105 allocates anew. Spans handed out before then dangle.
    if (buffer.empty() || n > reserved_for) {
        // Emptied first, so the old block is gone before the larger one is allocated.
        buffer = std::vector<geo_point>();
        buffer.resize(n + spare_points);
        reserved_for = n;
    }
    return buffer;
}

}  // namespace dova::tools
