/*
 * Holds the state and the board model behind the fake's exports, the text form of each logged
 * call, and the filler for an in-process export table. A call enters through call(), which logs it
 * by format_call() and, unless a result is scripted, lets model() pick one of the functions here.
 * call() holds calls_mutex_ meanwhile and the mutex is not recursive, so nothing here may go back
 * through call(). Layers, view and flags live per handle in works_.
 */
#include "fake_boardcore.h"

#include <algorithm>
#include <cstdio>

namespace dova::test {

fake_boardcore& fake_boardcore::instance() {
    static fake_boardcore fake;
    return fake;
}

// Work handles and canvases handed out earlier dangle after this, as their owners are emptied too.
void fake_boardcore::reset() {
    log_.clear();
    for (auto& s : scripts_) s.reset();
    for (auto& l : last_) l.reset();
    works_.clear();
    handles_.clear();
    canvases_.clear();
    folder_.clear();
    pads_name_ = "PADS";
    ready_pads_name_ = "ReadyPads";
    edit_entries.clear();
    exported_entries_.clear();
}

// The map keeps its nodes in place, so the reference holds while other handles are added, until
// this one is erased.
fake_work& fake_boardcore::work(void* handle) { return works_[handle]; }

raster_canvas* fake_boardcore::make_canvas(void* handle, int32_t width, int32_t height) {
    // Each canvas is owned through its own pointer, so it stays put as the vector grows, and an
    // earlier one lives on until reset().
    canvases_.push_back(std::make_unique<fake_canvas>(width, height));
    raster_canvas* canvas = canvases_.back()->get();
    work(handle).canvas = canvas;
    return canvas;
}

fake_boardcore::arg_text fake_boardcore::describe(double v) {
    char text[32];
    // Seventeen digits tell any two doubles apart: 0.1 is logged as 0.10000000000000001.
    std::snprintf(text, sizeof text, "%.17g", v);
    return {text};
}

fake_boardcore::arg_text fake_boardcore::describe(bool v) { return {v ? "1" : "0"}; }
fake_boardcore::arg_text fake_boardcore::describe(int32_t v) { return {std::to_string(v)}; }
fake_boardcore::arg_text fake_boardcore::describe(int64_t v) { return {std::to_string(v)}; }

fake_boardcore::arg_text fake_boardcore::describe(const char* v) {
    if (!v) return {"null"};
    return {"\"" + std::string(v) + "\""};
}

// Addresses differ between runs; a fixed word keeps log lines comparable.
fake_boardcore::arg_text fake_boardcore::pointer(const void* v) { return {v ? "ptr" : "null"}; }

std::string fake_boardcore::format_call(boardcore_export e, std::vector<arg_text> args) const {
    // _getVersio's value is a text for the types that carry one.
    if (e == boardcore_export::_getVersio && args.size() == 4 && args[3].gbk) {
        // These types must be the ones versio() reads as text. For others the pointer may lead to
        // something else, so it stays "ptr" and is not read.
        const std::string& type = args[0].text;
        if (type == "0" || type == "21" || type == "22") args[3] = describe(args[3].gbk);
    }
    std::string line(boardcore_export_rows[index(e)].name);
    line += '(';
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i) line += ',';
        line += args[i].text;
    }
    line += ')';
    return line;
}

int32_t fake_boardcore::versio(int32_t type, const void* value) {
    const auto* text = static_cast<const char*>(value);
    switch (type) {
    // A null folder empties the stored one, while a null pad name below keeps the old name.
    case 0: folder_ = text ? text : ""; break;
    case 21: if (text) pads_name_ = text; break;
    case 22: if (text) ready_pads_name_ = text; break;
    default: break;
    }
    return 0;
}

void* fake_boardcore::new_work(int32_t* status) {
    // The int only lends its address. It is kept after _destroyObj, so no later work gets the same
    // handle before reset().
    handles_.push_back(std::make_unique<int>(0));
    void* handle = handles_.back().get();
    work(handle);
    if (status) *status = 0;
    return handle;
}

fake_layer* fake_boardcore::layer(void* w, int32_t index) {
    // The pointer returned goes stale once layers are added, removed or reordered.
    auto& layers = work(w).layers;
    if (index < 0 || std::size_t(index) >= layers.size()) return nullptr;
    return &layers[std::size_t(index)];
}

int32_t fake_boardcore::add_layer(void* w, const char* name, int32_t kind) {
    constexpr int32_t pads_kind = 580;
    constexpr int32_t ready_pads_kind = 581;
    auto& layers = work(w).layers;
    if (layers.size() >= fake_max_layers) return -1;
    // A board's first layer brings the two pad layers in front of it.
    if (layers.empty() && kind != pads_kind && kind != ready_pads_kind) {
        // Adding a layer of another kind to an empty board thus returns 2, with the pad layers at
        // 0 and 1. If a pad layer comes first, it gets 0 and no others are added.
        layers.emplace_back(pads_name_, pads_kind);
        layers.emplace_back(ready_pads_name_, ready_pads_kind);
    }
    layers.emplace_back(name ? name : "", kind);
    work(w).modified = true;
    return static_cast<int32_t>(layers.size() - 1);
}

