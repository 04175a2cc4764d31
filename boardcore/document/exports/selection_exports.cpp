// Flat exports: selection over the layers, its counts and bounds, the edit
// codes of the selection, and the placement selection.
#include <algorithm>
#include <array>

#include "common/dova_export.h"
#include "document/exports/flat_exports_p.h"
#include "document/exports/selection_exports.h"
#include "document/work/work_selection.h"

using namespace dova::boardcore;

namespace {

// _si_gets_2's codes.
constexpr int32_t gets_bom_groups = 1;
constexpr int32_t gets_placement_records = -1;
constexpr int32_t gets_bom_layer_names = -8;

// The host's count record, or a scratch one when it passes none.
struct count_record {
    // With a null pointer the fields go to own, which starts zeroed, so callers can write counts
    // without checking for null.
    explicit count_record(int32_t* given) : fields(given ? given : own.data()) {}
    // A copy would keep a pointer into the scratch array of the record it was copied from, hence
    // no copying.
    count_record(const count_record&) = delete;
    count_record& operator=(const count_record&) = delete;
    int32_t& operator[](int32_t field) { return fields[field]; }
    std::array<int32_t, count_record_fields> own{};
    int32_t* fields;
};

// The fields a pick leaves: the item counts added by selection_counts
// (whose result is returned), the selected parts and the last part field.
int32_t fill_counts(pcb_work& w, count_record& c, int32_t last_part) {
    // Zeroed first because selection_counts adds to what it finds; without this, counts from the
    // host's previous call would pile up.
    c[count_field_flashes] = c[count_field_traces] = c[count_field_texts] = c[count_field_zero] = 0;
    c[count_field_parts] = static_cast<int32_t>(w.selected_parts.size());
    c[count_field_last_part] = last_part;
    // The null last argument leaves the parts field alone, since it was already set from
    // selected_parts.
    return w.selection_counts(c[count_field_flashes], c[count_field_traces], c[count_field_texts], nullptr);
}

void put_box(double* out, const geo_rect& b) {
    out[0] = b.x1;
    out[1] = b.y1;
    out[2] = b.x2;
    out[3] = b.y2;
}

// Touching edges count as a box: 1,1 to 1,3 has no width but holds, while x1 = 5 with x2 = 2 does
// not.
bool box_holds(const geo_rect& b) { return b.x2 >= b.x1 && b.y2 >= b.y1; }

}  // namespace

// Answers true even without a document.
DOVA_EXPORT bool _EDIT_sellectClear(void* work) noexcept {
    pcb_work* w = work_of(work);
    if (w) guarded([&] { w->clear_selection(); });
    return true;
}
BOARDCORE_CHECK_ROW(_EDIT_sellectClear);

// Mode 0 replaces the selection, and other modes start from the current one; mode -1 is also
// passed on to the pick as a flag. A null document or point answers 0 and leaves counts and code
// untouched.
DOVA_EXPORT int32_t _EDIT_sellectObjectPoint(int32_t mode, void* work, int32_t, const geo_point* point,
                                             int32_t* counts, int32_t* code) noexcept {
    pcb_work* w = work_of(work);
    if (!w || !point) return 0;
    return guarded<int32_t>(0, [&] {
        count_record c(counts);
        c[count_field_parts] = c[count_field_reset] = 0;
        if (mode == 0) w->clear_selection();
        // last_hit_part is shared between calls. Resetting it to -1 keeps a part hit by an earlier
        // pick from being reported for this one.
        last_hit_part = -1;
        int32_t pick_code = code ? *code : 0;
        const int32_t picked = w->select_at_point(*point, c.fields, pick_code, mode == -1);
        if (code) *code = pick_code;
        // Must follow the pick, since it counts the selection as it now stands. It does not write
        // the reset field, so a value the pick stored there survives.
        fill_counts(*w, c, last_hit_part);
        return picked;
    });
}
BOARDCORE_CHECK_ROW(_EDIT_sellectObjectPoint);

