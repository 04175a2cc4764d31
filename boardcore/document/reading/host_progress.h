#pragma once

#include <cstdint>

#include "geometry/list_progress.h"

namespace dova::boardcore {

// The host's callback (geometry/list_progress.h) in the form polycalc's list
// operations take; only the percent reaches the host.
int32_t forward_progress_to_host(uint32_t percent, uint32_t remainder, uint32_t count);
// The polycalc progress callback of operations that report nothing.
int32_t ignore_progress(uint32_t percent, uint32_t remainder, uint32_t count);

}  // namespace dova::boardcore
