// Flat export: components from placement data, deleting the selected parts
// and selecting parts of a package and side.
#include "common/dova_export.h"
#include "document/exports/flat_exports_p.h"

using namespace dova::boardcore;

DOVA_EXPORT int32_t _xy_gbr_to_cad(void* work, int32_t op, void* chooser) noexcept {
    pcb_work* w = work_of(work);
    if (!w) return 0;
    const auto choose = reinterpret_cast<pcb_work::placement_chooser>(chooser);
    return guarded<int32_t>(0, [&] { return w->extract_components_xy(op, choose); });
}
BOARDCORE_CHECK_ROW(_xy_gbr_to_cad);
