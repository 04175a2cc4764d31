// Flat export: moving the drawing origin.
#include "common/dova_export.h"
#include "document/exports/check_exports.h"
#include "document/exports/flat_exports_p.h"

using namespace dova::boardcore;

// Moves the document's origin by the host's offset, and does nothing when the handle or the offset
// is null.
DOVA_EXPORT void _pcbLayerMoveLayerOrg(void* work, const geo_point* offset) noexcept {
    pcb_work* w = work_of(work);
    if (!w || !offset) return;
    guarded([&] { w->shift_origin(*offset); });
}
BOARDCORE_CHECK_ROW(_pcbLayerMoveLayerOrg);
