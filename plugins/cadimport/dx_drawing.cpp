/*
 * Keeps layers, line types and blocks by name and answers what an emission pass asks about them.
 * Filling appends records and indexes the first of each name. A pass then resolves an entity's
 * layer, and through it the line type and dash pattern, against the values of the insert around
 * it. Host layers are opened on demand and cached in the layer records, so forget_host_layers has
 * to run before a pass that needs new ones.
 */
#include "dx_drawing.h"

#include <cmath>

#include "cad_text.h"

namespace dova::cad {

namespace {

constexpr int32_t frozen_flag_only = 1;
constexpr int32_t new_layer_kind = 0;

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// The name as a zero-terminated text sees it.
std::string c_name(std::string_view name) { return std::string(name.substr(0, name.find('\0'))); }

}  // namespace

void dx_drawing::add_layer(const dxf::dxf_layer& layer) {
    layers_.push_back({layer, nullptr});
    layer_index_.emplace(c_name(layer.name), layers_.size() - 1);
}

void dx_drawing::add_line_type(const dxf::dxf_line_type& type) {
    double length = 0;
    // Dashes and gaps carry opposite signs, so magnitudes are summed: 0.5, -0.5 gives 1.0 and
    // stays a pattern, where a plain sum would give 0 and draw solid.
    for (const double d : type.pattern) length += std::fabs(d);
    // A pattern of no length (or none at all) draws solid.
    if (!(length > 0) || !std::isfinite(length)) return;
    patterns_.emplace(upper(type.name), type.pattern);
}

std::string_view dx_drawing::entity_layer(const dxf::dxf_entity_common& entity, const dx_inherited* around) const {
    if (around && (entity.layer.empty() || c_name(entity.layer) == "0")) return around->layer;
    return entity.layer;
}

std::string dx_drawing::line_type_of(const dxf::dxf_entity_common& entity, const dx_inherited* around) const {
    std::string name = upper(entity.line_type);
    if (name == "BYBLOCK") return around ? around->line_type : std::string("CONTINUOUS");
    if (name.empty() || name == "BYLAYER") {
        // The resolved layer counts, not the entity's own: on layer "0" with BYLAYER inside an
        // insert on "WALLS", the line type of "WALLS" is used.
        const auto layer = layer_index_.find(c_name(entity_layer(entity, around)));
        name = layer == layer_index_.end() ? std::string() : upper(layers_[layer->second].layer.line_type);
        // A layer's own line type cannot be "BYBLOCK" or "BYLAYER": drawn solid.
        if (name == "BYBLOCK" || name == "BYLAYER") name.clear();
    }
    return name.empty() ? std::string("CONTINUOUS") : name;
}

const std::vector<double>& dx_drawing::dash_pattern(const dxf::dxf_entity_common& entity,
                                                    const dx_inherited* around) const {
    static const std::vector<double> solid;
    const auto found = patterns_.find(line_type_of(entity, around));
    return found == patterns_.end() ? solid : found->second;
}

dx_ifaceBlock& dx_drawing::add_block(const dxf::dxf_block& block) {
    // Each block has its own allocation, so the returned reference and the pointer in block_index_
    // stay valid when the vector grows.
    blocks_.push_back(std::make_unique<dx_ifaceBlock>());
    dx_ifaceBlock& b = *blocks_.back();
    b.block = block;
    block_index_.emplace(block.name, &b);
    return b;
}

void* dx_drawing::host_layer_for(std::string_view name, host_open_layer_fn open_layer) {
    const std::string key = c_name(name);
    auto found = layer_index_.find(key);
    if (found == layer_index_.end()) {
        dxf::dxf_layer fresh;  // colour 7, line type CONTINUOUS
        fresh.name = key;
        add_layer(fresh);
        found = layer_index_.find(key);
    }
    dx_layer_record& record = layers_[found->second];
    if (record.host_layer) return record.host_layer;
    // Flags 1 with colour -7 gives null, while flags 0 or 5 with colour -7 still open the layer.
    if (record.layer.flags == frozen_flag_only && record.layer.colour < 0) return nullptr;
    if (!open_layer) return nullptr;
    const std::string host_name = utf8_to_cp936_string(key);
    record.host_layer = open_layer(host_context, host_name.c_str(), new_layer_kind);
    return record.host_layer;
}

void dx_drawing::forget_host_layers() {
    for (dx_layer_record& r : layers_) r.host_layer = nullptr;
}

const dx_ifaceBlock* dx_drawing::find_block(std::string_view name) const {
    const auto found = block_index_.find(std::string(name));
    return found == block_index_.end() ? nullptr : found->second;
}

}  // namespace dova::cad
