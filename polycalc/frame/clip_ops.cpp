/*
 * Finds the area two polygons share by handing them to polyclip in its own units, reading the
 * result back in inches and appending it to a calc_list.
 */
#include "frame/clip_ops.h"

#include "list/primitives.h"

namespace polycalc {

std::vector<double> to_clip_units(std::span<const geo_point> points) {
    std::vector<double> xy;
    xy.reserve(points.size() * 2);
    for (const auto& p : points) {
        xy.push_back(p.x * clip_units_per_inch);
        xy.push_back(p.y * clip_units_per_inch);
    }
    return xy;
}

bool polygons_common_part(std::span<const geo_point> a, std::span<const geo_point> b, calc_list& result) {
    const polyclip_table* clip = outside().polyclip();
    if (!clip) return false;
    const std::vector<double> xa = to_clip_units(a), xb = to_clip_units(b);
    void* common = nullptr;
    {
        // This block frees both inputs before the result is read; the early return frees whichever
        // one was created.
        clip_handle ca(clip->create(1), clip->destroy), cb(clip->create(1), clip->destroy);
        if (!ca.get() || !cb.get()) return false;
        // The count is in points, not doubles: a triangle passes 6 doubles and a count of 3.
        clip->add(ca.get(), 0, xa.data(), static_cast<int32_t>(a.size()), 0);
        clip->add(cb.get(), 0, xb.data(), static_cast<int32_t>(b.size()), 0);
        common = clip->common(ca.get(), cb.get());
    }
    if (!common) return false;
    // The result is released with destroy_ex, not with the destroy used for the inputs.
    clip_handle guard(common, clip->destroy_ex);
    // Simple polygons have no holes in common; self-crossing ones can, and a
    // hole must not be read back as more area.
    for_each_clip_polygon(*clip, common, [&](std::span<const geo_point> pts, bool hole) {
        if (pts.size() > 2) calc_list_add_polygon(result, hole ? -1 : 1, pts);
    });
    return true;
}

}  // namespace polycalc
