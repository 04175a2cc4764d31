#pragma once

#include <span>

#include "dynlib/dynlib.h"

namespace dova::boardcore {

// The binders' common ground: a bound library stays open for the life of
// the process (dova::platform::keep_library_open), since the binders'
// tables point into it; the binders publish a table only when every
// required entry is bound.
bool every_entry_bound(std::span<const dova::platform::entry_binding> entries);

}  // namespace dova::boardcore
