#pragma once

// The layer features of a step: pads flashed with dictionary apertures,
// stroked lines, arcs and polylines, and filled contours.

#include "ipc_context.h"
#include "xml_stream.h"

namespace dova::ipc {

// A LayerFeature: its Sets go to the layer its layerRef names; skipped
// when there is no such layer or the host refused it.
void ipc_read_layer_feature(ipc_reader_context& ctx, streamed_element& feature);

}  // namespace dova::ipc
