// Outlines into a layer and reshaped outlines in place of its selection:
// pasted outlines, a stored outline placed anew, arcs fitted, grown or
// shrunk and rounded selections, and the outline caches dropped after an
// aperture change. Every new item is a trace without aperture (the shape
// trace rule of model/shape_traces.h).
#include <cmath>

#include "geometry/contour.h"
#include "model/gbr_item_trace.h"
#include "model/gbr_layer.h"
#include "model/host_exchange_p.h"
#include "model/shape_traces.h"
#include "model/sublayer_input_p.h"
#include "output/contour_offset.h"

namespace dova::boardcore {

namespace {

// The sub-layer that pasted and placed outlines go to.
gbr_sublayer& paste_target(gbr_layer& layer) {
    // back() needs at least one sub-layer; a layer that has some takes the items into its last
    // one.
    if (layer.sublayers.empty()) layer.add_sublayer("sub");
    return *layer.sublayers.back();
}

// The returned list keeps the items alive for the caller's edit step. The layer has no selection
// afterwards, so bounds or outlines of the selection must be read before this runs.
item_list take_selection(gbr_layer& layer) {
    item_list taken;
    for (const auto& sub : layer.sublayers) sub->extract_selected(nullptr, taken);
    return taken;
}

void append_contour_traces(const std::vector<point_contour>& polygons, const std::vector<arc_contour>& paths,
                           item_list& out) {
    for (const point_contour& p : polygons) {
        // Contours with too few points yield no trace, so out may grow by less than the number of
        // contours passed in.
        if (p.size() < contour::min_polygon_points) continue;
        auto trace = std::make_shared<gbr_item_trace>(polarity_dark, nullptr, 0);
        trace->shape.set_polygon(p.data(), static_cast<int32_t>(p.size()));
        trace->update_bounds();
        out.push_back(std::move(trace));
    }
    for (const arc_contour& a : paths) {
        if (a.empty()) continue;
        auto trace = std::make_shared<gbr_item_trace>(polarity_dark, nullptr, 0);
        trace->shape.set_arc_polygon(a.data(), static_cast<int32_t>(a.size()));
        trace->update_bounds();
        out.push_back(std::move(trace));
    }
}

}  // namespace

void gbr_layer::add_outline_items(const Tbase_shapeEx& outline, geo_point offset) {
    if (!all_finite({offset.x, offset.y})) return;
    item_list made;
    shapes_to_traces(outline, made);
    for (const item_ptr& item : made) {
        item->move(offset);
        item->update_bounds();
    }
    paste_target(*this).add_items(made);
}

// Returns 1 once the outline is placed, even if nothing was selected. A target or angle that is
// not finite gives 0 before the layer changes.
int32_t gbr_layer::replace_selected_with_outline(const Tbase_shapeEx& outline, edit_step& step, geo_point target,
                                                 double angle) {
    if (!all_finite({target.x, target.y, angle})) return 0;
    const item_list taken = take_selection(*this);
    if (!taken.empty()) record_layer_change(step, *this, edit_op_taken_out, taken);
    std::vector<geo_point> corners;
    geo_point centre;
    double w = 0.0;
    double h = 0.0;
    double rect_angle = 0.0;
    outline.get_min_area_rect(corners, centre, w, h, rect_angle);
    item_list made;
    shapes_to_traces(outline, made);
    for (const item_ptr& item : made) {
        // The centre of the smallest enclosing rectangle goes to the origin first, so the turn
        // leaves it there and the second move lands it on target. With centre (10, 5), target
        // (100, 50) and angle 0, a point at (12, 5) goes to (2, 0) and ends at (102, 50).
        item->move({-centre.x, -centre.y});
        item->rotate(angle);
        item->move(target);
        item->update_bounds();
    }
    paste_target(*this).add_items(made);
    record_layer_change(step, *this, edit_op_added, made);
    return 1;
}

int32_t gbr_layer::fit_arcs_in_selected(item_list& removed, item_list& added) {
    const item_list chosen = selected_item_list();
    item_list next;
    bool fitted_any = false;
    for (const item_ptr& item : chosen) {
        if (item->kind() == item_kind_trace) {
            shape_value fitted;
            if (static_cast<const gbr_item_trace&>(*item).shape.fit_arcs_to(fitted)) {
                auto trace = std::make_shared<gbr_item_trace>(polarity_dark, nullptr, 0);
                trace->shape = std::move(fitted);
                trace->update_bounds();
                next.push_back(std::move(trace));
                fitted_any = true;
                continue;
            }
        }
        // An item that takes no arcs goes back in as the same object, so it ends up in both
        // removed and added.
        next.push_back(item);
    }
    // Up to here the layer is untouched, as the fitted shapes were built apart. Past this point
    // the whole selection, fitted or not, is gathered in the first sub-layer.
    if (!fitted_any) return 0;
    remove_selected_items(nullptr, removed);
    first_sublayer().add_items(next);
    added.insert(added.end(), next.begin(), next.end());
    return 1;
}

void gbr_layer::offset_selected_outline(edit_step& step, double distance) {
    if (!std::isfinite(distance)) return;
    Tbase_shapeEx outline;
    get_selected_outline(outline);
    const item_list taken = take_selection(*this);
    if (taken.empty()) return;
    // The sign only picks the direction: -0.2 shrinks by 0.2, and 0 takes the growing branch.
    if (distance >= 0.0)
        outline.grow_all(distance);
    else
        outline.shrink_all(-distance);
    item_list made;
    take_shapes_as_traces(outline, made);
    // Something was taken out, so at least one sub-layer exists and back() is valid.
    sublayers.back()->add_items(made);
    record_layer_change(step, *this, edit_op_taken_out, taken);
    record_layer_change(step, *this, edit_op_added, made);
}

int32_t gbr_layer::round_selected_corners(edit_step& step, double radius) {
    if (!std::isfinite(radius)) return 0;
    Tbase_shapeEx outline;
    get_selected_outline(outline);
    const item_list taken = take_selection(*this);
    if (taken.empty()) return 0;
    std::vector<point_contour> polygons;
    std::vector<arc_contour> paths;
    Tbase_shapeEx rest;
    outline.collect_contours(polygons, paths, rest);
    std::vector<point_contour> vanished_polygons;
    std::vector<arc_contour> vanished_paths;
    contours_round_corners(polygons, paths, std::abs(radius), vanished_polygons, vanished_paths);

    item_list made;
    take_shapes_as_traces(rest, made);
    // The shapes of rest are already in made and must not count. With 2 of them and 3 contours
    // handed back as vanished, made holds 5 and the result is 3; the rounded contours are added
    // after the count.
    const size_t before = made.size();
    append_contour_traces(vanished_polygons, vanished_paths, made);
    const auto unchanged = static_cast<int32_t>(made.size() - before);
    append_contour_traces(polygons, paths, made);
    sublayers.back()->add_items(made);
    record_layer_change(step, *this, edit_op_taken_out, taken);
    record_layer_change(step, *this, edit_op_added, made);
    return unchanged;
}

// Item bounds are worked out again at once, while the sub-layer boxes and the outlines are only
// emptied. merged_outline and regions are dropped together, as in build_merged_outline, so no
// regions of an older outline stay behind.
void gbr_layer::invalidate_shape_caches() {
    for (const auto& sub : sublayers) {
        for (const item_ptr& item : sub->items) item->update_bounds();
        sub->bounds = geo_rect_empty;
    }
    aux_outline.clear();
    merged_outline.clear();
    regions.clear();
}

}  // namespace dova::boardcore
