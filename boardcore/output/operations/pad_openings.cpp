// Openings in large pads: each selected pad of the first layer with a
// selection becomes the openings of a pattern clipped to it, kept clear of
// the objects of a keep-out layer, as one undo step.
#include <cmath>
#include <optional>
#include <vector>

#include "common/pad_opening_params.h"
#include "document/bindings/polycalc_binding.h"
#include "document/history/action_recording.h"
#include "document/reading/host_progress.h"
#include "document/work/pcb_work.h"
#include "document/work/settings.h"
#include "model/shape_traces.h"
#include "output/calc_list_handle.h"
#include "output/calc_outline.h"
#include "output/operations/opening_pattern.h"

namespace dova::boardcore {

namespace {

// The most openings one pad may ask for: a finer pattern is a typing slip
// (a 1e-7 in opening in a one-inch pad asks for 1e13 of them).
constexpr double max_openings_per_pad = 1e6;
// A keep-out clearance of this magnitude or less [in] is none.
constexpr double least_keepout_gap = 1e-8;
// Polycalc lists of the openings and pads carry this data tag (dark).
constexpr int32_t opening_tag = 1;
constexpr int32_t keepout_tag = -1;

bool opening_entries_bound(const polycalc_table& pc) {
    return pc.create && pc.destroy && pc.set_tag && pc.insert_round && pc.insert_polygon && pc.insert_rect &&
           pc.insert_line && pc.insert_arc_polygon && pc.rewind && pc.read && pc.overlap && pc.polarity;
}

bool has_pattern(int32_t kind) { return kind >= opening_round && kind <= opening_hexagon; }

// The values the request is refused for: any length not finite, and with a
// pattern an opening size not above 0.
bool request_usable(const pad_opening_params& p) {
    if (!std::isfinite(p.opening_size) || !std::isfinite(p.opening_gap) || !std::isfinite(p.keepout_gap) ||
        !std::isfinite(p.subtract_distance) || std::isnan(p.min_keepout_size))
        return false;
    return !has_pattern(p.opening_kind) || p.opening_size > 0.0;
}

// The selected items of the layer, each once, in list order.
item_list selected_items(gbr_layer& l) {
    std::vector<gbr_item*> chosen;
    l.collect_selected_items(chosen);  // marks 1 on the selected items
    item_list out;
    out.reserve(chosen.size());
    for (const auto& sub : l.sublayers)
        for (const item_ptr& item : sub->items)
            if (item->mark == 1) out.push_back(item);
    return out;
}

// The keep-out objects: the dark shapes of the keep-out layer (the source
// layer's unselected items when it is the source) larger than the least
// size in width or height, grown or shrunk by the clearance, all clear.
void collect_keepout(pcb_work& w, int32_t index, int32_t source, const pad_opening_params& p, Tbase_shapeEx& out) {
    gbr_layer& l = *w.layers[static_cast<size_t>(index)];
    Tbase_shapeEx outline;
    if (index == source)
        l.get_unselected_outline(outline);
    else
        l.get_outline(outline);
    Tbase_shapeEx kept;
    for (int32_t i = 0; i < outline.size(); ++i) {
        if (outline.tags().size() > static_cast<size_t>(i) && outline.tags()[static_cast<size_t>(i)] < 0) continue;
        shape_value& s = outline.at(i);
        if (!s.has_payload()) continue;
        const geo_rect b = s.get_bounds();
        if (!(b.x2 - b.x1 > p.min_keepout_size || b.y2 - b.y1 > p.min_keepout_size)) continue;
        kept.add_shape(std::move(s));
    }
    if (p.keepout_gap > least_keepout_gap) {
        for (int32_t i = 0; i < kept.size(); ++i) {
            if (const host_progress_fn report = progress_callback.load()) report(0);
            kept.at(i).grow(2.0 * p.keepout_gap);
        }
    } else if (p.keepout_gap < -least_keepout_gap) {
        kept.shrink_all(-2.0 * p.keepout_gap);
    }
    out.set_current_tag(keepout_tag);
    for (int32_t i = 0; i < kept.size(); ++i) out.add_shape(std::move(kept.at(i)));
}

}  // namespace

int32_t pcb_work::make_pad_openings(pad_opening_params& p) {
    p.source_layer = 0;
    int32_t source = -1;
    Tbase_shapeEx pads;
    for (size_t i = 0; i < layers.size() && source < 0; ++i) {
        layers[i]->get_selected_outline(pads);
        pads.remove_empty();
        if (pads.size() > 0) source = static_cast<int32_t>(i);
    }
    if (source < 0) return 0;
    p.source_layer = source;
    if (!request_usable(p)) return 0;

    // Kinds above the last pattern place nothing: the plain subtraction.
    const bool pattern = has_pattern(p.opening_kind);
    const opening_pattern shape{p.opening_kind, p.opening_size, p.opening_size + p.opening_gap, p.auto_angle != 0};
    std::vector<std::optional<opening_frame>> frames(static_cast<size_t>(pads.size()));
    if (pattern) {
        // Every pad is measured before anything changes, so that one pad
        // asking for too many openings leaves the board as it was.
        for (int32_t i = 0; i < pads.size(); ++i) {
            const opening_frame f = pad_frame(pads.at(i), shape.own_angle);
            if (!shape.fits(f)) continue;
            if (!(shape.count(f) <= max_openings_per_pad)) return 0;
            frames[static_cast<size_t>(i)] = f;
        }
    }

    bind_polycalc();
    const polycalc_table& pc = polycalc();
    if (!opening_entries_bound(pc)) return 0;
    calc_list_handle openings(pc);
    calc_list_handle result(pc);
    if (!openings.get() || !result.get()) return 0;
    const auto overlap = reinterpret_cast<polycalc_api::overlap_fn>(pc.overlap);
    const auto resolve = reinterpret_cast<polycalc_api::polarity_fn>(pc.polarity);
    {
        const calc_switch_guard flat(calc_flatten_arcs, true);
        const int32_t keepout = p.keepout_layer == layer_count() ? source : p.keepout_layer;
        const bool keep_out = keepout >= 0 && keepout < layer_count();
        // Without a keep-out each pad's openings are read back at once:
        // polycalc holds a flattened copy of every arc it keeps, and on a
        // board of many pads the copies of all of them would crowd the heap
        // every later pad's cut works in.
        Tbase_shapeEx shapes;
        pc.set_tag(openings.get(), opening_tag);
        for (int32_t i = 0; i < pads.size(); ++i) {
            if (!pattern) {
                add_shape_to_calc(openings.get(), pads.at(i));
                continue;
            }
            const std::optional<opening_frame>& f = frames[static_cast<size_t>(i)];
            if (!f) continue;  // too small for one opening: the pad goes
            calc_list_handle pad(pc);
            calc_list_handle placed(pc);
            if (!pad.get() || !placed.get()) return 0;
            // Pad and openings at their true size: the openings are cut to
            // the pad's own edge and keep the size asked for, not the
            // margin polycalc adds so that abutting shapes touch.
            pc.set_tag(pad.get(), opening_tag);
            add_shape_to_calc_true_size(pad.get(), pads.at(i));
            Tbase_shapeEx holes;
            shape.place(*f, holes);
            pc.set_tag(placed.get(), opening_tag);
            for (int32_t k = 0; k < holes.size(); ++k) add_shape_to_calc_true_size(placed.get(), holes.at(k));
            if (keep_out) {
                if (overlap(pad.get(), placed.get(), openings.get(), ignore_progress) != 1) return 0;
                continue;
            }
            calc_list_handle cut(pc);
            if (!cut.get() || overlap(pad.get(), placed.get(), cut.get(), ignore_progress) != 1) return 0;
            calc_list_read_outline(cut.get(), shapes);
        }

        // What the list still holds: the pads without a pattern, or every
        // pad's openings when a keep-out is subtracted from them.
        polycalc_api::list made = openings.get();
        if (keep_out) {
            Tbase_shapeEx objects;
            collect_keepout(*this, keepout, source, p, objects);
            int32_t capacity = 0;
            bool has_clear = false;
            calc_list_add_outline(objects, openings.get(), capacity, has_clear);
            if (resolve(openings.get(), result.get(), ignore_progress, p.subtract_distance) != 1) return 0;
            made = result.get();
        }
        calc_list_read_outline(made, shapes);
        item_list traces;
        take_shapes_as_traces(shapes, traces);
        for (const item_ptr& t : traces) t->polarity = polarity_dark;

        const layer_ptr& l = layers[static_cast<size_t>(source)];
        item_list leaving = selected_items(*l);
        edit_change taken = taken_out_from(l, leaving);
        item_list extracted;
        for (const auto& sub : l->sublayers) sub->extract_selected(draw_obj, extracted);
        l->first_sublayer().add_items(traces);
        l->note_items_edited();
        edit_step* step = history.begin_step();
        step->changes.push_back(std::move(taken));
        step->changes.push_back(added_at(l, std::move(traces)));
    }
    return 0;
}

}  // namespace dova::boardcore
