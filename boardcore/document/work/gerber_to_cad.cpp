// The Gerber-to-CAD steps: pads gathered from the copper and solder-mask
// layers onto the pads layers, pad outlines made flashes, packages and
// parts from pads, nets, and the match tolerances. Every step runs only in
// the main program's mode and ends with the selection cleared.
#include <cstring>
#include <vector>

#include "document/parts/part_pins.h"
#include "document/reading/host_progress.h"
#include "document/work/pcb_work.h"
#include "document/work/settings.h"
#include "geometry/pad_recognition.h"
#include "model/trace_signature.h"

namespace dova::boardcore {

namespace {

enum gerber_to_cad_op : int32_t {
    op_copy_flashes = 1,
    op_copy_selection_copies = 2,
    op_copy_selection = 3,
    op_pad_outlines_to_flashes = 6,
    op_delete_pads_selection = 7,
    op_parts_from_pads_layer = 8,
    op_parts_from_pads_sides = 9,
    op_parts_to_pads_by_package = 10,
    op_parts_to_pads_selected = 11,
    // Nets from the copper: the history is reset first, and the argument
    // record's first eight bytes carry the host's progress callback (null:
    // none), which stays set for later steps.
    op_extract_nets = 13,
    op_recognize_pads = 20,
    op_pads_from_mask = 21,
    op_gather_flashes_top = 51,
    op_gather_flashes_bottom = 52,
    op_gather_selection_top = 53,
    op_gather_selection_bottom = 54,
    op_part_from_selection = 5001,
    op_parts_to_pads = 5002,
    op_parts_remade = 5003,
    op_one_part_from_selection = 5004,
    op_match_tolerances = 5005,
    // The argument: part indices ended by a negative value.
    op_parts_to_pads_listed = 5009,
    op_parts_remade_from_pads = 110008,
    op_keep = 10001,
};

// Layer kinds of the steps.
constexpr uint32_t kind_top_pads = 3, kind_bottom_pads = 4;
constexpr uint32_t kind_top_mask = 12, kind_bottom_mask = 22;
// A match tolerance is taken only strictly between these [in].
constexpr double least_tolerance = 1e-10, most_tolerance = 1.0;

host_progress_fn callback_of(const void* record) {
    host_progress_fn fn = nullptr;
    if (record) std::memcpy(&fn, record, sizeof fn);
    return fn;
}

std::vector<int32_t> of_kinds(const pcb_work& w, std::initializer_list<uint32_t> kinds) {
    std::vector<int32_t> out;
    for (const uint32_t k : kinds) w.find_layers_of_kind(k, out);
    return out;
}

int32_t first_of(const pcb_work& w, uint32_t kind) {
    const std::vector<int32_t> found = of_kinds(w, {kind});
    return found.empty() ? -1 : found.front();
}

void silence_host() {
    progress_callback = no_host_progress;
    host_status_callback = no_host_status;
}

// Each source layer's selected flashes, or its selection, into the target;
// nothing without a target layer.
void gather(pcb_work& w, const std::vector<int32_t>& sources, int32_t target, int32_t op) {
    if (target < 0) return;
    for (const int32_t source : sources) {
        if (op == op_copy_flashes || op == op_gather_flashes_top || op == op_gather_flashes_bottom)
            w.copy_flashes_to_layer(source, target);
        else
            w.copy_selection_to_layer(source, target, op != op_copy_selection);
    }
}

void pads_to_flashes(pcb_work& w) {
    for (const int32_t i : of_kinds(w, {kind_top_pads, kind_bottom_pads}))
        if (gbr_layer* l = w.layer(i)) l->convert_pad_outlines_to_flashes(w.draw_obj);
}

void pads_from_mask(pcb_work& w, uint32_t pads, uint32_t copper, uint32_t mask) {
    const int32_t target = first_of(w, pads);
    if (target < 0) return;
    const std::vector<int32_t> a = of_kinds(w, {copper}), b = of_kinds(w, {mask});
    w.xor_layer_sets(a, b, target, forward_progress_to_host);
}

}  // namespace

int32_t pcb_work::gerber_to_cad_step(int32_t op, void* argument) {
    if (app_mode.load() != app_mode_main) return -1;
    const int32_t top = first_of(*this, kind_top_pads);
    const int32_t bottom = first_of(*this, kind_bottom_pads);
    bool reset_after = true;
    switch (op) {
    case op_copy_flashes:
    case op_copy_selection_copies:
    case op_copy_selection:
        gather(*this, of_kinds(*this, {kind_top_mask, layer_kind_top_copper}), top, op);
        gather(*this, of_kinds(*this, {kind_bottom_mask, layer_kind_bottom_copper}), bottom, op);
        reset_after = op == op_copy_flashes;
        break;
    case op_gather_flashes_top:
    case op_gather_flashes_bottom:
    case op_gather_selection_top:
    case op_gather_selection_bottom: {
        const bool to_top = op == op_gather_flashes_top || op == op_gather_selection_top;
        gather(*this, of_kinds(*this, {kind_top_mask, layer_kind_top_copper, kind_bottom_mask, layer_kind_bottom_copper}),
               to_top ? top : bottom, op);
        reset_after = op == op_gather_flashes_top || op == op_gather_flashes_bottom;
        break;
    }
    case op_pad_outlines_to_flashes:
        silence_host();
        pads_to_flashes(*this);
        break;
    case op_delete_pads_selection:
        // The first pass deletes every layer's selection as one undo step;
        // the others find nothing left, and no pads layer deletes nothing.
        for (size_t i = 0; i < of_kinds(*this, {kind_top_pads, kind_bottom_pads}).size(); ++i)
            record_selection_deleted(nullptr);
        reset_after = false;
        break;
    case op_parts_from_pads_layer:
        make_parts_from_pads(0, 0, true);
        break;
    case op_parts_from_pads_sides:
        if (top >= 0) make_parts_from_pads(top, 0, false);
        if (bottom >= 0) make_parts_from_pads(bottom, 1, false);
        break;
    case op_parts_to_pads_by_package:
    case op_parts_to_pads_selected:
        if (top >= 0) parts_to_pads_on_side(top, 0, op == op_parts_to_pads_by_package);
        if (bottom >= 0) parts_to_pads_on_side(bottom, 1, op == op_parts_to_pads_by_package);
        clear_selection();
        break;
    case op_part_from_selection:
    case op_one_part_from_selection:
        make_part_from_selection(0, op == op_part_from_selection);
        break;
    case op_parts_to_pads:
    case op_parts_remade:
        parts_to_pads_on_layer(0);
        if (op == op_parts_remade) make_part_from_selection(0, true);
        break;
    case op_parts_to_pads_listed:
        parts_to_pads_listed(static_cast<const int32_t*>(argument));
        break;
    case op_parts_remade_from_pads:
        if (top >= 0) parts_to_pads_marked(top, 0);
        if (bottom >= 0) parts_to_pads_marked(bottom, 1);
        history.reset();
        if (top >= 0) make_parts_from_pads(top, 0, true);
        if (bottom >= 0) make_parts_from_pads(bottom, 1, true);
        break;
    case op_extract_nets: {
        history.reset();
        const host_progress_scope progress(callback_of(argument));
        extract_nets();
        reset_after = false;
        break;
    }
    case op_recognize_pads:
        history.reset();
        recognize_pads_on_layer(0);
        reset_after = false;
        break;
    case op_pads_from_mask: {
        history.reset();
        {
            const host_progress_scope progress(callback_of(argument));
            pads_from_mask(*this, kind_top_pads, layer_kind_top_copper, kind_top_mask);
            pads_from_mask(*this, kind_bottom_pads, layer_kind_bottom_copper, kind_bottom_mask);
        }
        silence_host();
        pads_to_flashes(*this);
        reset_after = false;
        break;
    }
    case op_match_tolerances: {
        double v = 0.0;
        if (argument) std::memcpy(&v, argument, sizeof v);
        if (v > least_tolerance && v < most_tolerance) {
            set_shape_match_tolerance(v);
            match_position_tolerance = v;
            match_area_tolerance = 2 * v;
        }
        reset_after = false;
        break;
    }
    case op_keep:
    default:
        // Steps not built here change nothing: resetting the history for
        // them would only lose the user's undo.
        reset_after = false;
        break;
    }
    if (reset_after) history.reset();
    clear_selection();
    return 0;
}

}  // namespace dova::boardcore
