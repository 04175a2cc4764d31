// Flat exports: the QR code of a text, offsets and corner rounding of one
// host contour, subtraction of host shapes, and the outline edits and cuts
// of the selection.
#include <cmath>
#include <cstring>
#include <vector>

#include "common/dova_export.h"
#include "common/pad_opening_params.h"
#include "document/exports/flat_exports_p.h"
#include "document/work/host_contours.h"
#include "document/work/qr_modules.h"
#include "model/host_primitives.h"

using namespace dova::boardcore;

DOVA_EXPORT const int32_t* _getQRcodeps(const char* text, int32_t* count) noexcept {
    static std::vector<int32_t> pairs;
    return guarded<const int32_t*>(nullptr, [&]() -> const int32_t* {
        if (count) *count = 0;
        if (!qr_module_pairs(text, pairs)) {
            pairs.clear();
            return nullptr;
        }
        if (count) *count = static_cast<int32_t>(pairs.size() / 2);
        return pairs.data();
    });
}
BOARDCORE_CHECK_ROW(_getQRcodeps);

DOVA_EXPORT int32_t _get_pol_zom(void** contour, int32_t count, double distance, int32_t* kind) noexcept {
    return guarded<int32_t>(0, [&] { return offset_host_contour(contour, count, distance, kind); });
}
BOARDCORE_CHECK_ROW(_get_pol_zom);

DOVA_EXPORT int32_t _get_pol_anglearc(void** contour, int32_t count, double radius, int32_t* kind) noexcept {
    return guarded<int32_t>(0, [&] { return round_host_contour(contour, count, radius, kind); });
}
BOARDCORE_CHECK_ROW(_get_pol_anglearc);

DOVA_EXPORT int32_t _get_pol_brage(const void* records, int32_t count, void** out) noexcept {
    return guarded<int32_t>(0, [&] {
        host_primitive* first = out ? static_cast<host_primitive*>(*out) : nullptr;
        const int32_t n = shapes_subtract_from_first(static_cast<const host_primitive*>(records), count, first);
        if (out) *out = first;
        return n;
    });
}
BOARDCORE_CHECK_ROW(_get_pol_brage);

// The record is the host's, with 4-byte packing: it is copied in and the
// source layer copied back, so that no field is read at an address the
// record does not align.
DOVA_EXPORT int32_t _get_pol_xor(void* work, void* params) noexcept {
    pcb_work* w = work_of(work);
    if (!w || !params) return 0;
    pad_opening_params request;
    std::memcpy(&request, params, sizeof request);
    guarded([&] { w->make_pad_openings(request); });
    std::memcpy(params, &request.source_layer, sizeof request.source_layer);
    return 0;
}
BOARDCORE_CHECK_ROW(_get_pol_xor);

DOVA_EXPORT int32_t _get_select_expand(void* work, double width) noexcept {
    pcb_work* w = work_of(work);
    if (!w) return 0;
    guarded([&] { w->expand_selection(width); });
    return 0;
}
BOARDCORE_CHECK_ROW(_get_select_expand);

DOVA_EXPORT int32_t _get_select_angletoarc(void* work, double radius) noexcept {
    pcb_work* w = work_of(work);
    if (!w) return 0;
    return guarded<int32_t>(0, [&] { return w->selection_corners_to_arcs(radius); });
}
BOARDCORE_CHECK_ROW(_get_select_angletoarc);

DOVA_EXPORT int32_t _pad_cut_(void* work, double length, double gap) noexcept {
    pcb_work* w = work_of(work);
    if (!w) return 0;
    return guarded<int32_t>(0, [&] { return w->cut_pads(length, gap); });
}
BOARDCORE_CHECK_ROW(_pad_cut_);

DOVA_EXPORT int32_t _luj_cut_(void* work, double length, double gap) noexcept {
    pcb_work* w = work_of(work);
    if (!w) return 0;
    return guarded<int32_t>(0, [&] { return w->cut_paths(length, gap); });
}
BOARDCORE_CHECK_ROW(_luj_cut_);
