#include "ipc_step.h"

#include "ipc_features.h"

namespace dova::ipc {

void ipc_read_step(ipc_reader_context& ctx, const xml_element& step) {
    for_each_child(step, [&](const xml_element& c) {
        if (is(c, "LayerFeature")) ipc_read_layer_feature(ctx, c);
    });
}

}  // namespace dova::ipc
