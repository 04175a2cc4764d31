#pragma once

// A Step of the CadData: its layer features.

#include "ipc_context.h"

namespace dova::ipc {

void ipc_read_step(ipc_reader_context& ctx, const xml_element& step);

}  // namespace dova::ipc
