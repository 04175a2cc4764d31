// Flat exports: layers built from other layers, the board material and the
// component layers.
#include "document/exports/layer_build_exports.h"

#include <span>

#include "common/dova_export.h"
#include "document/exports/flat_exports_p.h"

using namespace dova::boardcore;

DOVA_EXPORT int32_t _make_fr4_lay(void* work, int32_t show) noexcept {
    pcb_work* w = work_of(work);
    if (!w) return 0;
    return guarded<int32_t>(0, [&] { return w->show_fr4_layer(show); });
}
BOARDCORE_CHECK_ROW(_make_fr4_lay);

DOVA_EXPORT void _get_comp_pcblayers(void* work, int32_t remove_old, const void* specs, int32_t count) noexcept {
    pcb_work* w = work_of(work);
    if (!w || !specs || count <= 0) return;
    const std::span<const component_layer_spec> list(static_cast<const component_layer_spec*>(specs),
                                                     static_cast<size_t>(count));
    guarded([&] { w->make_component_layers(remove_old != 0, list); });
}
BOARDCORE_CHECK_ROW(_get_comp_pcblayers);
