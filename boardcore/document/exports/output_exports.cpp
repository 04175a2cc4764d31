// Flat exports: the board's Gerber, pad-lines Gerber and PDF files.
#include "common/dova_export.h"
#include "document/exports/flat_exports_p.h"

using namespace dova::boardcore;

namespace {

// _si_out_bp2's layer index that asks for the pad-lines file; every other
// index asks for a picture.
constexpr int32_t pad_lines_index = -1;

}  // namespace

DOVA_EXPORT int32_t _si_out_gbr(void* work, int32_t layer, const gerber_out_params* params, int32_t oblong,
                                gerber_coord_formatter formatter, int32_t mode) noexcept {
    pcb_work* w = work_of(work);
    if (!w) return 0;
    return guarded(0, [&] { return w->write_gerber(layer, params, oblong, formatter, mode); });
}
BOARDCORE_CHECK_ROW(_si_out_gbr);

// With the pad-lines index the first double is the pen diameter [in] and
// the rest is not read. The picture writer's indices answer 0 until it is
// built.
DOVA_EXPORT int32_t _si_out_bp2(void* work, int32_t layer, const char* path, double pen, double, void*, double*,
                                int32_t*, int32_t*) noexcept {
    pcb_work* w = work_of(work);
    if (!w || layer != pad_lines_index) return 0;
    return guarded(0, [&] { return w->write_pad_lines_gerber(path, pen); });
}
BOARDCORE_CHECK_ROW(_si_out_bp2);

DOVA_EXPORT int32_t _si_out_pdf(void* work, int32_t, const char* path, double scale) noexcept {
    pcb_work* w = work_of(work);
    if (!w) return 0;
    return guarded(0, [&] { return w->write_pdf(path, scale); });
}
BOARDCORE_CHECK_ROW(_si_out_pdf);

DOVA_EXPORT int32_t _si_out_dxf(void* work, double scale, const char* path) noexcept {
    pcb_work* w = work_of(work);
    if (!w) return 0;
    return guarded(0, [&] { return w->write_dxf(scale, path); });
}
BOARDCORE_CHECK_ROW(_si_out_dxf);

// The second argument is not read.
DOVA_EXPORT int32_t _si_out_cam(void* work, int32_t, const char* path) noexcept {
    pcb_work* w = work_of(work);
    if (!w) return 0;
    return guarded(0, [&] { return w->write_cam(path); });
}
BOARDCORE_CHECK_ROW(_si_out_cam);
