/*
 * Turns shape outlines and arc paths into coded cut steps, appended to whatever the caller's path
 * already holds. Outlines and open strokes with at least two points go out as a move and lines,
 * otherwise their arcs go through arc_path_append_cut_steps. A contour entered from a pierce point
 * is written here, element by element.
 */
#include "output/laser/cut_steps.h"

#include <cmath>

namespace dova::boardcore {

namespace {

constexpr double closed_path_gap = 1e-5;  // [in] a path whose ends are this close needs no closing line

// The three steps hold no start point, so the path must already stand at the arc's start.
void append_arc_element(const arc_vertex& v, cut_path& steps) {
    const geo_point b = arc_vertex_end_point(v);
    const double r = cut_arc_radius_value(v);
    steps.push_back({b.x, b.y, CUT_ARC_END});
    steps.push_back({v.x, v.y, CUT_ARC_CENTRE});
    steps.push_back({r, r, CUT_ARC_RADIUS});
}

geo_point element_start(const arc_vertex& v) {
    return arc_vertex_is_plain(v) ? geo_point{v.x, v.y} : arc_vertex_start_point(v);
}

}  // namespace

void append_open_steps(const std::vector<geo_point>& points, const std::vector<arc_vertex>& arcs, cut_path& path) {
    if (points.size() >= 2) {
        path.push_back({points[0].x, points[0].y, CUT_MOVE});
        for (size_t i = 1; i < points.size(); ++i) path.push_back({points[i].x, points[i].y, CUT_LINE});
    } else if (!arcs.empty()) {
        arc_path_append_cut_steps(arcs, path, false);
    }
}

bool append_outline_steps(const shape_value& shape, cut_path& path) {
    std::vector<geo_point> points;
    std::vector<arc_vertex> arcs;
    bool open = false;
    shape.split_points_and_arcs(points, arcs, open);
    if (points.size() >= 2) {
        // A closed contour ends with a line back to its first point.
        const size_t n = points.size(), last = open ? n - 1 : n;
        path.push_back({points[0].x, points[0].y, CUT_MOVE});
        // Closed with 4 points, i runs to 4 and 4 % 4 leads back to point 0; open, it stops at 3.
        for (size_t i = 1; i <= last; ++i) path.push_back({points[i % n].x, points[i % n].y, CUT_LINE});
    } else if (!arcs.empty()) {
        arc_path_append_cut_steps(arcs, path, !open);
    }
    return true;
}

void arc_path_append_cut_steps_from(const std::vector<arc_vertex>& arcs, cut_path& path, geo_point pierce,
                                    bool found, cut_path& failures) {
    // The path may already hold other contours, and only the steps from here on may go to
    // failures.
    const size_t first = path.size();
    path.push_back({pierce.x, pierce.y, CUT_MOVE});
    for (const arc_vertex& v : arcs) {
        const geo_point s = element_start(v);
        path.push_back({s.x, s.y, CUT_LINE});
        if (!arc_vertex_is_plain(v)) append_arc_element(v, path);
    }
    if (!arcs.empty()) {
        const geo_point a = element_start(arcs.front());
        const geo_point b = element_start(arcs.back());
        // A lone element is compared with itself and so gets no closing line.
        if (std::hypot(a.x - b.x, a.y - b.y) > closed_path_gap) path.push_back({a.x, a.y, CUT_LINE});
    }
    // failures must be another vector than path, because the inserted range points into path.
    if (!found) failures.insert(failures.end(), path.begin() + static_cast<std::ptrdiff_t>(first), path.end());
}

}  // namespace dova::boardcore
