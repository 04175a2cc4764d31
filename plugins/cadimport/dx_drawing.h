#pragma once

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/plugin_contract.h"
#include "dxf_document.h"

// The drawing cadimport keeps from its read until the import ends, so it can
// emit it again at another scale. Nothing reaches the host while a file is
// parsed; the host layers are opened by name when an emission pass first
// needs them.
namespace dova::cad {

// A LAYER entry (its colour, and its own flags of group 70) with the host
// layer that the current pass opened for it.
struct dx_layer_record {
    dxf::dxf_layer layer;
    void* host_layer = nullptr;  // the host's sub-layer; null until opened in this pass
};

// A block definition, or the model space: the record and its entities in
// file order.
struct dx_ifaceBlock {
    dxf::dxf_block block;
    std::deque<dxf::dxf_entity> entities;
};

// What an INSERT hands the entities of its block: the layer that entities
// of layer "0" draw on, and the line type that "BYBLOCK" stands for (upper
// case; "CONTINUOUS" when the INSERT draws solid). Inside nested inserts
// each INSERT's own values are resolved through the one around it first.
struct dx_inherited {
    std::string layer;
    std::string line_type;
};

class dx_drawing {
public:
    dxf::dxf_header header;
    void* host_context = nullptr;  // the document of the last read or pass

    const std::deque<dx_layer_record>& layers() const { return layers_; }
    const std::vector<std::unique_ptr<dx_ifaceBlock>>& blocks() const { return blocks_; }
    dx_ifaceBlock& model_space() { return model_space_; }
    const dx_ifaceBlock& model_space() const { return model_space_; }

    void add_layer(const dxf::dxf_layer& layer);
    void add_line_type(const dxf::dxf_line_type& type);
    dx_ifaceBlock& add_block(const dxf::dxf_block& block);

    // The layer an entity draws on: its own, or for an entity of layer
    // "0" (or of none) inside an insert, the insert's (around: the
    // innermost insert being expanded, or null in model space).
    std::string_view entity_layer(const dxf::dxf_entity_common& entity, const dx_inherited* around) const;
    // The upper-case name of the line type an entity draws with: its own,
    // its layer's when it names none or "BYLAYER", the insert's for
    // "BYBLOCK" ("CONTINUOUS" outside any insert).
    std::string line_type_of(const dxf::dxf_entity_common& entity, const dx_inherited* around) const;
    // The dash pattern of that line type [drawing units]. Empty for a
    // solid line: "CONTINUOUS", a name the table lacks, or a pattern of no
    // length. Names compare regardless of case.
    const std::vector<double>& dash_pattern(const dxf::dxf_entity_common& entity,
                                            const dx_inherited* around = nullptr) const;

    // The host sub-layer for entities of the named layer, opened through
    // open_layer (with host_context, the name in code page 936, kind 0) the
    // first time the pass asks. Null for a frozen layer that is switched off
    // (own flags exactly 1, colour negative) and for a layer the host
    // refused; a refused layer is asked again at the next lookup. A name the
    // layer table lacks gets a record of its own. Names compare as
    // zero-terminated texts, case and bytes exactly.
    void* host_layer_for(std::string_view name, host_open_layer_fn open_layer);
    // Every record forgets its host layer: the next pass opens them anew.
    void forget_host_layers();

    // The first block of exactly that name, or null.
    const dx_ifaceBlock* find_block(std::string_view name) const;

private:
    // Deques: records stay where they are as the lists grow.
    std::deque<dx_layer_record> layers_;
    std::unordered_map<std::string, std::size_t> layer_index_;  // first record of each name
    std::unordered_map<std::string, std::vector<double>> patterns_;  // by upper-case name, first of each
    std::vector<std::unique_ptr<dx_ifaceBlock>> blocks_;
    std::unordered_map<std::string, const dx_ifaceBlock*> block_index_;  // first block of each name
    dx_ifaceBlock model_space_;
};

}  // namespace dova::cad
