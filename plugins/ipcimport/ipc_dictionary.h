#pragma once

// The Content dictionaries: line and fill descriptions, and the standard
// and user primitives that become host apertures.

#include <vector>

#include "common/geo_types.h"
#include "ipc_context.h"

namespace dova::ipc {

void ipc_read_line_desc_dictionary(ipc_reader_context& ctx, const xml_element& dictionary);
void ipc_read_fill_desc_dictionary(ipc_reader_context& ctx, const xml_element& dictionary);
// An EntryStandard: one aperture per shape it holds, one record in all.
void ipc_read_entry_standard(ipc_reader_context& ctx, const xml_element& entry);
// An EntryUser: one aperture and record per UserSpecial.
void ipc_read_entry_user(ipc_reader_context& ctx, const xml_element& entry);

// The outline of a rectangle of width and height centred on the origin
// whose corners named by the flags (upper right, upper left, lower left,
// lower right) are rounded with radius r: 90 points per rounded corner,
// one per square corner, counter-clockwise from angle 0.
std::vector<geo_point> ipc_rounded_rect_outline(double width, double height, double r, const bool rounded[4]);

}  // namespace dova::ipc