void fake_boardcore::remove_layer(void* w, int32_t index) {
    fake_work& fw = work(w);
    if (!layer(w, index)) return;
    // Later layers move down by one index.
    fw.layers.erase(fw.layers.begin() + index);
    fw.can_undo = fw.can_redo = false;
}

void fake_boardcore::reorder_layers(void* w, const int32_t* order) {
    auto& layers = work(w).layers;
    if (!order) return;
    std::vector<fake_layer> reordered;
    std::vector<bool> taken(layers.size(), false);
    // The order holds numbers from 1 and ends at a 0 or after as many entries as there are layers:
    // {3, 1, 2} turns A, B, C into C, A, B.
    for (std::size_t i = 0; i < layers.size() && order[i] != 0; ++i) {
        const int32_t number = order[i];
        // A number out of range or repeated leaves the layers as they were, since only the copy
        // has been filled; so does a list that ends early.
        if (number < 1 || std::size_t(number) > layers.size() || taken[std::size_t(number - 1)]) return;
        taken[std::size_t(number - 1)] = true;
        reordered.push_back(layers[std::size_t(number - 1)]);
    }
    if (reordered.size() == layers.size()) layers = std::move(reordered);
}

int32_t fake_boardcore::next_layer_para(void* w, layer_para_ex* record) {
    fake_work& fw = work(w);
    // Each call hands out one layer, so three layers answer 1, 1, 1, then 0. That 0 rewinds the
    // cursor for the next walk, and a null record rewinds it at once.
    if (!record || fw.para_cursor >= fw.layers.size()) {
        fw.para_cursor = 0;
        return 0;
    }
    const fake_layer& l = fw.layers[fw.para_cursor];
    record->index = static_cast<int32_t>(fw.para_cursor);
    record->visible = l.visible ? 1 : 0;
    // Name and label are lent from the model and last only until that layer's text or the layer
    // list changes.
    record->name = l.name.c_str();
    record->colour = l.colour;
    record->colour2 = l.colour2;
    record->kind = l.kind;
    record->sub_kind = l.sub_kind;
    record->host_cleared = 0;
    record->extra_param = l.extra_param;
    record->label = l.label.c_str();
    record->editable = l.editable;
    record->item_count = l.item_count;
    ++fw.para_cursor;
    return 1;
}

void fake_boardcore::set_layer_para(void* w, const layer_para_ex* record) {
    if (!record) return;
    fake_layer* l = layer(w, record->index);
    if (!l) return;
    l->visible = record->visible != 0;
    // A record from next_layer_para() passed back may still point at the layer's own text, which
    // then needs no copying. Null keeps the old text.
    if (record->name && record->name != l->name.c_str()) l->name = record->name;
    if (record->label && record->label != l->label.c_str()) l->label = record->label;
    l->colour = record->colour;
    l->colour2 = record->colour2;
    l->kind = record->kind;
    l->sub_kind = record->sub_kind;
    l->extra_param = record->extra_param;
}

void fake_boardcore::zoom(void* w, double factor, int32_t x, int32_t y) {
    fake_view& v = work(w).view;
    // Here the factor is the new scale itself, not a multiplier.
    if (x == -1 && y == -1) {
        v.scale = factor;
        v.offset_x = v.offset_y = 0;
        return;
    }
    if (x == -2 && y == -2) return;
    // The board point under (x, y) moves to the view centre.
    const double bx = (x - v.offset_x) * v.scale;
    // Both board coordinates must be taken before the scale changes. With scale 1, no offset,
    // width 200, x 50 and factor 0.5, bx is 50 and the new offset 100 - 100 = 0, so the point
    // lands on pixel 100, the centre.
    const double by = (y - v.offset_y) * v.scale;
    v.scale *= factor;
    v.offset_x = v.width / 2.0 - bx / v.scale;
    v.offset_y = v.height / 2.0 - by / v.scale;
}

namespace {

// Splits an export's function pointer type into result and arguments, giving a plain function of
// exactly the type its table slot takes.
template <boardcore_export E, class F>
struct recorder;
template <boardcore_export E, class R, class... A>
struct recorder<E, R (*)(A...)> {
    static R call(A... args) noexcept { return fake_boardcore::instance().call<E>(args...); }
};

}  // namespace

void fill_boardcore_table(BoardcoreExportTable& table) {
// The role in each row picks one of these macros by name; unbound rows expand to nothing, so the
// filler leaves them alone.
#define FAKE_FILL_required(name) \
    table.name = &recorder<boardcore_export::name, boardcore_export_fn<boardcore_export::name>>::call;
#define FAKE_FILL_optional(name) FAKE_FILL_required(name)
#define FAKE_FILL_unbound(name)
#define FAKE_FILL_ROW(name, role, result, params) FAKE_FILL_##role(name)
    DOVA_BOARDCORE_EXPORTS(FAKE_FILL_ROW)
#undef FAKE_FILL_ROW
#undef FAKE_FILL_unbound
#undef FAKE_FILL_optional
#undef FAKE_FILL_required
}

}  // namespace dova::test