// Works like the point pick, but returns the result of selection_counts instead of the pick's own.
// The box is four doubles in the order x1, y1, x2, y2.
DOVA_EXPORT int32_t _EDIT_sellectObjectRect(int32_t mode, void* work, int32_t, const double* box, int32_t rect_mode,
                                            int32_t* counts, int32_t* code) noexcept {
    pcb_work* w = work_of(work);
    if (!w || !box) return 0;
    return guarded<int32_t>(0, [&] {
        count_record c(counts);
        if (mode == 0) w->clear_selection();
        last_hit_part = -1;
        c[count_field_parts] = c[count_field_reset] = 0;
        int32_t pick_code = code ? *code : 0;
        w->select_in_rect({box[0], box[1], box[2], box[3]}, rect_mode, c.fields, pick_code);
        if (code) *code = pick_code;
        return fill_counts(*w, c, last_hit_part);
    });
}
BOARDCORE_CHECK_ROW(_EDIT_sellectObjectRect);

DOVA_EXPORT int32_t _EDIT_sellectObjectChg(void* work, int32_t, int32_t* counts) noexcept {
    pcb_work* w = work_of(work);
    if (!w) return 0;
    return guarded<int32_t>(0, [&] {
        count_record c(counts);
        c[count_field_parts] = c[count_field_reset] = 0;
        w->invert_selection();
        // The last part field is 0 here, not the last hit part.
        return fill_counts(*w, c, 0);
    });
}
BOARDCORE_CHECK_ROW(_EDIT_sellectObjectChg);

// Changes no selection. Here selection_counts fills the parts field itself, and the zero, last
// part and reset fields of the host's record keep their old values.
DOVA_EXPORT int32_t _EDIT_sellectObjectNums(void* work, int32_t* counts) noexcept {
    pcb_work* w = work_of(work);
    if (!w) return 0;
    return guarded<int32_t>(0, [&] {
        count_record c(counts);
        c[count_field_flashes] = c[count_field_traces] = c[count_field_texts] = c[count_field_parts] = 0;
        return w->selection_counts(c[count_field_flashes], c[count_field_traces], c[count_field_texts],
                                   &c[count_field_parts]);
    });
}
BOARDCORE_CHECK_ROW(_EDIT_sellectObjectNums);

DOVA_EXPORT int32_t _EDIT_sellectLineBound(void* work, const geo_point* p1, const geo_point* p2) noexcept {
    pcb_work* w = work_of(work);
    if (!w || !p1 || !p2) return 0;
    return guarded<int32_t>(0, [&] { return w->select_on_line(*p1, *p2); });
}
BOARDCORE_CHECK_ROW(_EDIT_sellectLineBound);

DOVA_EXPORT void _EDIT_sellectLayObjectAll(void* work, int32_t index) noexcept {
    pcb_work* w = work_of(work);
    // A null document and an index without a layer both end as a null layer, so one check covers
    // them.
    gbr_layer* l = w ? w->layer(index) : nullptr;
    if (l) guarded([&] { l->select_all(); });
}
BOARDCORE_CHECK_ROW(_EDIT_sellectLayObjectAll);

// The box is written even when the answer is false, so the host should read it only after true.
DOVA_EXPORT bool _EDIT_sellecGetRect(void* work, double* box) noexcept {
    const pcb_work* w = work_of(work);
    if (!w || !box) return false;
    const geo_rect b = w->selection_bounds();
    put_box(box, b);
    return box_holds(b);
}
BOARDCORE_CHECK_ROW(_EDIT_sellecGetRect);

DOVA_EXPORT bool _Layer_sellecGetRect(void* work, double* box, int32_t index) noexcept {
    const pcb_work* w = work_of(work);
    if (!box) return false;
    // A null document counts as a missing layer here: the box still receives geo_rect_empty,
    // unlike _EDIT_sellecGetRect, which leaves it untouched.
    const gbr_layer* l = w ? w->layer(index) : nullptr;
    geo_rect b = geo_rect_empty;
    if (l) {
        b = l->get_selection_bounds();
        // After these four lines x1 and y1 are at most geo_empty_low, and x2 and y2 at least its
        // negative.
        b.x1 = std::min(b.x1, geo_empty_low);
        b.y1 = std::min(b.y1, geo_empty_low);
        b.x2 = std::max(b.x2, -geo_empty_low);
        b.y2 = std::max(b.y2, -geo_empty_low);
    }
    put_box(box, b);
    return box_holds(b);
}
BOARDCORE_CHECK_ROW(_Layer_sellecGetRect);

