#include "output/laser/hatch_fill.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "geometry/arc_flatten.h"
#include "geometry/plane.h"
#include "output/laser/cut_steps.h"
#include "output/laser/hatch_crossings.h"

namespace dova::boardcore {

namespace {

constexpr double outline_grow_spacings = 1.5;  // outlines lie 0.75 spacing beyond the area

bool spacing_refused(double g) { return !(g >= cut_path_min_spacing) || !std::isfinite(g); }

// Lines of the hatch over the box: refused when the count would exceed the
// cap (also for boxes of unbounded size).
bool too_many_lines(const geo_rect& box, double g) {
    const double lines = (box.x2 - box.x1) / g + (box.y2 - box.y1) / g + 2.0;
    return !(lines <= cut_path_max_passes);
}

// Hatch lines over the box: horizontal ones at min y + g/4 + i g, then
// vertical ones the same way, each with its crossings with the contours.
// False, nothing appended, for too many lines.
bool hatch_box(std::span<const point_contour> contours, const geo_rect& box, double g, cut_path& path) {
    if (too_many_lines(box, g)) return false;
    for (const bool horizontal : {true, false}) {
        const double from = horizontal ? box.y1 : box.x1, to = horizontal ? box.y2 : box.x2;
        contours_lines_crossings(contours, horizontal, from + g / 4, g, to,
                                 [&](double v, int64_t i, std::vector<double>& c) {
                                     if (i % 2 == 1) std::reverse(c.begin(), c.end());
                                     for (size_t k = 0; k + 1 < c.size(); k += 2) {
                                         if (horizontal) {
                                             path.push_back({c[k], v, CUT_MOVE});
                                             path.push_back({c[k + 1], v, CUT_LINE});
                                         } else {
                                             path.push_back({v, c[k], CUT_MOVE});
                                             path.push_back({v, c[k + 1], CUT_LINE});
                                         }
                                     }
                                 });
    }
    return true;
}

geo_rect box_of(std::span<const geo_point> points) {
    return get_points_bounds(points.data(), static_cast<int32_t>(points.size()));
}

// The closed contour of a split shape as points: arc paths flattened.
point_contour contour_points(std::vector<geo_point>&& points, const std::vector<arc_vertex>& arcs) {
    if (points.empty() && !arcs.empty())
        append_flattened_path(arcs.data(), static_cast<int32_t>(arcs.size()), points);
    return std::move(points);
}

// The outline of a copy of the shape grown by delta (negative shrinks).
void append_grown_outline(const shape_value& shape, double delta, cut_path& path) {
    shape_value copy = shape.clone();
    copy.grow(delta);
    if (copy.has_payload()) append_outline_steps(copy, path);
}

}  // namespace

bool polygon_hatch_steps(std::span<const geo_point> contour, cut_path& path, double g) {
    if (spacing_refused(g)) return false;
    if (contour.empty()) return true;
    const point_contour copy(contour.begin(), contour.end());
    return hatch_box(std::span(&copy, 1), box_of(contour), g, path);
}

bool contours_hatch_steps(std::span<const point_contour> contours, cut_path& path, double g) {
    if (spacing_refused(g)) return false;
    if (contours.empty() || contours.front().size() < 3) return true;
    return hatch_box(contours, box_of(contours.front()), g, path);
}

bool append_hatch_fill(const shape_value& shape, cut_path& path, double g) {
    if (spacing_refused(g)) return false;
    std::vector<geo_point> points;
    std::vector<arc_vertex> arcs;
    bool open = false;
    shape.split_points_and_arcs(points, arcs, open);
    if (open) {
        append_open_steps(points, arcs, path);
        return true;
    }
    const point_contour contour = contour_points(std::move(points), arcs);
    cut_path steps;
    if (contour.size() >= 3 && !polygon_hatch_steps(contour, steps, g)) return false;
    append_grown_outline(shape, outline_grow_spacings * g, steps);
    path.insert(path.end(), steps.begin(), steps.end());
    return true;
}

bool mark_region_steps(const Tbase_shapeEx& merged_outline, cut_path& path, double g, int32_t mark_type) {
    if (spacing_refused(g) || merged_outline.size() == 0) return false;
    if (mark_type == mark_fill_concentric) return build_cut_path(merged_outline, path, g) == 0;
    if (mark_type != mark_fill_hatch) return true;
    if (merged_outline.size() == 1) return append_hatch_fill(merged_outline.at(0), path, g);
    // Outlines first, in list order, then the hatch of the whole set.
    cut_path steps;
    std::vector<point_contour> hatch_set;
    for (int32_t i = 0; i < merged_outline.size(); ++i) {
        const shape_value& shape = merged_outline.at(i);
        std::vector<geo_point> points;
        std::vector<arc_vertex> arcs;
        bool open = false;
        shape.split_points_and_arcs(points, arcs, open);
        if (open) {
            append_open_steps(points, arcs, steps);
            continue;
        }
        hatch_set.push_back(contour_points(std::move(points), arcs));
        const double delta = outline_grow_spacings * g;
        append_grown_outline(shape, i == 0 ? delta : -delta, steps);
    }
    if (!contours_hatch_steps(hatch_set, steps, g)) return false;
    path.insert(path.end(), steps.begin(), steps.end());
    return true;
}

}  // namespace dova::boardcore
