// The visible board handed to the host as plain geometry, layer by layer:
// what printing draws.
#include "document/bindings/polycalc_binding.h"
#include "document/work/pcb_work.h"
#include "document/work/settings.h"
#include "output/calc_list_handle.h"
#include "output/calc_outline.h"
#include "output/calc_shape_adders.h"
#include "output/calc_switches.h"

namespace dova::boardcore {

namespace {

// The host's label receiver for one call; the previous one comes back on
// every way out, so later label drawing never reaches a finished print job.
class label_receiver_guard {
public:
    explicit label_receiver_guard(flash_label_fn receiver) : saved_(host_text_callback.exchange(receiver)) {}
    ~label_receiver_guard() { host_text_callback = saved_; }
    label_receiver_guard(const label_receiver_guard&) = delete;
    label_receiver_guard& operator=(const label_receiver_guard&) = delete;

private:
    flash_label_fn saved_;
};

void send_primitives(polycalc_api::list list, const pcb_work::host_draw_callbacks& cb) {
    const polycalc_table& pc = polycalc();
    if (!pc.rewind || !pc.read) return;
    pc.rewind(list);
    calc_object o;
    while (calc_read_next(list, o)) {
        switch (o.kind) {
        case polycalc_api::read_round:
            if (cb.circle) cb.circle(o.a.x, o.a.y, o.va);
            break;
        case polycalc_api::read_polygon:
            if (cb.polygon && o.data && o.count > 0) cb.polygon(static_cast<const geo_point*>(o.data), o.count);
            break;
        case polycalc_api::read_line:
            if (cb.line) cb.line(o.a.x, o.a.y, o.b.x, o.b.y, o.va);
            break;
        case polycalc_api::read_rect: {
            const geo_point corners[4] = {{o.a.x, o.a.y}, {o.a.x, o.b.y}, {o.b.x, o.b.y}, {o.b.x, o.a.y}};
            if (cb.polygon) cb.polygon(corners, 4);
            break;
        }
        default:
            break;
        }
    }
}

}  // namespace

int32_t pcb_work::draw_via_host(const host_draw_callbacks& cb) {
    // Arcs are flattened and labels reach the host only while this call runs.
    const calc_switch_guard flat(calc_flatten_arcs, true);
    const label_receiver_guard labels(cb.label);
    bind_polycalc();
    const polycalc_table& pc = polycalc();
    for (int32_t i = 0; i < layer_count(); ++i) {
        gbr_layer& l = *layers[static_cast<size_t>(i)];
        if (!l.visible) continue;
        if (cb.layer_colour) cb.layer_colour(static_cast<int32_t>(l.colour), i);
        if (l.build_merged_outline() && pc.create && pc.destroy) {
            calc_list_handle list(pc);
            if (list.get()) {
                for (int32_t k = 0; k < l.merged_outline.size(); ++k) add_shape_to_calc(list.get(), l.merged_outline.at(k));
                l.emit_flash_labels();
                send_primitives(list.get(), cb);
            }
        }
        if (cb.layer_end) cb.layer_end();
    }
    return layer_count();
}

}  // namespace dova::boardcore
