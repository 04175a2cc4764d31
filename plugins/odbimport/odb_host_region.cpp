/*
 * Passes contours and region markers to the host's region callbacks. Both functions prefer the arc
 * callback and fall back to the polygon one in the same order, so the markers and the contours
 * between them reach the same callback.
 */
#include "odb_host_region.h"

#include "odb_feature_record.h"
#include "odb_flatten.h"

namespace dova::odb {

bool odb_send_contour(odb_module_state& state, void* sub, bool dark, std::span<const contour_vertex> contour,
                      double factor, std::vector<arc_vertex>& scratch) {
    if (!sub) return false;
    host_arc_vertices(contour, factor, scratch);
    // Every vertex is checked before the first host call, so a contour with one bad length is not
    // sent in part.
    for (const arc_vertex& a : scratch)
        if (!odb_lengths_fit({a.x, a.y, a.diameter})) return false;
    const int32_t polarity = dark ? 1 : 0;
    if (state.host.add_arc_region) {
        state.host.add_arc_region(sub, -1, polarity, scratch.data(), static_cast<int32_t>(scratch.size()));
    } else if (state.host.add_region) {
        // The contour is a read-only view, so a copy is scaled. Angles do not change with scale
        // and stay as they are.
        std::vector<contour_vertex> scaled(contour.begin(), contour.end());
        for (contour_vertex& v : scaled) {
            v.x *= factor;
            v.y *= factor;
            v.radius *= factor;
        }
        std::vector<geo_point> points = flatten_odb_path(path_of_contour(scaled));
        if (points.size() >= 2)
            state.host.add_region(sub, -1, polarity, points.data(), static_cast<int32_t>(points.size()));
    }
    return true;
}

void odb_region_mark(odb_module_state& state, void* sub, int32_t marker) {
    if (!sub) return;
    if (state.host.add_arc_region) state.host.add_arc_region(sub, -1, 0, nullptr, marker);
    else if (state.host.add_region) state.host.add_region(sub, -1, 0, nullptr, marker);
}

}  // namespace dova::odb
