#pragma once

#include "dxf_records.h"

// Which unit a drawing's coordinates are in. The host's scale stays 1.0 for
// a DXF import, so the unit record at the bottom of the transform stack is
// the only place where millimetres become inches.
namespace dova::cad {

inline constexpr double inch_per_mm = 0.03937007874015748;  // 1 / 25.4

// "$INSUNITS" present: millimetres exactly when it is 4 (every other unit is
// taken as inches). Absent: millimetres when "$MEASUREMENT" is 1 or absent.
bool drawing_in_millimetres(const dxf::dxf_header& header);

// The factor from the drawing's unit to inches: inch_per_mm or 1.
double drawing_unit_scale(const dxf::dxf_header& header);

}  // namespace dova::cad
