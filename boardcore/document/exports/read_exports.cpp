// Flat exports: reading files into a document, and the kept DXF/DWG read.
#include "common/dova_export.h"
#include "document/exports/flat_exports_p.h"
#include "document/exports/read_exports.h"
#include "document/reading/reader_host.h"
#include "document/work/settings.h"
#include "geometry/list_progress.h"

using namespace dova::boardcore;

DOVA_EXPORT int32_t _readGerbData(void* work, const void* path, boardcore_progress_fn progress, int32_t type,
                                  void* option) noexcept {
    pcb_work* w = work_of(work);
    if (!w) return 0;
    return guarded<int32_t>(0, [&] {
        const host_progress_scope reporting(progress);
        const int32_t result = w->read_file(path, progress, type, option);
        // A stopped read left the document as it was, history included.
        if (host_asked_to_stop()) return 0;
        // Undo cannot reach back before a read.
        w->history.reset();
        w->modified = 1;
        w->rebuild_bom_groups();
        return result;
    });
}
BOARDCORE_CHECK_ROW(_readGerbData);

DOVA_EXPORT int32_t _readGerbData_tolay(void* work, const void* path, boardcore_progress_fn progress, int32_t type,
                                        void* option, int32_t layer_index) noexcept {
    pcb_work* w = work_of(work);
    if (!w) return 0;
    return guarded<int32_t>(0, [&] {
        const host_progress_scope reporting(progress);
        return w->read_file_to_outline_layer(path, progress, type, option, layer_index);
    });
}
BOARDCORE_CHECK_ROW(_readGerbData_tolay);

DOVA_EXPORT int32_t _readGerbData_error_ret(void* work) noexcept {
    pcb_work* w = work_of(work);
    if (!w) return 0;
    return guarded<int32_t>(0, [&] { return w->make_error_layer(); });
}
BOARDCORE_CHECK_ROW(_readGerbData_error_ret);

// Without a kept DXF/DWG read there is nothing to emit again: 0.
DOVA_EXPORT int32_t _dxf_re_load(void* work, double scale) noexcept {
    pcb_work* w = work_of(work);
    if (!w) return 0;
    return guarded<int32_t>(0, [&] { return cad_read_again(*w, scale); });
}
BOARDCORE_CHECK_ROW(_dxf_re_load);

DOVA_EXPORT int32_t _dxf_read_end() noexcept {
    guarded([] { cad_read_end(); });
    return 1;
}
BOARDCORE_CHECK_ROW(_dxf_read_end);
