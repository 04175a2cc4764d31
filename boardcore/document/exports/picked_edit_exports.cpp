// Flat exports: single items the host points at (a picked flash's aperture,
// the last drawn items made a pad), the three selection operations of the
// pad finder, big-item counts, aperture views and the display flags.
#include "common/dova_export.h"
#include "document/exports/flat_exports_p.h"
#include "document/exports/naming_exports.h"
#include "model/gbr_item_flash.h"

using namespace dova::boardcore;

namespace {

// _get_findpads: code -1 with one of these values is a selection operation;
// every other call is pad finding (pcb_work::find_pads).
constexpr int32_t findpads_selection = -1;
// Read only together with code -1. With code -1 and value -2 the selected items change polarity,
// while code 3 and value -2 is an ordinary find_pads call.
constexpr int32_t findpads_invert_polarity = -2;
constexpr int32_t findpads_select_clear = -3;
constexpr int32_t findpads_select_layer = -4;

}  // namespace

// The record is cast from void* without a check, so the host must pass an aperture_pick_record. A
// null document or null record answers 0 before the cast.
DOVA_EXPORT int32_t _selectedEditCodeOne(void* work, void* record) noexcept {
    pcb_work* w = work_of(work);
    if (!w || !record) return 0;
    return guarded<int32_t>(0, [&] { return w->set_picked_aperture(*static_cast<aperture_pick_record*>(record)); });
}
BOARDCORE_CHECK_ROW(_selectedEditCodeOne);

// Pad finding reads the arguments as: signal, mask, silk and drill layer,
// the combine word, a spare callback, the progress callback, the smallest
// drill size and the mask growth [in].
DOVA_EXPORT int32_t _get_findpads(void* work, int32_t code, int32_t value, int32_t layer, int32_t drill,
                                  int32_t combine, boardcore_progress_fn, boardcore_progress_fn progress,
                                  double drill_min_size, double mask_grow) noexcept {
    pcb_work* w = work_of(work);
    if (!w) return 0;
    return guarded<int32_t>(0, [&] {
        // A selection operation returns 0 from inside the switch and leaves the drill, combine,
        // progress and size arguments unread. A value outside the three falls through to pad
        // finding: code -1 with value 5 calls find_pads with signal layer -1 and mask layer 5.
        if (code == findpads_selection) {
            switch (value) {
            case findpads_invert_polarity: w->invert_selected_polarity(); return 0;
            case findpads_select_clear: w->select_clear_items(); return 0;
            case findpads_select_layer:
                // Only this operation reads the layer argument. An index without a layer selects
                // nothing and still answers 0, so the host cannot tell the two apart.
                if (gbr_layer* l = w->layer(layer)) l->select_all();
                return 0;
            default: break;
            }
        }
        return w->find_pads(code, value, layer, drill, static_cast<uint32_t>(combine), progress, drill_min_size,
                            mask_grow);
    });
}
BOARDCORE_CHECK_ROW(_get_findpads);

// The two kinds are in-out arguments: the host's values go in, and what the change leaves in them
// comes back. Either pointer may be null.
DOVA_EXPORT void _change_last_itms_to_a_pad(void* work, int32_t layer, int32_t count, const char* text,
                                            int32_t* kind1, int32_t* kind2) noexcept {
    pcb_work* w = work_of(work);
    if (!w) return;
    guarded([&] {
        // Local copies stand in for the host's integers, so a null pointer reads as 0 and its
        // result is dropped.
        int32_t k1 = kind1 ? *kind1 : 0;
        int32_t k2 = kind2 ? *kind2 : 0;
        w->change_last_items_to_pad(layer, count, text, k1, k2);
        // Reached only when the change returns normally; an exception leaves the host's kinds as
        // they were.
        if (kind1) *kind1 = k1;
        if (kind2) *kind2 = k2;
    });
}
BOARDCORE_CHECK_ROW(_change_last_itms_to_a_pad);