DOVA_EXPORT bool _getMeasrePfromRect(void* work, const double* box, double* out, char* found, int32_t* record_count,
                                     void* records, int32_t mode, int32_t* shape_class) noexcept {
    pcb_work* w = work_of(work);
    // Only mode 0 may come without a box.
    if (!w || (!box && mode != 0)) return false;
    return guarded<bool>(false, [&] {
        // With a box, its first corner replaces whatever the host had in out and becomes the
        // starting point: box 2,3,8,9 starts at 2,3. Without one, the host's own out values are
        // the start.
        if (box && out) {
            out[0] = box[0];
            out[1] = box[1];
        }
        const geo_rect rect = box ? geo_rect{box[0], box[1], box[2], box[3]} : geo_rect_empty;
        geo_point point = out ? geo_point{out[0], out[1]} : geo_point{};
        uint8_t hit = 0;
        int32_t shape = 0;
        const bool answered = w->measure_points_in_rect(rect, point, hit, record_count,
                                                        static_cast<host_primitive**>(records), mode, shape);
        // Written back whatever the answer, so out can change even when the result is false.
        if (out) {
            out[0] = point.x;
            out[1] = point.y;
        }
        if (found) *found = static_cast<char>(hit);
        if (shape_class) *shape_class = shape;
        return answered;
    });
}
BOARDCORE_CHECK_ROW(_getMeasrePfromRect);

DOVA_EXPORT void _EDIT_sellecDO(void* work, int32_t code, const double* values, double value) noexcept {
    pcb_work* w = work_of(work);
    if (w) guarded([&] { w->edit_selection(code, values, value); });
}
BOARDCORE_CHECK_ROW(_EDIT_sellecDO);

DOVA_EXPORT void _set_in_editcenter(void* work, int32_t on) noexcept {
    pcb_work* w = work_of(work);
    if (w) guarded([&] { w->set_in_edit_centre(on != 0); });
}
BOARDCORE_CHECK_ROW(_set_in_editcenter);

DOVA_EXPORT int32_t _getbom_sel_type_num_(void* work, int32_t* flags, int32_t* number) noexcept {
    pcb_work* w = work_of(work);
    // Cleared ahead of the document check, so a null document reports zeros. The results pass
    // through locals, so an exception leaves those zeros too.
    if (flags) *flags = 0;
    if (number) *number = 0;
    if (!w) return 0;
    return guarded<int32_t>(0, [&] {
        int32_t f = 0, n = 0;
        const int32_t result = w->selected_placement_type(f, n);
        if (flags) *flags = f;
        if (number) *number = n;
        return result;
    });
}
BOARDCORE_CHECK_ROW(_getbom_sel_type_num_);

DOVA_EXPORT int32_t _selectdrawonexy(void* work, int32_t index, const int32_t* show, int32_t* edit) noexcept {
    pcb_work* w = work_of(work);
    if (!w) return 0;
    return guarded<int32_t>(0, [&] { return w->select_bom_group(index, show, edit); });
}
BOARDCORE_CHECK_ROW(_selectdrawonexy);

// The code decides what a and b are. For -1, a is an input array of n records; for 1, a receives
// the list and b its count; for -8 it is the reverse, a receiving the count and b the names. Any
// other code does nothing and leaves both untouched.
DOVA_EXPORT void _si_gets_2(void* work, int32_t code, int32_t n, int32_t value, int32_t side_mode, int32_t, void* a,
                            void* b) noexcept {
    pcb_work* w = work_of(work);
    if (!w) return;
    guarded([&] {
        switch (code) {
        case gets_placement_records:
            // The only code that reads n, value and side_mode. The record pointer is passed on
            // without a null check.
            w->add_placement_records(static_cast<const xy_record*>(a), n, value, side_mode);
            break;
        case gets_bom_groups: {
            // Rebuilt before the pointer is taken, because a rebuild may move the vector's
            // storage. For the same reason the host's pointer is good only until the groups next
            // change.
            w->rebuild_bom_groups();
            const int32_t count = static_cast<int32_t>(w->bom_groups.size());
            // An empty vector's data() need not be null, so null is given explicitly when there
            // are no groups.
            if (a) *static_cast<xy_record**>(a) = count > 0 ? w->bom_groups.data() : nullptr;
            if (b) *static_cast<int32_t*>(b) = count;
            break;
        }
        case gets_bom_layer_names: {
            int32_t count = 0;
            const char* const* names = w->list_bom_layer_names(count);
            if (a) *static_cast<int32_t*>(a) = count;
            if (b) *static_cast<const char* const**>(b) = names;
            break;
        }
        default:
            break;
        }
    });
}
BOARDCORE_CHECK_ROW(_si_gets_2);
