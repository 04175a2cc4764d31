// Edits of the selection at the document level: deleting it as one undo
// step, copying it to another layer, aligning layers' selections, turning
// it into polygons or job-layer traces, and the edit codes of the host.
#include <cmath>
#include <limits>
#include <unordered_set>

#include "document/history/action_recording.h"
#include "document/work/pcb_work.h"
#include "model/item_shapes.h"
#include "model/shape_traces.h"

namespace dova::boardcore {

namespace {

// The edit codes.
enum edit_code : int32_t {
    code_clear = 0,
    code_move_to_layer = 1,
    code_select_flagged = 2,
    code_select_flashes = 3,
    code_delete = 101,
    code_move = 1001,
    code_copy = 1002,
    code_rotate = 1003,
    code_mirror = 1004,
    code_copy_to_layer = 1005,
    code_move_to_one_layer = 1006,
    code_outline_lines = 1008,
    code_grow_merge_shrink = 1009,
    code_join_traces = 1010,
    code_align_centres = 3001,
    code_select_small = 5001,
    code_separate_pads = 5106,
    code_separate_pads_cut = 5107,
    code_move_zero = 6001,
    code_to_mark_layer = 60001,
    code_to_outline_layer = 60002,
    code_to_text_layer = 60003,
    code_to_corner_layer = 60005,
    code_to_polygons = 70001,
};

// The job layers the selection can be turned into, by code.
struct job_layer {
    int32_t code;
    uint32_t kind;
    const char* name;
};
constexpr job_layer job_layers[] = {
    {code_to_mark_layer, 71, "Mark"},
    {code_to_outline_layer, layer_kind_outline, "OutLines"},
    {code_to_text_layer, layer_kind_text, "Text"},
    {code_to_corner_layer, 74, "CornerLines"},
};

// A colour the host passes as a double: truncated toward zero to 64 bits,
// whose low 32 bits are the 0x00BBGGRR value; 0 for a value no 64-bit
// integer holds.
uint32_t colour_of(double v) {
    constexpr double limit = 9223372036854775808.0;  // 2^63
    if (!(v > -limit && v < limit)) return 0;
    return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(v)));
}

bool active(const gbr_layer& l) { return l.visible && l.editable; }

// Every sub-layer of the visible editable layers; the others are left alone.
template <class Op>
void on_active_sublayers(const std::vector<layer_ptr>& layers, Op op) {
    for (const layer_ptr& l : layers) {
        if (!active(*l)) continue;
        for (const auto& sub : l->sublayers) op(*sub);
    }
}

gbr_layer* first_of_kind(const pcb_work& w, uint32_t kind) {
    for (const layer_ptr& l : w.layers)
        if (l->kind == kind) return l.get();
    return nullptr;
}

// An index the host passes as a double: rounded by adding 0.5 and
// truncating; -1 for a value that names no int32.
int32_t index_of(double v) {
    const double r = v + 0.5;
    if (!(r > std::numeric_limits<int32_t>::min() - 1.0 && r < std::numeric_limits<int32_t>::max() + 1.0)) return -1;
    return static_cast<int32_t>(r);
}

void draw_in_layer_colours(gbr_layer::draw_handle o, const gbr_layer& l, const item_list& items) {
    if (!o) return;
    for (const item_ptr& item : items) item->draw(o, l.colour, l.colour2);
}

}  // namespace

void pcb_work::record_selection_deleted(edit_step* step) {
    for (const layer_ptr& l : layers) {
        // The places are taken before the items leave, so that undo puts
        // each back where it stood.
        std::unordered_set<const gbr_item*> chosen;
        for (const auto& sub : l->sublayers) chosen.insert(sub->selected.begin(), sub->selected.end());
        if (chosen.empty()) continue;
        item_list leaving;
        for (const auto& sub : l->sublayers)
            for (const item_ptr& item : sub->items)
                if (chosen.contains(item.get())) leaving.push_back(item);
        edit_change change = taken_out_from(l, std::move(leaving));
        item_list taken;
        l->remove_selected_items(draw_obj, taken);
        if (taken.empty()) continue;
        if (change.items.size() != taken.size()) change = edit_change::taken_out(l, std::move(taken));
        l->note_items_edited();
        if (!step) step = history.begin_step();
        step->changes.push_back(std::move(change));
    }
}

