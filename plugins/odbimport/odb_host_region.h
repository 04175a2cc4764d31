#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "common/geo_types.h"
#include "odb_contour.h"
#include "odb_state.h"

namespace dova::odb {

// Hands one contour (file units times factor) to the host as a region of
// that polarity: as arcs through slot 26, or, for a host that registered
// without it, flattened through slot 10. A contour with a length outside
// what the host takes is passed over; false then, true when it was sent or
// the host has neither slot.
bool odb_send_contour(odb_module_state& state, void* sub, bool dark, std::span<const contour_vertex> contour,
                      double factor, std::vector<arc_vertex>& scratch);

// Opens (region_begin_marker) or closes (region_end_marker) one region of
// several contours on the host, through the slot odb_send_contour uses.
void odb_region_mark(odb_module_state& state, void* sub, int32_t marker);

}  // namespace dova::odb
