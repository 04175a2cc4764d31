#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "odb_line_reader.h"
#include "odb_state.h"
#include "odb_user_symbol.h"

namespace dova::odb {

// The host layer kind of a layer listed among the job's drill layers.
inline constexpr int32_t odb_drill_layer_kind = 50;

// Reads one layer's features file into the host. Opens the host layer
// (kind 50 for a drill layer, else 0), which becomes the module's current
// sub-layer; makes every "$" symbol an aperture (a user symbol of library
// wins over a standard name); then hands on pads as flashes, lines and
// arcs as traces, each surface as regions in a sub-layer of its own, and
// texts as strokes of the job's font. Lengths reach the host in inches.
//
// A record whose symbol lies outside the table, or that cannot be read, is
// passed over and the rest read; a pad, line or arc beyond reach is passed
// over with a line "odbimport: FILE:LINE: ..." on standard output (FILE:
// steps/STEP/layers/LAYER/features; the first hundred of a layer, then
// their count); a file that cannot be opened leaves the
// layer empty; a layer or surface sub-layer the host refuses is not read.
void odb_read_layer_features(odb_module_state& state, const odb_user_symbol_library& library,
                             const std::string& layer_name, const std::filesystem::path& path);
void odb_read_layer_features(odb_module_state& state, const odb_user_symbol_library& library,
                             const std::string& layer_name, odb_line_reader& lines);

}  // namespace dova::odb
