#pragma once

#include <cstdint>

#include "common/polycalc_api.h"

namespace dova::boardcore {

class gbr_dcode_table;
class gbr_sublayer;

// gbr_layer::add_items_from_calc_list into any sub-layer, apertures found
// or made in table (null: objects that need one add nothing). Returns the
// number of items added.
int32_t add_calc_list_items(gbr_sublayer& target, gbr_dcode_table* table, polycalc_api::list list, bool use_tags);

}  // namespace dova::boardcore
