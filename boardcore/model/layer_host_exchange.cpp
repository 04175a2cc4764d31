// A layer's items as host records, and host records into the layer: one
// record as a trace, the selection cut to what it shares with records,
// and records in place of the selection.
#include <cstdint>
#include <cstdlib>

#include "document/reading/host_progress.h"
#include "document/bindings/polycalc_binding.h"
#include "model/gbr_item_trace.h"
#include "model/gbr_layer.h"
#include "model/host_exchange_p.h"
#include "model/host_primitives.h"
#include "model/item_shapes.h"
#include "model/shape_traces.h"
#include "output/calc_list_handle.h"
#include "output/calc_outline.h"
#include "output/calc_shape_adders.h"

namespace dova::boardcore {

namespace {

// Only the low byte of the host's flag counts.
constexpr int32_t flag_low_byte = 0xFF;

std::shared_ptr<gbr_item_trace> trace_of_record(const host_primitive& record, int32_t kind, uint8_t polarity) {
    shape_value shape;
    if (!host_record_to_shape(record, kind, shape)) return nullptr;
    auto trace = std::make_shared<gbr_item_trace>(polarity, nullptr, 0);
    trace->shape = std::move(shape);
    trace->update_bounds();
    return trace;
}

// The record as polycalc objects, by its kind as given.
void add_record_to_calc(const polycalc_table& pc, polycalc_api::list list, const host_primitive& r) {
    const geo_point a{r.x1, r.y1};
    const geo_point b{r.x2, r.y2};
    switch (r.kind) {
    case host_kind_round:
        pc.insert_round(list, &a, r.size);
        break;
    case host_kind_rect:
        pc.insert_rect(list, r.x1, r.y1, r.x2, r.y2);
        break;
    case host_kind_track:
        pc.insert_line(list, &a, &b, r.size);
        break;
    case host_kind_polygon:
        pc.insert_polygon(list, r.points, r.count);
        break;
    case host_kind_curve:
        pc.insert_arc_polygon(list, r.arcs, r.count);
        break;
    default:
        break;
    }
}

// The selected items leave (drawn off the image): those of the last
// sub-layer (made when missing) make room for the new items, which become
// its selection, drawn in the selection colour. Recorded: the items taken
// out, when there are any, then the new ones.
void replace_selection(gbr_layer& layer, gbr_layer::draw_handle o, edit_step& step, item_list made) {
    if (layer.sublayers.empty()) layer.add_sublayer(nullptr);
    item_list removed;
    for (size_t i = 0; i + 1 < layer.sublayers.size(); ++i) layer.sublayers[i]->extract_selected(o, removed);
    layer.sublayers.back()->replace_selected(o, removed, made);
    draw_items(o, made, selection_colour, selection_colour);
    if (!removed.empty()) record_layer_change(step, layer, edit_op_taken_out, std::move(removed));
    record_layer_change(step, layer, edit_op_added, std::move(made));
}

bool xor_entries_bound(const polycalc_table& pc) {
    return pc.create && pc.destroy && pc.set_tag && pc.insert_round && pc.insert_rect && pc.insert_line &&
           pc.insert_polygon && pc.insert_arc_polygon && pc.rewind && pc.read && pc.overlap;
}

}  // namespace

int32_t gbr_layer::export_selected_primitives(host_primitive*& out, int32_t centre_flag, geo_point& centre) {
    if (sublayers.empty()) return 0;
    Tbase_shapeEx outline;
    get_selected_outline(outline);
    if ((centre_flag & flag_low_byte) != 0) {
        geo_rect box;
        outline.get_bounds(box);
        centre = box_centre(box);
        outline.move_by({-centre.x, -centre.y});
    }
    return export_primitives(outline, out, 2);
}

int32_t gbr_layer::export_all_primitives(host_primitive*& out) {
    if (sublayers.empty() || item_count() == 0) return 0;
    Tbase_shapeEx outline;
    get_outline(outline);
    return export_primitives(outline, out, 2);
}

bool gbr_layer::add_host_shape(draw_handle o, const host_primitive& record, uint8_t polarity, edit_step& step) {
    std::shared_ptr<gbr_item_trace> trace = trace_of_record(record, record.kind, polarity);
    if (!trace) return false;
    if (o) trace->draw(o, colour, colour);
    const item_list added{trace};
    first_sublayer().add_items(added);
    record_layer_change(step, *this, edit_op_added, added);
    return true;
}

void gbr_layer::xor_selection_with_host_shapes(draw_handle o, int32_t count, edit_step& step,
                                               const host_primitive* records) {
    bind_polycalc();
    const polycalc_table& pc = polycalc();
    if (!xor_entries_bound(pc)) return;
    calc_list_handle selection(pc);
    calc_list_handle given(pc);
    calc_list_handle common(pc);
    if (!selection.get() || !given.get() || !common.get()) return;

    Tbase_shapeEx outline;
    get_selected_outline(outline);
    for (int32_t i = 0; i < outline.size(); ++i) {
        pc.set_tag(selection.get(), i + 1);
        add_grown_shape_to_calc(selection.get(), outline.at(i), 0.0);
    }
    for (int32_t i = 0; records && i < count; ++i) {
        if (!host_record_usable(records[i], records[i].kind)) continue;
        pc.set_tag(given.get(), i + 1);
        add_record_to_calc(pc, given.get(), records[i]);
    }
    const auto overlap = reinterpret_cast<polycalc_api::overlap_fn>(pc.overlap);
    if (overlap(selection.get(), given.get(), common.get(), forward_progress_to_host) != 1) return;
    Tbase_shapeEx shared;
    calc_list_read_outline(common.get(), shared);
    item_list made;
    take_shapes_as_traces(shared, made);

    replace_selection(*this, o, step, std::move(made));
}

void gbr_layer::add_host_shapes(draw_handle o, int32_t count, edit_step& step, const host_primitive* records) {
    item_list made;
    if (records && count > 0) made.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; records && i < count; ++i) {
        // The sign is the polarity; the most negative int has no magnitude.
        const int32_t kind = records[i].kind;
        const int32_t magnitude = kind == INT32_MIN ? 0 : std::abs(kind);
        const uint8_t polarity = kind < 0 ? polarity_clear : polarity_dark;
        if (std::shared_ptr<gbr_item_trace> trace = trace_of_record(records[i], magnitude, polarity))
            made.push_back(std::move(trace));
    }
    replace_selection(*this, o, step, std::move(made));
}

}  // namespace dova::boardcore
