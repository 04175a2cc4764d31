#pragma once

#include <cstdint>

#include "common/geo_types.h"
#include "document/parts/pcb_package.h"
#include "document/parts/pcb_part.h"

namespace dova::boardcore {

// Copper layer kinds that carry nets: top, inner and bottom.
inline constexpr uint32_t layer_kind_top_copper = 11;
inline constexpr uint32_t layer_kind_bottom_copper = 21;
inline constexpr uint32_t layer_kind_inner_copper = 30;

// The centre of the box of the pin's pads on the board: mirrored in x when
// the part is, then turned by its angle, then moved to its position. A pin
// without pads stands at the part's origin.
geo_point placed_pin_centre(const pcb_part& part, const pcb_pin& pin);

// The net (1-based) the part's pin-net pairs give the pin number first;
// 0 when none does.
int32_t net_of_pin(const pcb_part& part, int32_t pin_number);

}  // namespace dova::boardcore