void pcb_work::delete_selection() { record_selection_deleted(nullptr); }

void pcb_work::copy_flashes_to_layer(int32_t from, int32_t to) {
    gbr_layer* source = layer(from);
    gbr_layer* target = layer(to);
    if (!source || !target) return;
    std::vector<gbr_item*> flashes;
    source->collect_selected_flashes(flashes);
    source->deselect_and_redraw(draw_obj);
    item_list copies;
    target->add_item_copies(flashes, copies);
    draw_in_layer_colours(draw_obj, *target, copies);
}

void pcb_work::copy_selection_to_layer(int32_t from, int32_t to, bool copies) {
    gbr_layer* source = layer(from);
    gbr_layer* target = layer(to);
    if (!source || !target) return;
    std::vector<geo_point> offsets;
    if (copies) source->find_selection_copies(offsets);
    std::vector<gbr_item*> selected;
    source->collect_selected_items(selected);
    if (selected.size() == 1 && selected.front()->kind() == item_kind_flash) {
        item_list copy;
        target->add_item_copies(selected, copy);
        draw_in_layer_colours(draw_obj, *target, copy);
    } else if (!selected.empty()) {
        Tbase_shapeEx outline;
        items_to_shapes(std::span<gbr_item* const>(selected), outline);
        outline.remove_empty();
        if (outline.size() > 0) target->add_pad_from_outline(std::move(outline), draw_obj, offsets);
    }
    source->clear_selection();
}

void pcb_work::align_selection_centres() {
    bool have_reference = false;
    geo_point reference{};
    for (const layer_ptr& l : layers) {
        if (!active(*l)) continue;
        const geo_rect b = l->get_selection_bounds();
        // A selection without width (a vertical line) gives no centre to
        // align on; its height is not asked.
        if (!(b.x2 > b.x1)) continue;
        const geo_point centre{(b.x1 + b.x2) / 2.0, (b.y1 + b.y2) / 2.0};
        if (!have_reference) {
            reference = centre;
            have_reference = true;
            continue;
        }
        const geo_point offset{reference.x - centre.x, reference.y - centre.y};
        std::vector<gbr_item*> items;
        l->collect_items(items);
        for (gbr_item* item : items) item->move(offset);
        l->note_items_edited();
    }
    clear_selection();
}

void pcb_work::select_flagged_items() {
    on_active_sublayers(layers, [](gbr_sublayer& sub) { sub.select_marked_items(); });
}

void pcb_work::select_all_flashes() {
    on_active_sublayers(layers, [](gbr_sublayer& sub) { sub.select_flashes(); });
}

void pcb_work::select_small_items(double limit) {
    on_active_sublayers(layers, [limit](gbr_sublayer& sub) { sub.select_small_items(limit); });
}

void pcb_work::selected_to_polygons() {
    action_recording recording(*this);
    edit_step& step = *history.begin_step();
    for (const layer_ptr& l : layers) {
        const size_t before = step.changes.size();
        l->convert_selected_to_polygons(draw_obj, step);
        if (step.changes.size() != before) l->note_items_edited();
    }
}

void pcb_work::move_selected_to_kind_layer(uint32_t kind, const char* name, uint32_t colour) {
    // When the job layer cannot be made, nothing is taken.
    if (!first_of_kind(*this, kind) && layer_count() >= max_layers) return;
    item_list taken;
    for (const layer_ptr& l : layers) {
        if (l->kind == kind) continue;
        const size_t before = taken.size();
        for (const auto& sub : l->sublayers) sub->extract_selected(nullptr, taken);
        if (taken.size() != before) l->note_items_edited();
    }
    if (taken.empty()) return;
    gbr_layer* target = nullptr;
    if (kind == layer_kind_text) {
        target = text_layer();
    } else {
        target = first_of_kind(*this, kind);
        if (!target) {
            add_layer(name, static_cast<int32_t>(kind));
            target = first_of_kind(*this, kind);
        }
    }
    // The taken items are deleted outside the history: a step that still
    // held them would bring them back beside their traces.
    history.reset();
    if (!target) return;
    target->colour = target->colour2 = colour;
    Tbase_shapeEx outline;
    items_to_shapes(std::span<const item_ptr>(taken), outline);
    taken.clear();
    item_list traces;
    take_shapes_as_traces(outline, traces);
    target->first_sublayer().add_items(traces);
    target->note_items_edited();
}

