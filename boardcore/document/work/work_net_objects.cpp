// The net-object layer: the edit centre's work layer that holds a layer's
// selection as traces of its contours while the items themselves wait on
// the layer, and its commits; the pad layers' steps; the stepped areas;
// the selection's contours handed to the host.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "document/bindings/polycalc_binding.h"
#include "document/work/pcb_work.h"
#include "document/work/settings.h"
#include "model/gbr_item_trace.h"
#include "model/item_shapes.h"
#include "model/shape_traces.h"
#include "output/calc_list_handle.h"
#include "output/calc_outline.h"
#include "output/calc_shape_adders.h"
#include "selection/similar_groups.h"

namespace dova::boardcore {

namespace {

// The net-object layer as the edit centre makes it.
constexpr uint32_t net_layer_sub_kind = 100;
// The stepped areas' layer.
constexpr uint32_t layer_kind_stepped = 76;
constexpr const char* stepped_layer_name = "Stepped";
// Commit modes (ops 31 to 34).
constexpr int32_t commit_cancel = 1;
constexpr int32_t commit_to_first = 2;
constexpr int32_t commit_ready = 3;
constexpr int32_t commit_add = 4;
// More selected shapes than this reach the host as one box.
constexpr int32_t contour_records_max = 50;
// The records of selection_contours: ids are not handed over.
constexpr int32_t contour_record_id = -1;

bool active(const gbr_layer& l) { return l.visible && l.editable; }

int32_t first_index_of_kind(const pcb_work& w, uint32_t kind) {
    for (int32_t i = 0; i < w.layer_count(); ++i)
        if (w.layers[static_cast<size_t>(i)]->kind == kind) return i;
    return -1;
}

int32_t last_index_of_kind(const pcb_work& w, uint32_t kind) {
    for (int32_t i = w.layer_count() - 1; i >= 0; --i)
        if (w.layers[static_cast<size_t>(i)]->kind == kind) return i;
    return -1;
}

gbr_layer* first_of_kind(const pcb_work& w, uint32_t kind) { return w.layer(first_index_of_kind(w, kind)); }

// Every item of the layer, taken off it undrawn.
item_list take_all(gbr_layer& l) {
    l.select_all();
    item_list out;
    for (const auto& sub : l.sublayers) sub->extract_selected(nullptr, out);
    l.note_items_edited();
    return out;
}

void put(gbr_layer& l, std::span<const item_ptr> items) {
    if (items.empty()) return;
    l.first_sublayer().add_items(items);
    l.note_items_edited();
}

// The operation on the net-object layer alone when there is one, else on
// every active layer, in one step opened first.
template <class Op>
void on_net_or_active_layers(pcb_work& w, Op&& op) {
    edit_step& step = *w.history.begin_step();
    if (gbr_layer* net = w.net_object_layer()) {
        op(*net, step);
        return;
    }
    for (const layer_ptr& l : w.layers)
        if (active(*l)) op(*l, step);
}

// The records of selection_contours and the arrays they point to; each
// array is kept on its own, so later records never move earlier ones.
struct contour_records {
    std::vector<host_primitive> records;
    std::vector<std::unique_ptr<geo_point[]>> points;
    std::vector<std::unique_ptr<arc_vertex[]>> vertices;
};

contour_records& contour_buffers() {
    static contour_records buffers;
    return buffers;
}

// One polycalc object as a host record, kinds as the host reads them; an
// object no record describes gives none.
bool contour_record(const calc_object& o, contour_records& b, host_primitive& r) {
    r = host_primitive{};
    r.tag = contour_record_id;
    switch (o.kind) {
    case polycalc_api::read_round:
        r.kind = host_kind_round;
        r.x1 = o.a.x;
        r.y1 = o.a.y;
        r.size = o.va;
        return true;
    case polycalc_api::read_line:
        r.kind = host_kind_track;
        r.x1 = o.a.x;
        r.y1 = o.a.y;
        r.x2 = o.b.x;
        r.y2 = o.b.y;
        r.size = o.va;
        return true;
    case polycalc_api::read_rect:
        r.kind = host_kind_rect;
        r.x1 = o.a.x;
        r.y1 = o.a.y;
        r.x2 = o.b.x;
        r.y2 = o.b.y;
        return true;
    case polycalc_api::read_polygon: {
        if (!o.data || o.count < 1) return false;
        const auto* p = static_cast<const geo_point*>(o.data);
        b.points.push_back(std::make_unique<geo_point[]>(static_cast<size_t>(o.count)));
        std::copy(p, p + o.count, b.points.back().get());
        r.kind = host_kind_polygon;
        r.points = b.points.back().get();
        r.count = o.count;
        return true;
    }
    case polycalc_api::read_arc_polygon:
    case polycalc_api::read_arc_polyline: {
        if (!o.data || o.count < 1) return false;
        const auto* v = static_cast<const arc_vertex*>(o.data);
        b.vertices.push_back(std::make_unique<arc_vertex[]>(static_cast<size_t>(o.count)));
        std::copy(v, v + o.count, b.vertices.back().get());
        r.kind = host_kind_curve;
        r.arcs = b.vertices.back().get();
        r.count = o.count;
        return true;
    }
    case polycalc_api::read_arc: {
        // An arc through three points: centre, diameter and angles, as the
        // host record writer makes it.
        if (!o.data) return false;
        const auto& v = *static_cast<const arc_vertex*>(o.data);
        r.kind = host_kind_arc;
        r.x1 = v.x;
        r.y1 = v.y;
        r.x2 = v.diameter;
        r.x3 = v.start_angle;
        r.y3 = v.end_angle;
        return true;
    }
    default:
        return false;
    }
}

}  // namespace

gbr_layer* pcb_work::net_object_layer() const { return first_of_kind(*this, layer_kind_net_objects); }

int32_t pcb_work::make_net_layer(int32_t index, host_primitive*& out) {
    geo_point unused{};
    if (gbr_layer* net = net_object_layer()) return net->export_selected_primitives(out, 0, unused);
    gbr_layer* source = layer(index);
    if (!source) return 0;
    // Refused before anything is taken: at the layer limit, and when the
    // selection has no outline (texts only), the items stay where they are.
    std::vector<gbr_item*> chosen;
    source->collect_selected_items(chosen);
    Tbase_shapeEx outline;
    items_to_shapes(std::span<gbr_item* const>(chosen), outline);
    outline.remove_empty();
    if (outline.size() == 0 || layer_count() >= max_layers) return 0;
    // The records come through polycalc: without it the host would be told
    // of no selection while the items sat on the work layer.
    if (bind_polycalc() != 0) return 0;

    item_list taken;
    for (const auto& sub : source->sublayers) sub->extract_selected(nullptr, taken);
    source->note_items_edited();
    const int32_t at = add_temp_layer(source->dcode_table);
    gbr_layer& net = *layers[static_cast<size_t>(at)];
    net.visible = 1;
    net.editable = 1;
    net.sub_kind = net_layer_sub_kind;
    if (const dova::env_color_table* host = host_settings.load())
        net.colour = net.colour2 = static_cast<uint32_t>(host->entries[dova::env_color_first]);

    item_list traces;
    traces.reserve(static_cast<size_t>(outline.size()));
    for (int32_t k = 0; k < outline.size(); ++k) {
        std::shared_ptr<gbr_item_trace> trace = take_shape_as_trace(outline, k);
        trace->contour_index = k;
        traces.push_back(std::move(trace));
    }
    net.first_sublayer().add_items_selected(traces);
    net.net_values_split = static_cast<int32_t>(taken.size());
    net.net_values = std::move(taken);
    // The items left their layer outside the history: a step that still
    // held them could bring them back beside the work layer's copies.
    history.reset();
    return net.export_selected_primitives(out, 0, unused);
}

void pcb_work::add_host_shapes(const host_primitive* records, int32_t count) {
    on_net_or_active_layers(*this, [&](gbr_layer& l, edit_step& step) {
        if (records && count > 0) l.add_host_shapes(draw_obj, count, step, records);
    });
}

void pcb_work::xor_host_shapes(const host_primitive* records, int32_t count) {
    on_net_or_active_layers(*this, [&](gbr_layer& l, edit_step& step) {
        if (records && count > 0) l.xor_selection_with_host_shapes(draw_obj, count, step, records);
    });
}

void pcb_work::add_host_shape(const host_primitive* record, int32_t polarity) {
    gbr_layer* net = net_object_layer();
    if (!net || !record) return;
    net->add_host_shape(draw_obj, *record, polarity != 0 ? polarity_dark : polarity_clear, *history.begin_step());
}

int32_t pcb_work::nearest_to_selected(geo_point& midpoint, double distance[2]) {
    gbr_layer* net = net_object_layer();
    if (!net) return 0;
    size_t selected = 0;
    for (const auto& sub : net->sublayers) selected += sub->selected.size();
    if (selected != 1) return 0;
    for (const auto& sub : net->sublayers) {
        std::vector<gbr_item*> found;
        if (sub->nearest_to_selected(draw_obj, midpoint, distance, found) == 1) return 1;
    }
    return 0;
}

bool pcb_work::commit_net_layer(int32_t mode, int32_t index) {
    int32_t at = last_index_of_kind(*this, layer_kind_net_objects);
    if (at <= 1) return true;
    const bool into_index = mode == commit_ready || mode == commit_add;
    if (into_index) {
        const int32_t n = layer_count();
        // Refused with the work layer kept: the items would otherwise land
        // on a layer that goes with the commit, or on none.
        if (index < 0) return false;
        if (index < n - 1 && layers[static_cast<size_t>(index)]->kind == layer_kind_net_objects) return false;
        if (index >= n - 1) {
            if (n >= max_layers) return false;
            char name[32];
            std::snprintf(name, sizeof name, "Layer_%d", n >= 2 ? n - 2 : n);
            if (add_layer(name, static_cast<int32_t>(layer_kind_plain)) < 0) return false;
            // The work layer goes to the end, so the new layer stands at n - 1.
            std::rotate(layers.begin() + at, layers.begin() + at + 1, layers.end());
            at = layer_count() - 1;
            index = n - 1;
        }
    }
    const layer_ptr net = layers[static_cast<size_t>(at)];
    gbr_layer& first = *layers.front();
    item_list placed;
    if (mode != commit_cancel) net->materialise_placements(placed);
    switch (mode) {
    case commit_cancel:
        put(first, net->net_values);
        net->net_values.clear();
        break;
    case commit_to_first: {
        const item_list edited = take_all(*net);
        put(first, edited);
        put(first, placed);
        put(*net, net->net_values);  // deleted with the work layer
        net->net_values.clear();
        break;
    }
    case commit_ready: {
        const item_list edited = take_all(*net);
        const int32_t batch = ready_batch_counter.fetch_add(1) + 1;
        const int32_t group = new_trace_group();
        for (const item_ptr& item : edited) {
            item->tag = batch;
            if (item->kind() == item_kind_trace) static_cast<gbr_item_trace&>(*item).group = group;
        }
        for (const item_ptr& item : placed) item->tag = batch;
        gbr_layer& target = *layers[static_cast<size_t>(index)];
        put(target, edited);
        put(target, placed);
        put(*net, net->net_values);
        net->net_values.clear();
        break;
    }
    case commit_add: {
        put(first, net->net_values);
        net->net_values.clear();
        const item_list edited = take_all(*net);
        gbr_layer& target = *layers[static_cast<size_t>(index)];
        put(target, edited);
        put(target, placed);
        break;
    }
    default:
        break;
    }
    remove_layer(at);
    return true;
}

void pcb_work::copy_layer_to_net_layer(int32_t index) {
    gbr_layer* net = net_object_layer();
    gbr_layer* source = layer(index);
    if (!net || !source || source == net) return;
    net->clear();
    std::vector<gbr_item*> items;
    source->collect_items(items);
    item_list copies;
    net->add_item_copies(items, copies);
    net->note_items_edited();
    // The work layer's items were deleted outside the history.
    history.reset();
}

bool pcb_work::selection_to_pads_layer() {
    gbr_layer* pads = first_of_kind(*this, layer_kind_pads);
    if (layer_count() < 2 || !pads) return false;
    Tbase_shapeEx outline;
    for (const layer_ptr& l : layers)
        if (active(*l) && l->kind != layer_kind_pads && l->kind != layer_kind_ready_pads)
            l->get_selected_outline(outline);
    outline.remove_empty();
    item_list traces;
    take_shapes_as_traces(outline, traces);
    put(*pads, traces);
    return true;
}

bool pcb_work::pads_to_ready_pads() {
    gbr_layer* pads = first_of_kind(*this, layer_kind_pads);
    gbr_layer* ready = first_of_kind(*this, layer_kind_ready_pads);
    if (layer_count() < 2 || !pads || !ready) return false;
    item_list taken;
    for (const auto& sub : pads->sublayers) sub->extract_selected(draw_obj, taken);
    const int32_t batch = ready_batch_counter.fetch_add(1) + 1;
    if (taken.empty()) return true;
    pads->note_items_edited();
    for (const item_ptr& item : taken) item->tag = batch;
    put(*ready, taken);
    // Moved outside the history: a step that still held them on the pads
    // layer would bring them back there beside their ready copies.
    history.reset();
    return true;
}

void pcb_work::make_stepped_layer(const stepped_layer_params& params) {
    gbr_layer* stepped = first_of_kind(*this, layer_kind_stepped);
    if (!stepped && layer_count() >= max_layers) return;
    item_list areas;
    for (const layer_ptr& l : layers)
        if (l->kind == layer_kind_ready_pads) l->build_stepped_areas(params.connect, params.add, params.safe, areas);
    if (areas.empty()) return;
    if (!stepped) {
        add_layer(stepped_layer_name, static_cast<int32_t>(layer_kind_stepped));
        stepped = first_of_kind(*this, layer_kind_stepped);
        if (!stepped) return;
    }
    stepped->colour = stepped->colour2 = static_cast<uint32_t>(params.colour);
    put(*stepped, areas);
}

void pcb_work::separate_pads(int32_t op, double distance) {
    on_net_or_active_layers(*this, [&](gbr_layer& l, edit_step& step) {
        l.separate_pads(op, distance, step);
        l.note_items_edited();
    });
}

int32_t pcb_work::selection_contours(const host_primitive*& out) {
    contour_records& b = contour_buffers();
    b = contour_records{};
    bind_polycalc();
    const polycalc_table& pc = polycalc();
    if (!pc.create || !pc.destroy || !pc.set_tag || !pc.rewind || !pc.read) return 0;

    Tbase_shapeEx outline;
    for (const layer_ptr& l : layers)
        if (active(*l)) l->get_selected_outline(outline);
    outline.remove_empty();
    if (outline.size() == 0) return 0;
    if (outline.size() > contour_records_max) {
        geo_rect box = geo_rect_empty;
        for (int32_t i = 0; i < outline.size(); ++i) {
            const geo_rect s = outline.at(i).get_bounds();
            box = {std::min(box.x1, s.x1), std::min(box.y1, s.y1), std::max(box.x2, s.x2), std::max(box.y2, s.y2)};
        }
        const int32_t id = outline.current_tag();
        outline.clear();
        outline.set_current_tag(id);
        outline.add_rect({box.x1, box.y1}, {box.x2, box.y2});
    }

    calc_list_handle list(pc);
    if (!list.get()) return 0;
    pc.set_tag(list.get(), 0);
    for (int32_t i = 0; i < outline.size(); ++i) add_shape_to_calc_keep_arcs(list.get(), outline.at(i));
    pc.rewind(list.get());
    calc_object o;
    while (calc_read_next(list.get(), o)) {
        host_primitive r;
        if (contour_record(o, b, r)) b.records.push_back(r);
    }
    if (b.records.empty()) return 0;
    out = b.records.data();
    return static_cast<int32_t>(b.records.size());
}

int32_t pcb_work::find_similar_groups(bool strict, bool use_extras) {
    gbr_layer* net = net_object_layer();
    if (!net || layers.front().get() == net) return 0;
    std::vector<gbr_layer*> extras;
    if (use_extras)
        for (size_t i = 2; i < layers.size(); ++i)
            if (layers[i]->kind != layer_kind_net_objects) extras.push_back(layers[i].get());
    return boardcore::find_similar_groups(*net, *layers.front(), extras, strict);
}

}  // namespace dova::boardcore
