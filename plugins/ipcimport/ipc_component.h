#pragma once

// Components of a step: placed parts on the packages read before them.

#include "ipc_context.h"

namespace dova::ipc {

// A Component: a host part on the package its packageRef names, on the
// bottom when its layerRef names a BOTTOM layer or is "BOTTOM". Skipped,
// with a line on standard output, without refDes or packageRef or when
// no package of that name came before it.
void ipc_read_component(ipc_reader_context& ctx, const xml_element& component);

}  // namespace dova::ipc
