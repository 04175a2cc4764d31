// Flat exports: layers built from other layers, the board material and the
// component layers, and the two-up panel of a board and its other side.
#include "document/exports/layer_build_exports.h"

#include <span>

#include "common/dova_export.h"
#include "document/exports/flat_exports_p.h"

using namespace dova::boardcore;

// Builds new layers in a document from the ones it has. Each shell turns the host's handle into a
// pcb_work, gives up early on a null one, and runs a single pcb_work method under the guard, so a
// failure inside comes back as 0 or, from the void shell, as nothing.
DOVA_EXPORT int32_t _make_fr4_lay(void* work, int32_t show) noexcept {
    pcb_work* w = work_of(work);
    if (!w) return 0;
    return guarded<int32_t>(0, [&] { return w->show_fr4_layer(show); });
}
BOARDCORE_CHECK_ROW(_make_fr4_lay);

DOVA_EXPORT void _get_comp_pcblayers(void* work, int32_t remove_old, const void* specs, int32_t count) noexcept {
    pcb_work* w = work_of(work);
    // The count is tested before the cast below, as a negative one would turn into a huge size_t.
    if (!w || !specs || count <= 0) return;
    // The span only views the host's array, which must hold count records and stay in place during
    // the call.
    const std::span<const component_layer_spec> list(static_cast<const component_layer_spec*>(specs),
                                                     static_cast<size_t>(count));
    guarded([&] { w->make_component_layers(remove_old != 0, list); });
}
BOARDCORE_CHECK_ROW(_get_comp_pcblayers);

DOVA_EXPORT int32_t _get_lay_conf_tb(void* work, int32_t* pairs, int32_t pair_count, const int32_t* others,
                                     int32_t other_count, double gap, int32_t arrangement, int32_t remove_bottom,
                                     int32_t remove_other, const char* const* names) noexcept {
    pcb_work* w = work_of(work);
    if (!w) return 0;
    return guarded<int32_t>(0, [&] {
        // Only the handle is checked here; the pointers and counts go on as the host gave them.
        return w->layer_config_table(pairs, pair_count, others, other_count, gap, arrangement, remove_bottom,
                                     remove_other, names);
    });
}
BOARDCORE_CHECK_ROW(_get_lay_conf_tb);
