#include "cad_convert.h"

namespace dova::cad {

namespace {

constexpr int32_t ignored = -1;
constexpr int32_t dark = 1;

void convert_line(cad_pass& pass, void* layer, const dxf::dxf_line& line) {
    if (!pass.host.add_trace) return;
    geo_point points[2] = {{line.start.x, line.start.y}, {line.end.x, line.end.y}};
    pass.stack.transform_points(points);
    const int32_t dcode = round_aperture_for_width(pass.cache, pass.stack, pass.host, layer, 0.0);
    pass.host.add_trace(layer, ignored, dcode, dark, points, 2);
}

}  // namespace

void* entity_layer(cad_pass& pass, void* passed, const dxf::dxf_entity_common& entity) {
    if (entity.layer.empty() && passed) return passed;
    return pass.drawing.host_layer_for(entity.layer, pass.host.open_layer);
}

void convert_entity(cad_pass& pass, void* passed, const dxf::dxf_entity& entity) {
    // An insert of a block the drawing lacks is dropped before its layer is looked at.
    if (const auto* insert = std::get_if<dxf::dxf_insert>(&entity))
        if (!pass.drawing.find_block(insert->block)) return;
    void* layer = entity_layer(pass, passed, dxf::entity_common(entity));
    if (!layer) return;
    if (const auto* line = std::get_if<dxf::dxf_line>(&entity)) convert_line(pass, layer, *line);
}

void convert_model_space(cad_pass& pass) {
    for (const dxf::dxf_entity& e : pass.drawing.model_space().entities) convert_entity(pass, nullptr, e);
}

}  // namespace dova::cad
