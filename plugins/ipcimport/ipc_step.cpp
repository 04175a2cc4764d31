/*
 * Walks one Step child by child, handing each child to the reader for its element name and passing
 * over other names. The step's path goes into the shared context before the walk because the
 * placement checks report against it.
 */
#include "ipc_step.h"

#include "ipc_component.h"
#include "ipc_features.h"
#include "ipc_package.h"
#include "ipc_poly.h"

namespace dova::ipc {
namespace {

// The board outline and its cut-outs, drawn as outlines without an
// aperture on the layer that holds the apertures ("Profile").
void read_profile(ipc_reader_context& ctx, const xml_element& profile, std::size_t line) {
    const std::string where = ctx.step_path + "/Profile";
    for_each_child(profile, [&](const xml_element& c) {
        if (!is(c, "Polygon") && !is(c, "Cutout")) return;
        // One outline that unplaceable refuses is left out alone; its siblings are still traced.
        if (!ctx.unplaceable(c, line, where)) ctx.trace(ctx.aperture_sub, 0, ipc_read_poly_element(ctx, c).points);
    });
}

}  // namespace

void ipc_read_step(ipc_reader_context& ctx, streamed_element& step) {
    const std::string* name = attr_text(step.head(), "name");
    ctx.step_path = "Step[@name='" + (name ? *name : std::string()) + "']";
    step.for_each_child([&](streamed_element& c) {
        if (is(c, "Profile")) {
            read_profile(ctx, c.whole(), c.line());
        } else if (is(c, "Package")) {
            ipc_read_package(ctx, c.whole(), c.line());
        } else if (is(c, "Component")) {
            const xml_element& component = c.whole();
            if (!ctx.unplaceable(component, c.line(), ctx.step_path)) ipc_read_component(ctx, component);
        } else if (is(c, "LayerFeature")) {
            // Handed on unparsed, unlike the branches above: calling whole() here would build the
            // entire layer's tree at once.
            ipc_read_layer_feature(ctx, c);
        }
    });
}

}  // namespace dova::ipc