bool pcb_work::edit_selection(int32_t code, const double* values, double value) {
    // Only the point operations read two values: a layer operation may be
    // handed its one index alone.
    const auto point = [values] { return geo_point{values[0], values[1]}; };
    switch (code) {
    case code_move:
        return values && move_selected(point());
    case code_copy:
        return values && copy_selected(point());
    case code_rotate:
        return values && rotate_selected(point(), value);
    case code_mirror:
        // x flips unless the value is 0 or more: a NaN flips x as well.
        return values && mirror_selected(point(), value >= 0 ? 0 : 1);
    case code_move_zero:
        return move_selected({0.0, 0.0});
    case code_align_centres:
        align_selection_centres();
        return true;
    case code_select_small:
        select_small_items(value);
        return true;
    case code_to_polygons:
        selected_to_polygons();
        return true;
    case code_to_mark_layer:
    case code_to_outline_layer:
    case code_to_text_layer:
    case code_to_corner_layer:
        for (const job_layer& j : job_layers)
            if (j.code == code && values) move_selected_to_kind_layer(j.kind, j.name, colour_of(values[0]));
        return true;
    case code_copy_to_layer:
        if (values) copy_selection_into_layer(index_of(values[0]));
        return true;
    case code_move_to_one_layer:
        if (values) move_selection_into_layer(index_of(values[0]));
        return true;
    case code_clear:
        clear_selection();
        return true;
    case code_move_to_layer: {
        if (!values) return true;
        const int32_t from = index_of(values[0]), to = index_of(values[1]);
        if (!layer(from) || !layer(to)) return true;
        const layer_ptr& source = layers[static_cast<size_t>(from)];
        const layer_ptr& target = layers[static_cast<size_t>(to)];
        // Recorded as taken out of the one and added to the other: an
        // earlier step that added these items to the source must not, on
        // redo, put them back there while the target holds them.
        item_list moving;
        for (const auto& sub : source->sublayers) {
            for (const item_ptr& item : sub->items) item->mark = 0;
            for (gbr_item* item : sub->selected) item->mark = 1;
            for (const item_ptr& item : sub->items)
                if (item->mark == 1) moving.push_back(item);
        }
        if (moving.empty()) return true;
        source->move_selected_to_layer(draw_obj, *target);
        edit_step* step = history.begin_step();
        step->changes.push_back(edit_change::taken_out(source, moving));
        step->changes.push_back(edit_change::added(target, std::move(moving)));
        return true;
    }
    case code_delete:
        delete_selection();
        return true;
    case code_outline_lines:
    case code_grow_merge_shrink: {
        // The step is made only when some layer recorded a change: a code
        // that found nothing to convert leaves no empty step to undo.
        edit_step changes;
        for (const layer_ptr& l : layers) {
            if (code == code_outline_lines)
                l->convert_selected_to_outline_lines(draw_obj, changes);
            else
                l->grow_merge_shrink_selected(changes, value);
        }
        if (!changes.changes.empty()) *history.begin_step() = std::move(changes);
        return true;
    }
    case code_select_flagged:
        select_flagged_items();
        return true;
    case code_select_flashes:
        select_all_flashes();
        return true;
    case code_join_traces:
        join_connected_lines(value);
        return true;
    case code_separate_pads:
    case code_separate_pads_cut:
        separate_pads(code, value);
        return true;
    default:
        return true;
    }
}

}  // namespace dova::boardcore
