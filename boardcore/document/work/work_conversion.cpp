// The selection conversion: the selected items of each active layer
// replaced by flashes of custom apertures, by traces of their polarity
// resolved contours or of their merged outline; and a layer rebuilt from
// its merged regions.
#include <memory>
#include <unordered_set>
#include <vector>

#include "document/bindings/polycalc_binding.h"
#include "document/history/action_recording.h"
#include "document/reading/host_progress.h"
#include "document/work/pcb_work.h"
#include "model/gbr_item_flash.h"
#include "model/item_shapes.h"
#include "model/layer_regions.h"
#include "model/shape_traces.h"
#include "output/calc_list_handle.h"
#include "output/calc_outline.h"
#include "output/calc_switches.h"

namespace dova::boardcore {

namespace {

constexpr int32_t mode_apertures = -50;
constexpr int32_t mode_contours = -30;
constexpr int32_t mode_outline = -20;
// Up to this many items one polycalc union merges the outline; more go
// through the region building of a temporary layer.
constexpr size_t outline_union_max_items = 200;

bool active(const gbr_layer& l) { return l.visible && l.editable; }

bool conversion_bound(const polycalc_table& pc) {
    return pc.create && pc.destroy && pc.set_tag && pc.rewind && pc.read && pc.insert_round && pc.insert_polygon &&
           pc.polarity && pc.side_polygons;
}

// The selected items of the layer in item order, each once: what the
// change records before they leave, so that undo puts each back in place.
item_list selected_in_item_order(const gbr_layer& l) {
    item_list out;
    for (const auto& sub : l.sublayers) {
        const std::unordered_set<const gbr_item*> chosen(sub->selected.begin(), sub->selected.end());
        for (const item_ptr& item : sub->items)
            if (chosen.contains(item.get())) out.push_back(item);
    }
    return out;
}

// The outline's polycalc lists: the items' shapes (duplicates dropped)
// loaded into a, and, when a clear shape took part, the dark area left
// once the clear area is cut away in b.
struct outline_lists {
    std::unique_ptr<calc_list_handle> a;
    std::unique_ptr<calc_list_handle> b;
    polycalc_api::list result() const { return b ? b->get() : a->get(); }
};

bool load_outline(const polycalc_table& pc, std::span<const item_ptr> items, outline_lists& lists) {
    Tbase_shapeEx shapes;
    items_to_shapes(items, shapes);
    shapes.remove_duplicates();
    lists.a = std::make_unique<calc_list_handle>(pc);
    if (!lists.a->get()) return false;
    int32_t capacity = 0;
    bool has_clear = false;
    calc_list_add_outline_normalized(shapes, lists.a->get(), capacity, has_clear);
    if (!has_clear) return true;
    lists.b = std::make_unique<calc_list_handle>(pc);
    if (!lists.b->get()) return false;
    const auto resolve = reinterpret_cast<polycalc_api::polarity_fn>(pc.polarity);
    return resolve(lists.a->get(), lists.b->get(), forward_progress_to_host, 0.0) == 1;
}

// Traces of the outline's entries: solid shapes and outer contours dark,
// holes and clear shapes clear, so the copper they cover is the outline's.
void outline_traces(Tbase_shapeEx& outline, item_list& out) {
    outline.remove_empty();
    take_shapes_as_traces(outline, out);
}

// The merged regions of the items, each to become one flash of a new
// custom aperture (aperture_flashes). False when polycalc failed.
bool to_aperture_regions(const polycalc_table& pc, std::span<const item_ptr> items, region_list& regions) {
    const calc_switch_guard primitives(calc_read_as_regions, false);
    outline_lists lists;
    if (!load_outline(pc, items, lists)) return false;
    Tbase_shapeEx merged;
    calc_list_read_outline(lists.result(), merged);
    renumber_ids(merged);
    return outline_split_regions(merged, regions);
}

// One flash of a new custom aperture per merged region, at the region's
// box centre. False when the table refused an aperture.
bool aperture_flashes(gbr_layer& l, region_list& regions, item_list& out) {
    if (!l.dcode_table) return false;
    for (const auto& region : regions) {
        if (region->contours.size() == 0) continue;
        geo_rect box;
        region->contours.get_bounds(box);
        const geo_point c{(box.x1 + box.x2) / 2.0, (box.y1 + box.y2) / 2.0};
        region->contours.move_by({-c.x, -c.y});
        gbr_dcode* d = l.dcode_table->apertures().add_custom(region->contours);
        if (!d) return false;
        auto flash = std::make_shared<gbr_item_flash>(polarity_dark, d, d->number(), c, 0.0);
        flash->update_bounds();
        out.push_back(std::move(flash));
    }
    return true;
}

bool to_contour_traces(const polycalc_table& pc, std::span<const item_ptr> items, item_list& out) {
    outline_lists lists;
    if (!load_outline(pc, items, lists)) return false;
    Tbase_shapeEx contours;
    calc_list_read_outline(lists.result(), contours);
    outline_traces(contours, out);
    return true;
}

// The merged outline through one union of the items' outline.
bool merged_by_union(const polycalc_table& pc, std::span<const item_ptr> items, Tbase_shapeEx& out) {
    outline_lists lists;
    if (!load_outline(pc, items, lists)) return false;
    calc_list_handle merged(pc);
    if (!merged.get()) return false;
    const auto unite = reinterpret_cast<polycalc_api::side_polygons_fn>(pc.side_polygons);
    if (unite(lists.result(), merged.get(), polycalc_api::progress_word(forward_progress_to_host)) != 1) return false;
    calc_list_read_outline(merged.get(), out);
    return true;
}

// The merged outline through the region building of a temporary layer.
bool merged_by_regions(gbr_layer& l, std::span<const item_ptr> items, Tbase_shapeEx& out) {
    const auto temporary = std::make_shared<gbr_layer>("", l.dcode_table, [] { return 0u; });
    temporary->add_sublayer(nullptr).add_items(items);
    Tbase_shapeEx regions;
    const bool ok = temporary->collect_region_outlines(regions);
    // The items belong to the caller: the sub-layer lets go of them.
    temporary->forget_sublayers();
    temporary->reset_outline_caches();
    if (!ok) return false;
    append_shape_copies(regions, out);
    return true;
}

bool to_outline_traces(const polycalc_table& pc, gbr_layer& l, std::span<const item_ptr> items, item_list& out) {
    const calc_switch_guard outlines(calc_read_as_regions, true);
    Tbase_shapeEx merged;
    const bool ok = items.size() <= outline_union_max_items ? merged_by_union(pc, items, merged)
                                                           : merged_by_regions(l, items, merged);
    if (!ok) return false;
    outline_traces(merged, out);
    return true;
}

}  // namespace

void pcb_work::convert_selection(int32_t mode) {
    if (layers.empty()) return;
    if (mode < 0 && mode != mode_apertures && mode != mode_contours && mode != mode_outline) return;
    if (mode >= layer_count()) return;
    // Refused before anything is taken when polycalc cannot do the work.
    if (bind_polycalc() != 0) return;
    const polycalc_table& pc = polycalc();
    if (!conversion_bound(pc)) return;

    if (mode >= 0) {
        gbr_layer& l = *layers[static_cast<size_t>(mode)];
        l.forget_regions();
        Tbase_shapeEx regions;
        if (!l.collect_region_outlines(regions) || host_asked_to_stop()) return;
        calc_list_handle list(pc);
        if (!list.get()) return;
        int32_t capacity = 0;
        bool has_clear = false;
        calc_list_add_outline_normalized(regions, list.get(), capacity, has_clear);
        regions.clear();
        // Items outside the history go: no step may bring them back.
        history.reset();
        l.clear();
        l.add_sublayer(nullptr);
        {
            const calc_switch_guard dark_only(calc_skip_clear_objects, true);
            if (!pc.size || pc.size(list.get()) > 0) l.add_items_from_calc_list(list.get(), false);
        }
        l.note_items_edited();
        // Layer 0 rebuilt also becomes traces of its own outline; another
        // layer's rebuild leaves layer 0 alone.
        if (mode == 0) {
            Tbase_shapeEx outline;
            l.get_outline(outline);
            item_list traces;
            for (int32_t k = 0; k < outline.size(); ++k) {
                const std::vector<int32_t>& ids = outline.tags();
                if (static_cast<size_t>(k) >= ids.size() || ids[static_cast<size_t>(k)] >= 1)
                    traces.push_back(take_shape_as_trace(outline, k));
            }
            l.clear();
            l.add_sublayer(nullptr).add_items(traces);
            l.note_items_edited();
        }
        return;
    }

    // First every layer's result, with nothing of the document touched: a
    // stop, which may come in any layer's polycalc work, then leaves the
    // board, its apertures and its history as they were.
    struct layer_result {
        layer_ptr layer;
        item_list chosen;
        item_list made;
        region_list regions;  // the apertures' regions
    };
    std::vector<layer_result> todo;
    for (const layer_ptr& l : layers) {
        if (!active(*l)) continue;
        item_list chosen = selected_in_item_order(*l);
        if (!chosen.empty()) todo.push_back({l, std::move(chosen), {}, {}});
    }
    std::vector<layer_result> results;
    for (size_t k = 0; k < todo.size(); ++k) {
        layer_result& r = todo[k];
        const layer_ptr& l = r.layer;
        const host_progress_part part(k, todo.size());
        bool ok = false;
        if (mode == mode_apertures) ok = to_aperture_regions(pc, r.chosen, r.regions);
        if (mode == mode_contours) ok = to_contour_traces(pc, r.chosen, r.made);
        if (mode == mode_outline) ok = to_outline_traces(pc, *l, r.chosen, r.made);
        if (host_asked_to_stop()) return;
        // A layer polycalc failed on keeps its items and its selection.
        if (ok) results.push_back(std::move(r));
    }

    action_recording recording(*this);
    edit_step& step = *history.begin_step();
    for (layer_result& r : results) {
        const layer_ptr& l = r.layer;
        if (mode == mode_apertures && !aperture_flashes(*l, r.regions, r.made)) continue;
        edit_change change = taken_out_from(l, r.chosen);
        item_list taken;
        if (mode == mode_apertures) {
            for (const auto& sub : l->sublayers) sub->extract_selected(draw_obj, taken);
        } else {
            l->remove_selected_items(draw_obj, taken);
        }
        step.changes.push_back(std::move(change));
        if (!r.made.empty()) {
            l->first_sublayer().add_items(r.made);
            step.changes.push_back(edit_change::added(l, std::move(r.made)));
        }
        l->note_items_edited();
    }
}

}  // namespace dova::boardcore
