// Flat exports: the board's Gerber, pad-lines Gerber, PDF, DXF and CAM
// files, its pictures, and QR codes read from the selection.
#include <span>

#include "common/dova_export.h"
#include "document/exports/flat_exports_p.h"
#include "geometry/list_progress.h"

using namespace dova::boardcore;

namespace {

// _si_out_bp2's layer index that asks for the pad-lines file; every other
// index asks for a picture.
constexpr int32_t pad_lines_index = -1;

// The file writers' entries take no progress callback: they report to the
// one the host set last, as the checks and the stencil jobs do. A stop
// answered through it before the file is whole ends the write with 0, and
// an earlier file of the name stays as it was.
template <class Write>
int32_t reporting_write(Write&& write) noexcept {
    return guarded(0, [&] {
        const host_progress_scope reporting(host_progress_callback.load());
        return write();
    });
}

}  // namespace

DOVA_EXPORT int32_t _si_out_gbr(void* work, int32_t layer, const gerber_out_params* params, int32_t oblong,
                                gerber_coord_formatter formatter, int32_t mode) noexcept {
    pcb_work* w = work_of(work);
    if (!w) return 0;
    return reporting_write([&] { return w->write_gerber(layer, params, oblong, formatter, mode); });
}
BOARDCORE_CHECK_ROW(_si_out_gbr);

// With the pad-lines index the first double is the pen diameter [in] and
// the rest is not read; every other index writes the picture of the view,
// the doubles being the x and y resolutions [px/in].
DOVA_EXPORT int32_t _si_out_bp2(void* work, int32_t layer, const char* path, double a, double b, void*,
                                double* margin, int32_t* width, int32_t* height) noexcept {
    pcb_work* w = work_of(work);
    if (!w) return 0;
    if (layer == pad_lines_index) return reporting_write([&] { return w->write_pad_lines_gerber(path, a); });
    // The picture borrows the document's draw object and boardpaint's
    // raster library, which the view paints with: it runs where the view
    // does and reports nothing.
    if (!margin || !width || !height) return 0;
    return guarded(0, [&] { return w->write_bitmap(path, a, b, *margin, *width, *height); });
}
BOARDCORE_CHECK_ROW(_si_out_bp2);

DOVA_EXPORT int32_t _si_out_pdf(void* work, int32_t, const char* path, double scale) noexcept {
    pcb_work* w = work_of(work);
    if (!w) return 0;
    return reporting_write([&] { return w->write_pdf(path, scale); });
}
BOARDCORE_CHECK_ROW(_si_out_pdf);

DOVA_EXPORT int32_t _si_out_dxf(void* work, double scale, const char* path) noexcept {
    pcb_work* w = work_of(work);
    if (!w) return 0;
    return reporting_write([&] { return w->write_dxf(scale, path); });
}
BOARDCORE_CHECK_ROW(_si_out_dxf);

// The second argument is not read.
DOVA_EXPORT int32_t _si_out_cam(void* work, int32_t, const char* path) noexcept {
    pcb_work* w = work_of(work);
    if (!w) return 0;
    return reporting_write([&] { return w->write_cam(path); });
}
BOARDCORE_CHECK_ROW(_si_out_cam);

// The pairs are (part index, colour), count of them.
DOVA_EXPORT int32_t _si_out_bp2_homebom(void* work, int32_t* pairs, int32_t count, const char* path, double x_res,
                                        double y_res, void*, double* margin, int32_t* width,
                                        int32_t* height) noexcept {
    pcb_work* w = work_of(work);
    if (!w || !margin || !width || !height) return 0;
    const std::span<const int32_t> listed =
        pairs && count > 0 ? std::span<const int32_t>(pairs, static_cast<size_t>(count) * 2) : std::span<const int32_t>();
    return guarded(0, [&] { return w->write_parts_bitmap(listed, path, x_res, y_res, *margin, *width, *height); });
}
BOARDCORE_CHECK_ROW(_si_out_bp2_homebom);

// found receives the decoder's count, layer the index of the layer read.
DOVA_EXPORT const char* _si_selectobjs_qr(void* work, int32_t* found, qr_decode_fn decoder, int32_t* layer) noexcept {
    int32_t count = 0, index = -1;
    const char* text = nullptr;
    if (pcb_work* w = work_of(work))
        text = guarded<const char*>(nullptr, [&] { return w->read_qr_codes(count, decoder, index); });
    if (found) *found = count;
    if (layer) *layer = index;
    return text;
}
BOARDCORE_CHECK_ROW(_si_selectobjs_qr);
