// Flat exports of the named-object and part-template libraries.
#include "common/dova_export.h"
#include "document/exports/flat_exports_p.h"

using namespace dova::boardcore;

// Passes the host's library commands to the document: each shell turns the handle into a pcb_work,
// forwards its arguments unchecked and returns the 64-bit result, with 0 for a null handle or an
// exception.
DOVA_EXPORT int64_t _select_Named(void* work, int32_t command, int32_t a, int32_t b, int32_t c, double* p6,
                                  void** p7) noexcept {
    pcb_work* w = work_of(work);
    if (!w) return 0;
    return guarded<int64_t>(0, [&] { return w->named_objects_command(command, a, b, c, p6, p7); });
}
BOARDCORE_CHECK_ROW(_select_Named);

DOVA_EXPORT int64_t _select_Named_Part(void* work, int32_t code, int32_t e, int32_t a4, int32_t a5, int32_t a6,
                                       int32_t a7, void* p8, const char* p9, void*, void* p11, void* p12) noexcept {
    pcb_work* w = work_of(work);
    if (!w) return 0;
    // The unnamed pointer between p9 and p11 is accepted but not passed on.
    return guarded<int64_t>(0, [&] { return w->named_parts_command(code, e, a4, a5, a6, a7, p8, p9, p11, p12); });
}
BOARDCORE_CHECK_ROW(_select_Named_Part);
