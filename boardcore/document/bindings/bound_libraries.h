#pragma once

#include <span>

#include "dynlib/dynlib.h"

namespace dova::boardcore {

// The binders' common ground. A bound library stays open for the life of
// the process, since the binders' tables point into it; the binders
// publish a table only when every required entry is bound.
void keep_library_open(dova::platform::dynamic_library library);
bool every_entry_bound(std::span<const dova::platform::entry_binding> entries);

}  // namespace dova::boardcore
