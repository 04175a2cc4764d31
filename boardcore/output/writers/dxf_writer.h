#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dova::boardcore {

// DXF output: one R12 (AC1009) ASCII drawing, CR LF line ends, every number
// in the user's unit (inches times the export's scale). Every board layer
// becomes two DXF layers, its dark items and, named with "_N" appended, its
// clear items.

// The DXF layer names of the board layers in export order, two per layer.
// Merged names turn '.' into '_'. Both kinds turn line breaks, control
// characters, < > / \ " : ; ? * | = and the backquote into '_' (a DXF reader
// refuses them in a table name); an empty name becomes "L" and the layer's
// position from 1; a name met again gets "_2", "_3"... (bytes from 0x80 on
// stay: names are code page 936).
std::vector<std::string> dxf_layer_names(const std::vector<std::string>& board_names, bool merged);

// The DXF colour of entry k of the layer names: 1 to 7, never 0, which a
// reader takes as "by block".
int32_t dxf_layer_colour(size_t k);

// The bulge of an arc from start to end angle [degrees]: positive counter-
// clockwise (start below end), negative clockwise.
double dxf_bulge(double start_deg, double end_deg);

// Index of the diameter among the round blocks: the first within 3e-6,
// else a new entry appended.
size_t dxf_find_or_add_diameter(std::vector<double>& diameters, double diameter);

}  // namespace dova::boardcore
