// Edits of the selection at the document level: deleting it as one undo
// step, copying it to another layer, and the edit codes of the host.
#include <cmath>
#include <limits>

#include "document/work/pcb_work.h"
#include "model/item_shapes.h"

namespace dova::boardcore {

namespace {

// The edit codes. Those marked "later" belong to operations of the
// selection engine and the outputs that are not part of this library yet:
// they are listed so that the table is complete, and do nothing for now.
enum edit_code : int32_t {
    code_clear = 0,
    code_move_to_layer = 1,
    code_select_flagged = 2,  // later
    code_select_flashes = 3,  // later
    code_delete = 101,
    code_move = 1001,        // later
    code_copy = 1002,        // later
    code_rotate = 1003,      // later
    code_mirror = 1004,      // later
    code_copy_to_layer = 1005,  // later
    code_move_to_one_layer = 1006,  // later
    code_outline_lines = 1008,
    code_grow_merge_shrink = 1009,
    code_join_traces = 1010,     // later
    code_align_centres = 3001,   // later
    code_select_small = 5001,    // later
    code_separate_pads = 5106,   // later
    code_separate_pads_cut = 5107,  // later
    code_move_zero = 6001,       // later
    code_to_mark_layer = 60001,  // later
    code_to_outline_layer = 60002,  // later
    code_to_text_layer = 60003,     // later
    code_to_corner_layer = 60005,   // later
    code_to_polygons = 70001,       // later
};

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
        item_list taken;
        l->remove_selected_items(draw_obj, taken);
        if (taken.empty()) continue;
        if (!step) step = history.begin_step();
        step->changes.push_back(edit_change::taken_out(l, std::move(taken)));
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

void pcb_work::edit_selection(int32_t code, const double* values, double value) {
    switch (code) {
    case code_clear:
        clear_selection();
        return;
    case code_move_to_layer: {
        if (!values) return;
        const int32_t from = index_of(values[0]), to = index_of(values[1]);
        if (!layer(from) || !layer(to)) return;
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
        if (moving.empty()) return;
        source->move_selected_to_layer(draw_obj, *target);
        edit_step* step = history.begin_step();
        step->changes.push_back(edit_change::taken_out(source, moving));
        step->changes.push_back(edit_change::added(target, std::move(moving)));
        return;
    }
    case code_delete:
        delete_selection();
        return;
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
        return;
    }
    case code_select_flagged:
    case code_select_flashes:
    case code_move:
    case code_copy:
    case code_rotate:
    case code_mirror:
    case code_copy_to_layer:
    case code_move_to_one_layer:
    case code_join_traces:
    case code_align_centres:
    case code_select_small:
    case code_separate_pads:
    case code_separate_pads_cut:
    case code_move_zero:
    case code_to_mark_layer:
    case code_to_outline_layer:
    case code_to_text_layer:
    case code_to_corner_layer:
    case code_to_polygons:
        return;
    default:
        return;
    }
}

}  // namespace dova::boardcore
