#pragma once

#include "cad_transform.h"
#include "common/plugin_contract.h"
#include "dx_drawing.h"
#include "round_aperture_cache.h"

// One emission pass: the kept drawing's model-space entities turned into
// host callbacks, each on the host layer of its DXF layer. Every drawing
// callback gets -1 as the int the host ignores and polarity 1 (dark).
namespace dova::cad {

struct cad_pass {
    const reader_callbacks& host;
    dx_drawing& drawing;
    cad_transform_stack& stack;
    round_aperture_cache& cache;
};

void convert_model_space(cad_pass& pass);
// layer: the host layer an enclosing insert passes down, or null.
void convert_entity(cad_pass& pass, void* layer, const dxf::dxf_entity& entity);

// The host layer of an entity: its own layer's when it names one, else the
// one passed down, else the layer of the empty name. Null: skip the entity.
void* entity_layer(cad_pass& pass, void* passed, const dxf::dxf_entity_common& entity);

}  // namespace dova::cad
