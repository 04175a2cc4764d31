#pragma once

#include "cad_convert.h"

// The conversion of each entity kind, on its resolved host layer.
namespace dova::cad {

inline constexpr int32_t ignored_int = -1;
inline constexpr int32_t dark = 1;

// The D-code of the round aperture of width 0 that lines and curves draw with.
int32_t width0_dcode(cad_pass& pass, void* layer);
// host_add_arc_trace, or the flattened path as a trace for a host without it.
void send_arc_trace(cad_pass& pass, void* layer, int32_t dcode, std::vector<arc_vertex>& records);

// The entity's dash pattern in host units (its line type's, times the
// drawing's $LTSCALE, the entity's own scale and the placement's); empty
// for a solid line.
std::vector<double> host_dash_pattern(const cad_pass& pass, const dxf::dxf_entity_common& e);
// Each dash the pattern cuts the path (host units) into, as a trace with
// dcode. False, with nothing sent, when the pattern is empty or would cut
// the path into too many pieces: the caller then draws the path whole.
bool send_dashes(cad_pass& pass, void* layer, int32_t dcode, const std::vector<double>& pattern,
                 const std::vector<geo_point>& path);

void convert_line(cad_pass& pass, void* layer, const dxf::dxf_line& e);
void convert_circle(cad_pass& pass, void* layer, const dxf::dxf_circle& e);
void convert_arc(cad_pass& pass, void* layer, const dxf::dxf_arc& e);
void convert_ellipse(cad_pass& pass, void* layer, const dxf::dxf_ellipse& e);
void convert_solid(cad_pass& pass, void* layer, const dxf::dxf_solid& e);
void convert_spline(cad_pass& pass, void* layer, const dxf::dxf_spline& e);
void convert_text(cad_pass& pass, void* layer, const dxf::dxf_text& e);
void convert_mtext(cad_pass& pass, void* layer, const dxf::dxf_mtext& e);
void convert_lwpolyline(cad_pass& pass, void* layer, const dxf::dxf_lwpolyline& e);
void convert_polyline(cad_pass& pass, void* layer, const dxf::dxf_polyline& e);
void convert_hatch(cad_pass& pass, void* layer, const dxf::dxf_hatch& e);

}  // namespace dova::cad
