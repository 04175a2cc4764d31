#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/gerber_out.h"
#include "common/polycalc_api.h"
#include "geometry/shape_list.h"

namespace dova::boardcore {

// The layer name of a Gerber file written without named segments: the
// path's last part (behind its last '/' or '\'), cut at its last '.'. A
// name whose only '.' leads becomes empty; "out/top.art.gbr" gives
// "top.art".
std::string gerber_layer_name_from_path(std::string_view path);

// Adds every shape of the outline to the list with arcs kept whole, each
// under its own tag moved away from zero by shift (the writer reads only
// the sign: dark or clear). Shapes beyond the tag list are dark. The pass
// reports from to to percent to the host's callback; false, the list left
// part filled, once the host asked to stop.
bool add_outline_for_gerber(polycalc_api::list list, const Tbase_shapeEx& outline, int32_t shift, int32_t from = 0,
                            int32_t to = 100);

// Hands the list to polycalc's Gerber writer with the layer name taken from
// the params' path (its second field). The writer's result; 0 when it is
// not bound or params is null.
int32_t write_calc_list_gerber(polycalc_api::list list, const gerber_out_params* params, int32_t oblong,
                               gerber_coord_formatter formatter);

}  // namespace dova::boardcore
