// Flat exports: the clearance check and host drawing.
#include "common/dova_export.h"
#include "document/exports/check_exports.h"
#include "document/exports/flat_exports_p.h"

using namespace dova::boardcore;

// A code of 0 or more checks that layer; a negative code is the one's
// complement of the layer to check part to part.
DOVA_EXPORT int32_t _get_chk_safe(void* work, int32_t code, boardcore_progress_fn, boardcore_progress_fn progress,
                                  double gap, int32_t) noexcept {
    pcb_work* w = work_of(work);
    if (!w) return 0;
    return guarded<int32_t>(0, [&] {
        return code >= 0 ? w->check_clearance(code, progress, gap) : w->check_clearance_ex(-1 - code, progress, gap);
    });
}
BOARDCORE_CHECK_ROW(_get_chk_safe);

DOVA_EXPORT int32_t _bkdraw_pcb(void* work, int32_t, int32_t, void* layer_colour, void* circle, void* line,
                                void* polygon, void* layer_end, void* label) noexcept {
    pcb_work* w = work_of(work);
    if (!w) return 0;
    pcb_work::host_draw_callbacks cb;
    cb.layer_colour = reinterpret_cast<decltype(cb.layer_colour)>(layer_colour);
    cb.circle = reinterpret_cast<decltype(cb.circle)>(circle);
    cb.line = reinterpret_cast<decltype(cb.line)>(line);
    cb.polygon = reinterpret_cast<decltype(cb.polygon)>(polygon);
    cb.layer_end = reinterpret_cast<decltype(cb.layer_end)>(layer_end);
    cb.label = reinterpret_cast<decltype(cb.label)>(label);
    return guarded<int32_t>(0, [&] { return w->draw_via_host(cb); });
}
BOARDCORE_CHECK_ROW(_bkdraw_pcb);
