// The document's layer list: adding with the pad layers, per-layer or
// shared aperture tables, host colours and read parameters; removing,
// reordering and finding layers.
#include <algorithm>
#include <string_view>

#include "document/work/pcb_work.h"
#include "document/work/settings.h"

namespace dova::boardcore {

namespace {

// Everything but the placement export behaves as the main program.
bool placement_export_mode() { return app_mode.load() == app_mode_placement_export; }

// The host's initial colour of the layer that becomes number n; 0 for none.
uint32_t host_layer_colour(size_t n) {
    const dova::env_color_table* settings = host_settings.load();
    if (!settings || n >= static_cast<size_t>(dova::env_layer_color_count)) return 0;
    return static_cast<uint32_t>(settings->entries[static_cast<size_t>(dova::env_layer_color_first) + n]);
}

void set_kind(gbr_layer& layer, int32_t kind) {
    layer.kind = static_cast<uint32_t>(kind);
    if (layer.kind == layer_kind_drill) {
        layer.span_first = layer_span_first;
        layer.span_last = layer_span_last;
    }
}

// The kind, colours and visibility a Gerber or drill read asked for; a kind
// outside the file layer kinds leaves the layer as it is.
void apply_read_parameters(gbr_layer& layer) {
    const int32_t kind = read_layer_kind.load();
    if (kind < static_cast<int32_t>(layer_kind_gerber_first) || kind > static_cast<int32_t>(layer_kind_gerber_last))
        return;
    set_kind(layer, kind);
    layer.colour = layer.colour2 = static_cast<uint32_t>(read_layer_colour.load());
    layer.visible = read_layer_visible.load() != 0 ? 1 : 0;
}

// A read's parameters go to layers made while a Gerber or drill read runs,
// after the two pad layers (in the placement export from the first layer).
bool read_parameters_apply(size_t layers_before) {
    if (reader_state.load() != reader_gerber) return false;
    return placement_export_mode() || layers_before >= 2;
}

// The file name part of a path: after its last '/' or '\'.
std::string_view file_name_part(std::string_view path) {
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

}  // namespace

gbr_layer* pcb_work::layer(int32_t index) const {
    if (index < 0 || index >= layer_count()) return nullptr;
    return layers[static_cast<size_t>(index)].get();
}

layer_ptr pcb_work::make_layer(const char* name, gbr_dcode_table* table, int32_t kind) const {
    auto l = std::make_shared<gbr_layer>(name, table);
    set_kind(*l, kind);
    return l;
}

int32_t pcb_work::add_layer(const char* name, int32_t kind) {
    modified = 1;
    if (layer_count() >= max_layers) return -1;
    const auto k = static_cast<uint32_t>(kind);
    if (!placement_export_mode() && layers.empty() && k != layer_kind_pads && k != layer_kind_ready_pads) {
        add_layer(pads_layer_name.c_str(), static_cast<int32_t>(layer_kind_pads));
        add_layer(ready_pads_layer_name.c_str(), static_cast<int32_t>(layer_kind_ready_pads));
        layers[0]->sub_kind = pads_sub_kind;
        if (layers.size() > 1) layers[1]->sub_kind = ready_pads_sub_kind;
    }
    gbr_dcode_table* table = &shared_dcode_table;
    if (reader_state.load() != reader_plugin) {
        layer_dcode_tables.push_back(std::make_unique<gbr_dcode_table>());
        table = layer_dcode_tables.back().get();
    }
    const size_t n = layers.size();
    layer_ptr l = make_layer(name, table, kind);
    if (const uint32_t c = host_layer_colour(n)) l->colour = l->colour2 = c;
    if (read_parameters_apply(n)) apply_read_parameters(*l);
    layers.push_back(std::move(l));
    return static_cast<int32_t>(n);
}

gbr_sublayer* pcb_work::add_layer_sharing_dcodes(const char* name, int32_t kind) {
    if (layers.empty()) {
        const std::string file(file_name_part(name ? std::string_view(name) : std::string_view()));
        const int32_t index = add_layer(file.c_str(), kind);
        if (index < 0) return nullptr;
        return &layers[static_cast<size_t>(index)]->add_sublayer(nullptr);
    }
    gbr_layer& last = *layers.back();
    if (last.item_count() == 0) {
        layer_name_assign(last.name, name);
        if (last.sublayers.empty()) last.add_sublayer("");
        return last.sublayers.front().get();
    }
    if (layer_count() >= max_layers) return nullptr;
    const size_t n = layers.size();
    layer_ptr l = make_layer(name, last.dcode_table, kind);
    if (reader_state.load() == reader_gerber && n >= 2) apply_read_parameters(*l);
    layers.push_back(l);
    return &l->add_sublayer(nullptr);
}

int32_t pcb_work::add_temp_layer(gbr_dcode_table* table) {
    if (layer_count() >= max_layers) return -1;
    layers.push_back(make_layer(temp_layer_name, table, static_cast<int32_t>(layer_kind_net_objects)));
    return layer_count() - 1;
}

void pcb_work::remove_layer(int32_t index) {
    history.reset();
    if (!layer(index)) return;
    layers.erase(layers.begin() + index);
    // The records point into the removed layer's flashes.
    rebuild_bom_groups();
}

bool pcb_work::remove_layer_as_step(int32_t index) {
    if (!layer(index)) return false;
    edit_change change;
    change.op = edit_op_layer_removed;
    change.layer = layers[static_cast<size_t>(index)];
    change.removal = std::make_shared<layer_removal>();
    change.removal->layers = &layers;
    change.removal->index = index;
    change.removal->after = [this] { rebuild_bom_groups(); };
    history.begin_step()->changes.push_back(std::move(change));
    layers.erase(layers.begin() + index);
    rebuild_bom_groups();
    return true;
}

bool pcb_work::reorder_layers(std::span<const int32_t> order) {
    if (order.size() != layers.size()) return false;
    std::vector<bool> seen(layers.size(), false);
    for (const int32_t number : order) {
        if (number < 1 || number > layer_count() || seen[static_cast<size_t>(number - 1)]) return false;
        seen[static_cast<size_t>(number - 1)] = true;
    }
    std::vector<layer_ptr> reordered;
    reordered.reserve(layers.size());
    for (const int32_t number : order) reordered.push_back(layers[static_cast<size_t>(number - 1)]);
    layers = std::move(reordered);
    return true;
}

void pcb_work::find_layers_of_kind(uint32_t kind, std::vector<int32_t>& out) const {
    for (size_t i = 0; i < layers.size(); ++i)
        if (layers[i]->kind == kind) out.push_back(static_cast<int32_t>(i));
}

}  // namespace dova::boardcore
