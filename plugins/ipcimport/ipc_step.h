#pragma once

// A Step of the CadData: the board profile, packages, components and
// layer features, in document order.

#include "ipc_context.h"
#include "xml_stream.h"

namespace dova::ipc {

void ipc_read_step(ipc_reader_context& ctx, streamed_element& step);

}  // namespace dova::ipc
