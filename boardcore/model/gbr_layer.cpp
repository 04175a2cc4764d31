// The layer's life: construction with its colour pick, clearing, its
// sub-layers, moving, bounds and the clear-item flag.
#include "model/gbr_layer.h"

#include <algorithm>
#include <climits>
#include <random>

namespace dova::boardcore {

namespace {

// A sub-layer made for a layer without a name of its own is called this,
// after the layer name.
constexpr const char* default_sublayer_suffix = "_+1";

}  // namespace

uint32_t next_palette_number() {
    // Never seeded: the same colours in every run.
    static std::minstd_rand generator;
    return static_cast<uint32_t>(generator());
}

gbr_layer::gbr_layer(const char* layer_name, gbr_dcode_table* table, const palette_source& source)
    : dcode_table(table) {
    layer_name_assign(name, layer_name);
    const uint32_t r = source ? source() : next_palette_number();
    colour = colour2 = layer_palette[r % layer_palette.size()];
}

gbr_layer::~gbr_layer() { clear(); }

void gbr_layer::clear() {
    sublayers.clear();
    saved_words.clear();
    saved_ints.clear();
}

std::vector<std::unique_ptr<gbr_sublayer>> gbr_layer::forget_sublayers() {
    std::vector<std::unique_ptr<gbr_sublayer>> taken = std::move(sublayers);
    clear();
    return taken;
}

gbr_sublayer& gbr_layer::add_sublayer(const char* sublayer_name) {
    const std::string own = sublayer_name ? std::string(sublayer_name) : name + default_sublayer_suffix;
    sublayers.push_back(std::make_unique<gbr_sublayer>(own.c_str(), dcode_table));
    return *sublayers.back();
}

gbr_sublayer& gbr_layer::first_sublayer() {
    if (sublayers.empty()) return add_sublayer(nullptr);
    return *sublayers.front();
}

void gbr_layer::move_by(geo_point offset) {
    for (const std::unique_ptr<gbr_sublayer>& sub : sublayers) sub->move(offset);
}

geo_rect gbr_layer::get_bounds() const {
    // The items' cached boxes; nothing is recomputed here.
    geo_rect box = geo_rect_empty;
    for (const std::unique_ptr<gbr_sublayer>& sub : sublayers)
        for (const item_ptr& item : sub->items) unite_box(box, item->bounds);
    return box;
}

geo_rect gbr_layer::get_visible_bounds() const { return visible ? get_bounds() : geo_rect_empty; }

int32_t gbr_layer::item_count() const {
    int64_t n = 0;
    for (const std::unique_ptr<gbr_sublayer>& sub : sublayers) n += static_cast<int64_t>(sub->items.size());
    return static_cast<int32_t>(std::min<int64_t>(n, INT32_MAX));
}

int32_t gbr_layer::update_has_clear_items() {
    has_clear_items = 0;
    for (const std::unique_ptr<gbr_sublayer>& sub : sublayers)
        for (const item_ptr& item : sub->items)
            if (item->polarity == polarity_clear) return has_clear_items = 1;
    return has_clear_items;
}

void gbr_sublayer::forget_items() {
    // The items' owner is elsewhere now; the shared pointers kept here are
    // dropped, which deletes nothing the new owner still holds.
    items.clear();
    selected.clear();
    highlighted.clear();
}

}  // namespace dova::boardcore