DOVA_EXPORT int32_t _get_bigobjs(void* work, int32_t layer, double min_area, double limit, int32_t* count,
                                 double* area_sum) noexcept {
    // Cleared before any check, so every early return leaves both results at 0.
    if (count) *count = 0;
    if (area_sum) *area_sum = 0.0;
    pcb_work* w = work_of(work);
    // A negative index answers 0 here and never reaches the layer count returned below.
    if (!w || layer < 0) return 0;
    gbr_layer* l = w->layer(layer);
    // A non-negative index without a layer answers the number of layers instead of a trace result.
    // The host has to tell the two meanings apart by the index it passed.
    if (!l) return w->layer_count();
    return guarded<int32_t>(0, [&] {
        // Collected in locals and copied out only after the count is complete, so an exception
        // part way leaves the host's zeros in place.
        int32_t n = 0;
        double sum = 0.0;
        const int32_t result = l->count_big_traces(min_area, limit, n, sum);
        if (count) *count = n;
        if (area_sum) *area_sum = sum;
        return result;
    });
}
BOARDCORE_CHECK_ROW(_get_bigobjs);

DOVA_EXPORT void _getDcodeViews(void* work, int32_t layer, ::dcode_view_callback callback) noexcept {
    pcb_work* w = work_of(work);
    gbr_layer* l = w ? w->layer(layer) : nullptr;
    // The callback is not called at all when the document, the layer or its aperture table is
    // missing; the host gets no other sign of it.
    if (!l || !l->dcode_table || !callback) return;
    guarded([&] { l->dcode_table->apertures().report_views(callback); });
}
BOARDCORE_CHECK_ROW(_getDcodeViews);

DOVA_EXPORT void _dcodeViewModify(void* work, int32_t index, int32_t kind, double size, double size2,
                                  int32_t layer) noexcept {
    pcb_work* w = work_of(work);
    if (!w) return;
    // The layer comes last in the export but first in modify_aperture_view, and both are int32_t,
    // so the compiler would not notice a swap with index or kind.
    guarded([&] { w->modify_aperture_view(layer, index, kind, size, size2); });
}
BOARDCORE_CHECK_ROW(_dcodeViewModify);

// A null item asks for the listing and its count. With an item, only the number is returned and
// the host's list pointer is left untouched.
DOVA_EXPORT int32_t _get_dis_flgs(void* work, int32_t layer, const char*** list, void* item) noexcept {
    pcb_work* w = work_of(work);
    if (!w) return 0;
    return guarded<int32_t>(0, [&] {
        const flagged_flash* first = nullptr;
        // The void* is cast straight to gbr_item*, so the host must hand back a gbr_item address,
        // not one of a differently placed base.
        const int32_t n = w->get_layer_display_flags(layer, first, static_cast<gbr_item*>(item));
        // The host reads the listing as pairs of pointers: flash, label text.
        if (list && !item) *list = reinterpret_cast<const char**>(const_cast<flagged_flash*>(first));
        return n;
    });
}
BOARDCORE_CHECK_ROW(_get_dis_flgs);

// The unnamed fourth argument is ignored; it stays so that the signature matches its row.
DOVA_EXPORT int32_t _set_dis_flgs(void* work, int32_t entry, const char* text, int32_t, int32_t count,
                                  int32_t mode) noexcept {
    pcb_work* w = work_of(work);
    if (!w) return 0;
    return guarded<int32_t>(0, [&] { return w->set_layer_display_flags(entry, text, count, mode); });
}
BOARDCORE_CHECK_ROW(_set_dis_flgs);

DOVA_EXPORT int32_t _get_dis_flg_shape(void* work, int32_t entry, const void** first, int32_t* first_count,
                                       const void** second, int32_t* second_count) noexcept {
    pcb_work* w = work_of(work);
    if (!w) return 0;
    return guarded<int32_t>(0, [&] {
        const gbr_item_flash* flash = w->listed_display_flag(entry);
        // An entry without a flash answers 0 and leaves all four out-arguments as they were.
        if (!flash) return 0;
        const geo_point* a = nullptr;
        const geo_point* b = nullptr;
        // The counts start from the host's values, with 0 for a null pointer, so the host should
        // set them before the call.
        int32_t na = first_count ? *first_count : 0;
        int32_t nb = second_count ? *second_count : 0;
        flash_display_shapes(*flash, a, na, b, nb);
        if (first) *first = a;
        if (second) *second = b;
        if (first_count) *first_count = na;
        if (second_count) *second_count = nb;
        // The answer 1 says that the entry has a flash, not that either shape has points; the
        // counts tell that.
        return 1;
    });
}
BOARDCORE_CHECK_ROW(_get_dis_flg_shape);
