// Step areas around the selected pads of a ready-pads layer: the selected
// pads' area grown by a margin with small gaps bridged, minus the area near
// the other pads, smoothed.
#include <algorithm>
#include <cmath>

#include "document/reading/host_progress.h"
#include "document/bindings/polycalc_binding.h"
#include "geometry/list_progress.h"
#include "model/gbr_layer.h"
#include "model/item_shapes.h"
#include "model/layer_regions.h"
#include "model/shape_traces.h"
#include "output/calc_list_handle.h"
#include "output/calc_outline.h"

namespace dova::boardcore {

namespace {

// Size changes as deltas of Tbase_shape::grow (2d moves every side by d);
// a negative delta changes the other way, and 0 changes nothing.
void grow_each(Tbase_shapeEx& list, double delta) {
    const size_t n = static_cast<size_t>(list.size());
    for (size_t i = 0; i < n; ++i) {
        report_list_progress(i, n);
        const auto k = static_cast<int32_t>(i);
        if (delta != 0.0 && !list.is_lent(k)) list.at(k).grow(delta);
    }
}
void shrink_by(Tbase_shapeEx& list, double delta) {
    if (delta > 0.0)
        list.shrink_all(delta);
    else if (delta < 0.0)
        list.grow_all(-delta);
}

// The union of the list's shapes, each grown by delta first, read into out
// (holes with negative tags); the list is used up.
bool unite_grown(const polycalc_table& pc, Tbase_shapeEx& list, double delta, Tbase_shapeEx& out) {
    const auto unite = reinterpret_cast<polycalc_api::side_polygons_fn>(pc.side_polygons);
    grow_each(list, delta);
    renumber_ids(list);
    list.remove_duplicates();
    calc_list_handle source(pc);
    calc_list_handle result(pc);
    if (!unite || !source.get() || !result.get()) return false;
    int32_t capacity = 0;
    bool has_clear = false;
    calc_list_add_outline(list, source.get(), capacity, has_clear);
    if (unite(source.get(), result.get(), 0) != 1) return false;
    calc_list_read_outline(result.get(), out);
    return true;
}

// kept minus taken: the first numbered 1, 2, ..., the second all clear,
// resolved and united.
bool difference(const polycalc_table& pc, Tbase_shapeEx& kept, Tbase_shapeEx& taken, Tbase_shapeEx& out) {
    const auto resolve = reinterpret_cast<polycalc_api::polarity_fn>(pc.polarity);
    const auto unite = reinterpret_cast<polycalc_api::side_polygons_fn>(pc.side_polygons);
    renumber_ids(kept);
    Tbase_shapeEx both;
    for (int32_t i = 0; i < kept.size(); ++i) {
        both.set_current_tag(kept.tags()[static_cast<size_t>(i)]);
        both.add_lent(kept.at(i));
    }
    both.set_current_tag(-1);
    for (int32_t i = 0; i < taken.size(); ++i) both.add_lent(taken.at(i));
    calc_list_handle source(pc);
    calc_list_handle resolved(pc);
    calc_list_handle united(pc);
    if (!resolve || !unite || !source.get() || !resolved.get() || !united.get()) return false;
    int32_t capacity = 0;
    bool has_clear = false;
    calc_list_add_outline(both, source.get(), capacity, has_clear);
    if (resolve(source.get(), resolved.get(), ignore_progress, 0.0) != 1) return false;
    if (unite(resolved.get(), united.get(), 0) != 1) return false;
    calc_list_read_outline(united.get(), out);
    return true;
}

}  // namespace

bool gbr_layer::build_stepped_areas(double p1, double p2, double p3, item_list& out) {
    if (!std::isfinite(p1) || !std::isfinite(p2) || !std::isfinite(p3)) return false;
    std::vector<gbr_item*> selected;
    std::vector<gbr_item*> others;
    for (const auto& sub : sublayers) sub->split_by_selection(selected, others);
    if (selected.empty()) return true;
    bind_polycalc();
    const polycalc_table& pc = polycalc();
    if (!pc.create || !pc.destroy) return false;

    const double b = std::max(p1, p2);
    Tbase_shapeEx s;
    Tbase_shapeEx u;
    items_to_shapes(selected, s);
    items_to_shapes(others, u);
    // The selected pads grown by p2, gaps below about 2b bridged.
    Tbase_shapeEx s1;
    if (!unite_grown(pc, s, 2.0 * b, s1)) return false;
    shrink_by(s1, 2.0 * (b - p2));
    // The other pads grown by p3, gaps below about 4b bridged.
    Tbase_shapeEx u1;
    if (!unite_grown(pc, u, 4.0 * b, u1)) return false;
    shrink_by(u1, 2.0 * (2.0 * b - p3));
    Tbase_shapeEx r;
    if (!difference(pc, s1, u1, r)) return false;
    // Smoothing: narrow necks are cut by the shrink, corners rounded by the
    // grow and shrink around the union.
    shrink_by(r, 1.5 * b);
    Tbase_shapeEx smooth;
    if (!unite_grown(pc, r, 2.5 * (b - p2) + 1.5 * b, smooth)) return false;
    shrink_by(smooth, 2.5 * (b - p2));
    for (int32_t i = 0; i < smooth.size(); ++i) {
        // A shrink may leave a shape without area: no trace for it.
        const geo_rect box = smooth.at(i).get_bounds();
        if (smooth.is_lent(i) || !(box.x2 >= box.x1 && box.y2 >= box.y1)) continue;
        out.push_back(take_shape_as_trace(smooth, i));
    }
    return true;
}

}  // namespace dova::boardcore
