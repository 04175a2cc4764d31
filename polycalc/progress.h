#pragma once

#include <cstdint>

namespace polycalc {

// Progress of a list operation: (percentage, remainder of the percentage
// division, a further word some operations pass). The result is ignored.
using calc_progress_callback = int32_t (*)(uint32_t percent, uint32_t remainder, uint32_t count);

}  // namespace polycalc
