/*
 * Sets up a recording host for ODB++ feature reads and replaces its open-layer callback with one
 * that gives each surface a named layer of its own. A read passes through the module state to that
 * callback, which remembers the last ordinary layer, numbers the surfaces under it and forwards to
 * the recorder. The remembered values are file-level, so hosts share them, and constructing
 * another host resets them.
 */
#include "feature_host.h"

#include <algorithm>

#include "odb_features.h"

namespace dova::odb {
namespace {

host_open_layer_fn recording_open_layer = nullptr;
std::string last_layer;
int surfaces = 0;

void* open_layer_or_surface(void* work, const char* name, int32_t kind) {
    if (name != new_sublayer_name) {
        last_layer = name ? name : "";
        surfaces = 0;
        return recording_open_layer(work, name, kind);
    }
    // Refusal comes before the count goes up, so a refused surface uses no number.
    if (feature_host::refuse_surfaces) return nullptr;
    // The second surface after "TOP" is opened becomes "TOP_+2"; opening an ordinary layer starts
    // again at 1.
    const std::string surface = last_layer + "_+" + std::to_string(++surfaces);
    return recording_open_layer(work, surface.c_str(), kind);
}

}  // namespace

bool feature_host::refuse_surfaces = false;

feature_host::feature_host() {
    host.keep_numbers = true;
    const std::vector<void*> table = host.table();
    state.host = odb_callbacks_from_table(table.data());
    state.host_context = host.work();
    // The recorder's own entry must be saved before the slot is overwritten, or the replacement
    // would forward to itself.
    recording_open_layer = state.host.open_layer;
    state.host.open_layer = open_layer_or_surface;
    last_layer.clear();
    surfaces = 0;
}

// The switch is static, so it is cleared here to keep one test's refusal from reaching the next.
feature_host::~feature_host() { refuse_surfaces = false; }

void feature_host::read(const std::string& layer, std::string_view bytes) {
    odb_line_reader lines = odb_line_reader::from_bytes(bytes);
    odb_read_layer_features(state, library, layer, lines);
}

std::vector<test::host_item> feature_host::items_on(std::string_view name) const {
    std::vector<test::host_item> out;
    for (const test::host_item& item : host.items)
        if (host.layers[static_cast<std::size_t>(item.layer)].name == name) out.push_back(item);
    return out;
}

int feature_host::surface_layers(std::string_view layer) const {
    const std::string prefix = std::string(layer) + "_+";
    return static_cast<int>(std::count_if(host.layers.begin(), host.layers.end(),
                                          [&](const test::host_layer& l) { return l.name.starts_with(prefix); }));
}

}  // namespace dova::odb
