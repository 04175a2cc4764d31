/*
 * Turns one component element into an ipc_part and hands it to the context, which places it
 * through the host. The package is looked up by name at that moment, so packages have to be added
 * before the components that use them.
 */
#include "ipc_component.h"

#include <cstdio>
#include <string>

namespace dova::ipc {
namespace {

// A missing layerRef or an unknown layer name counts as the top side.
bool on_bottom(const ipc_reader_context& ctx, const std::string* layer_ref) {
    return layer_ref && (*layer_ref == "BOTTOM" || ctx.layer_bottom(*layer_ref));
}

}  // namespace

void ipc_read_component(ipc_reader_context& ctx, const xml_element& component) {
    const std::string* ref_des = attr_text(component, "refDes");
    const std::string* package_ref = attr_text(component, "packageRef");
    if (!ref_des || !package_ref) {
        std::printf("component without refDes or packageRef skipped\r\n");
        return;
    }
    ipc_part part;
    part.package = ctx.package(*package_ref);
    if (!part.package) {
        std::printf("component %.*s: no package %.*s before it, skipped\r\n", ipc_logged_name_max, ref_des->c_str(),
                    ipc_logged_name_max, package_ref->c_str());
        return;
    }
    // The name and part number only view the attribute strings; add_part converts them before this
    // function returns.
    part.name = *ref_des;
    if (const std::string* number = attr_text(component, "part")) part.part_number = *number;
    part.bottom = on_bottom(ctx, attr_text(component, "layerRef"));
    // Held back until the children are read, since the final angle depends on the mirror flag too:
    // a mirrored bottom part at 90 is placed at 270.
    double rotation = 0;
    for_each_child(component, [&](const xml_element& c) {
        if (is(c, "Location")) {
            part.x = attr_double(c, "x");
            part.y = attr_double(c, "y");
        } else if (is(c, "Xform")) {
            rotation = attr_double(c, "rotation");
            part.mirror = part.mirror || attr_flag(c, "mirror");  // once mirrored, it stays so
        }
    });
    // A part mirrored onto the bottom turns the other way as seen from the top.
    part.angle = part.mirror && part.bottom ? 360 - rotation : rotation;
    ctx.add_part(part);
}

}  // namespace dova::ipc
