/*
 * Builds the cut paths of one pad: its kerf contours are worked out first, then each is turned
 * into cut steps. Open contours are followed as they lie, while closed ones are entered from a
 * pierce point found with lead-in length x.
 */
#include "output/laser/pad_cut_paths.h"

#include <cmath>
#include <utility>

#include "output/laser/cut_steps.h"
#include "output/laser/kerf_contours.h"
#include "output/laser/lead_in.h"

namespace dova::boardcore {

namespace {

// A closed point contour from its pierce point: a move there, then lines
// round the contour from the contact vertex back to it.
void point_contour_steps(const point_contour& contour, double x, cut_path& path, cut_path& failure) {
    geo_point pierce{};
    bool found = false;
    const size_t t = static_cast<size_t>(find_lead_in_point(contour, x, pierce, found));
    const size_t n = contour.size();
    path.push_back({pierce.x, pierce.y, CUT_MOVE});
    // Runs n + 1 times to close the contour: n = 4 and t = 2 visit vertices 2, 3, 0, 1, 2. The
    // contour must not be empty, since n is the divisor.
    for (size_t i = 0; i <= n; ++i) {
        const geo_point& p = contour[(t + i) % n];
        path.push_back({p.x, p.y, CUT_LINE});
    }
    // Without a pierce point the path starts at the first vertex; it is still kept, and copied
    // here as a failure too.
    if (!found) failure = path;
}

}  // namespace

bool pad_cut_paths(const shape_value& pad, double x, std::vector<cut_path>& paths, std::vector<cut_path>& failures,
                   double a) {
    if (!(x >= 0.0) || !std::isfinite(x) || !(a >= 0.0) || !std::isfinite(a)) return false;
    std::vector<point_contour> polygons;
    std::vector<arc_contour> arc_paths;
    // Must start false, since kerf_contours does not write it for closed shapes.
    bool open = false;
    if (!kerf_contours(pad, polygons, arc_paths, open, a)) return false;
    const auto keep = [&](cut_path&& path, cut_path&& failure) {
        if (!path.empty()) paths.push_back(std::move(path));
        if (!failure.empty()) failures.push_back(std::move(failure));
    };
    for (const point_contour& contour : polygons) {
        if (contour.size() < 2) continue;
        cut_path path, failure;
        if (open)
            append_open_steps(contour, {}, path);
        else
            point_contour_steps(contour, x, path, failure);
        keep(std::move(path), std::move(failure));
    }
    for (arc_contour& arcs : arc_paths) {
        cut_path path, failure;
        if (open) {
            arc_path_append_cut_steps(arcs, path, false);
        } else {
            geo_point pierce{};
            bool found = false;
            // Rewrites arcs in place to start at the contact point, so it has to run before the
            // steps are made.
            add_qieru_arcs(arcs, x, pierce, found);
            arc_path_append_cut_steps_from(arcs, path, pierce, found, failure);
        }
        keep(std::move(path), std::move(failure));
    }
    return true;
}

}  // namespace dova::boardcore
