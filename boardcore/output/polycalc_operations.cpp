/*
 * Runs the kernel's polygon operations on polycalc. Apart from offset_outer, which forwards at
 * once, each method binds the library and tests the table entries it needs, so a missing one ends
 * in false or zero, not a call through null. The list operations give calc_outline_apply a
 * callback from source to result list, while common_area creates, reads and destroys a list of its
 * own.
 */
#include "output/polycalc_operations.h"

#include "document/reading/host_progress.h"
#include "document/bindings/polycalc_binding.h"
#include "geometry/hull.h"
#include "geometry/shape_list.h"
#include "output/calc_outline.h"
#include "output/contour_offset.h"

namespace dova::boardcore {

std::optional<std::vector<contour>> polycalc_polygon_operations::offset_outer(const contour& working,
                                                                              double distance) const {
    return polycalc_offset_outer(working, distance);
}

bool polycalc_polygon_operations::unite(Tbase_shapeEx& list) const {
    bind_polycalc();
    // The cast keeps a null entry null, so the test below still catches it.
    const auto unite_lists = reinterpret_cast<polycalc_api::side_polygons_fn>(polycalc().side_polygons);
    if (!unite_lists) return false;
    return calc_outline_apply(list, [&](polycalc_api::list source, polycalc_api::list result) {
        return unite_lists(source, result, 0);
    });
}

bool polycalc_polygon_operations::resolve_polarity(Tbase_shapeEx& list) const {
    bind_polycalc();
    const auto resolve = reinterpret_cast<polycalc_api::polarity_fn>(polycalc().polarity);
    if (!resolve) return false;
    return calc_outline_apply(list, [&](polycalc_api::list source, polycalc_api::list result) {
        return resolve(source, result, forward_progress_to_host, 0.0);
    });
}

double polycalc_polygon_operations::common_area(std::span<const geo_point> a, std::span<const geo_point> b) const {
    bind_polycalc();
    const polycalc_table& pc = polycalc();
    if (!pc.create || !pc.destroy || !pc.rewind || !pc.read || !pc.polygons_common) return 0.0;
    // The counts are passed as int32_t; a larger size would be cut to a wrong count.
    if (a.size() > INT32_MAX || b.size() > INT32_MAX) return 0.0;
    // Owned by this call from here on, so every path past the null check must reach destroy.
    polycalc_api::list list = pc.create(0, worker_threads_for_polycalc());
    if (!list) return 0.0;
    pc.polygons_common(a.data(), static_cast<int32_t>(a.size()), b.data(), static_cast<int32_t>(b.size()), list);
    pc.rewind(list);
    // Pieces are added up: common pieces of 2 and 3 give 5, and no polygon read gives 0.
    double sum = 0.0;
    calc_object o;
    while (calc_read_next(list, o))
        if (o.kind == polycalc_api::read_polygon && o.data && o.count > 0)
            sum += polygon_area(o.count, static_cast<const geo_point*>(o.data));
    pc.destroy(list);
    return sum;
}

int32_t polycalc_polygon_operations::add_to_calc(void* list, int32_t tag, const shape_value& shape) const {
    bind_polycalc();
    const polycalc_table& pc = polycalc();
    if (!list || !pc.set_tag) return 0;
    // Set before the shape goes in, so that the tag is current when it is added.
    pc.set_tag(list, tag);
    return add_shape_to_calc(list, shape);
}

int32_t bind_polycalc_operations() {
    // One instance for the life of the process: the kernel keeps its address.
    static const polycalc_polygon_operations operations;
    const int32_t rc = bind_polycalc();
    install_polygon_operations(&operations);
    return rc;
}

}  // namespace dova::boardcore
