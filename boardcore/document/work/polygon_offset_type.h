#pragma once

#include <cstdint>

namespace dova::boardcore {

// Keeps the user's corner join for later polygon offsets and hands it to
// polycalc through a list made for the purpose. 0 done; otherwise the
// polycalc binder's code (1 library missing, 2 an entry missing), nothing
// called.
int32_t give_polygon_offset_type(int32_t join_type);

}  // namespace dova::boardcore
