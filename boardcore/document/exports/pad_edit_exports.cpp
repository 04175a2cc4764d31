// Flat exports: copies and moves of pads, the pad change, the selection
// grown by connection, and the contours of the selection.
#include <vector>

#include "common/dova_export.h"
#include "document/exports/flat_exports_p.h"

using namespace dova::boardcore;

namespace {

// _dova_pad_changeto's modes: the query lists the pads, the apply changes
// them in a new edit step.
constexpr int32_t pad_change_query = 0;
constexpr int32_t pad_change_apply = 1;

// Placement records of three doubles each: x, y, angle [deg].
constexpr int32_t placement_doubles = 3;

}  // namespace

DOVA_EXPORT int32_t _EDIT_sellecDO_padmulcpy(void* work, const double* placements, int32_t count) noexcept {
    pcb_work* w = work_of(work);
    if (!w || !placements || count < 2) return 0;
    guarded([&] {
        std::vector<copy_placement> list(static_cast<size_t>(count));
        for (size_t i = 0; i < list.size(); ++i) {
            const double* p = placements + i * placement_doubles;
            list[i] = {p[0], p[1], p[2]};
        }
        w->pad_multi_copy(list);
    });
    return 0;
}
BOARDCORE_CHECK_ROW(_EDIT_sellecDO_padmulcpy);

DOVA_EXPORT bool _EDIT_aline_xyc_selc(void* work, int32_t type, int32_t layer_a, int32_t layer_b,
                                      const double* offset) noexcept {
    pcb_work* w = work_of(work);
    if (!w) return true;
    const geo_point by = offset ? geo_point{offset[0], offset[1]} : geo_point{};
    guarded([&] { w->transform_pads(type, layer_a, layer_b, by); });
    return true;
}
BOARDCORE_CHECK_ROW(_EDIT_aline_xyc_selc);

// Modes other than the query and the apply are refused: the layer would
// otherwise replace the pads without recording the change, and the old
// pads could not be brought back.
DOVA_EXPORT int32_t _dova_pad_changeto(void* work, int32_t, int32_t mode, void* request) noexcept {
    pcb_work* w = work_of(work);
    if (!w || !request || (mode != pad_change_query && mode != pad_change_apply)) return 0;
    return guarded<int32_t>(0, [&] { return w->pad_change_to(mode, *static_cast<pad_change_request*>(request)); });
}
BOARDCORE_CHECK_ROW(_dova_pad_changeto);

DOVA_EXPORT void _select_types(void* work, int32_t type) noexcept {
    pcb_work* w = work_of(work);
    if (w) guarded([&] { w->select_types(type); });
}
BOARDCORE_CHECK_ROW(_select_types);

DOVA_EXPORT int32_t _dova_pad_ch_online(void* work, int32_t, int32_t code, void* record) noexcept {
    pcb_work* w = work_of(work);
    if (!w || !record) return 0;
    return guarded<int32_t>(0, [&] { return w->pad_change_online(code, static_cast<double*>(record)); });
}
BOARDCORE_CHECK_ROW(_dova_pad_ch_online);

DOVA_EXPORT int32_t _dova_select_obj_types(void* work, const void** out) noexcept {
    pcb_work* w = work_of(work);
    if (!w) return 0;
    return guarded<int32_t>(0, [&] {
        const host_primitive* first = nullptr;
        const int32_t n = w->selection_contours(first);
        if (n > 0 && out) *out = first;
        return n;
    });
}
BOARDCORE_CHECK_ROW(_dova_select_obj_types);

