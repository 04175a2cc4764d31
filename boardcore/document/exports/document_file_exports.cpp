// Flat exports: the clipboard file and the inspection image.
#include "common/dova_export.h"
#include "document/exports/document_file_exports.h"
#include "document/exports/flat_exports_p.h"

using namespace dova::boardcore;

// Both shells turn the opaque handle into a pcb_work and leave the whole job to it, handing their
// other arguments on as they came. False means either that the handle gave no document or that the
// job failed.
DOVA_EXPORT bool _savetostreamselected(void* work, double* rect, double* ref, int32_t mode) noexcept {
    pcb_work* w = work_of(work);
    if (!w) return false;
    return guarded(false, [&] { return w->transfer_clipboard(rect, ref, mode); });
}
BOARDCORE_CHECK_ROW(_savetostreamselected);

DOVA_EXPORT bool _save_aoi_imagefile(void* work, const char* path) noexcept {
    pcb_work* w = work_of(work);
    if (!w) return false;
    return guarded(false, [&] { return w->save_aoi_image(path); });
}
BOARDCORE_CHECK_ROW(_save_aoi_imagefile);
