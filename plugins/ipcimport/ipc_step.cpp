#include "ipc_step.h"

#include "ipc_component.h"
#include "ipc_features.h"
#include "ipc_package.h"
#include "ipc_poly.h"

namespace dova::ipc {
namespace {

// The board outline and its cut-outs, drawn as outlines without an
// aperture on the layer that holds the apertures ("Profile").
void read_profile(ipc_reader_context& ctx, const xml_element& profile) {
    for_each_child(profile, [&](const xml_element& c) {
        if (is(c, "Polygon") || is(c, "Cutout")) ctx.trace(ctx.aperture_sub, 0, ipc_read_poly_element(ctx, c).points);
    });
}

}  // namespace

void ipc_read_step(ipc_reader_context& ctx, streamed_element& step) {
    step.for_each_child([&](streamed_element& c) {
        if (is(c, "Profile")) read_profile(ctx, c.whole());
        else if (is(c, "Package")) ipc_read_package(ctx, c.whole());
        else if (is(c, "Component")) ipc_read_component(ctx, c.whole());
        else if (is(c, "LayerFeature")) ipc_read_layer_feature(ctx, c);
    });
}

}  // namespace dova::ipc
