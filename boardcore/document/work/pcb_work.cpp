// The document's life: construction with the shared draw object, the
// detached form, emptying, extents and the readers' test points.
#include "document/work/pcb_work.h"

#include <algorithm>

#include "document/bindings/boardpaint_binding.h"

namespace dova::boardcore {

namespace {

// The process's draw object. It is handed back to boardpaint when this
// library goes (unloaded, or the process ends): the holder is made after
// boardpaint was first kept open, so it goes first, while boardpaint is
// still there.
struct draw_object_holder {
    boardpaint_api::draw_handle object = nullptr;
    ~draw_object_holder() {
        if (object && boardpaint_entries().DestroyDrawObj) boardpaint_entries().DestroyDrawObj(object);
    }
};

draw_object_holder& process_draw_object() {
    static draw_object_holder holder;
    return holder;
}

// Asking for the draw object must not make the holder before boardpaint is
// kept open, or it would go after boardpaint.
bool draw_object_made = false;

}  // namespace

boardpaint_api::draw_handle shared_draw_object() { return draw_object_made ? process_draw_object().object : nullptr; }

pcb_work::pcb_work(int32_t width, int32_t height) : history([this] { modified = 1; }) {
    if (bind_boardpaint() != 0) return;  // no draw object: the document draws nothing
    draw_object_holder& shared = process_draw_object();
    if (!shared.object) shared.object = boardpaint_entries().getDrawObj(width, height);
    draw_object_made = shared.object != nullptr;
    draw_obj = shared.object;
}

pcb_work::pcb_work(detached) {}

std::unique_ptr<pcb_work> pcb_work::init_detached() { return std::unique_ptr<pcb_work>(new pcb_work(detached{})); }

pcb_work::~pcb_work() = default;

void pcb_work::clear() {
    // The history first: it holds layers and items that the tables below
    // must outlive.
    history.reset();
    steps.clear();
    cur_step = 0;
    layers.clear();
    // The material was the cleared board's: shown empty it would stand in
    // for the next board's outline layers and hide them.
    if (fr4_layer) {
        fr4_layer->clear();
        fr4_layer->visible = 0;
    }
    // Parts point into the packages, and pins' pads use the shared table.
    parts.clear();
    selected_parts.clear();
    mark_list.clear();
    origin_list.clear();
    note_parts_changed();  // the stored pin lists stay readable until rebuilt
    highlighted_pins.clear();
    packages.clear();
    shared_dcode_table.destroy();
    layer_dcode_tables.clear();
    for (test_point_record& r : test_point_records) r.selected = 0;
    test_points.clear();
    nets.clear();
    modified = 1;
}

geo_rect pcb_work::get_extents() const {
    geo_rect box = geo_rect_empty;
    for (const layer_ptr& l : layers) unite_box(box, l->get_visible_bounds());
    return box;
}

geo_rect pcb_work::compute_extents() const {
    geo_rect box = geo_rect_empty;
    for (const layer_ptr& l : layers) unite_box(box, l->get_bounds());
    return box;
}

geo_rect pcb_work::get_range_extents(int32_t first, int32_t last) const {
    geo_rect box = geo_rect_empty;
    const int32_t from = std::max(std::min(first, last), 0);
    const int32_t to = std::min(std::max(first, last), layer_count() - 1);
    for (int32_t i = from; i <= to; ++i) unite_box(box, layers[static_cast<size_t>(i)]->get_visible_bounds());
    return box;
}

void pcb_work::add_test_points(std::span<const reader_test_point> records) {
    test_points.insert(test_points.end(), records.begin(), records.end());
}

}  // namespace dova::boardcore
