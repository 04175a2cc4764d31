#pragma once

#include "common/polycalc_api.h"

namespace polycalc {

// Progress of a list operation, as the flat entries take it.
using calc_progress_callback = polycalc_api::progress_fn;

}  // namespace polycalc
