// Flat exports: part names from texts, by prefix or at dropped positions,
// the placement texts, character finding and glyph learning, the snap to
// the nearest characteristic point, and one drawn text.
#include <cmath>
#include <cstring>
#include <span>
#include <vector>

#include "common/dova_export.h"
#include "document/exports/flat_exports_p.h"
#include "document/exports/naming_exports.h"
#include "model/trace_signature.h"

using namespace dova::boardcore;

namespace {

// _givePsName_single's codes.
constexpr int32_t name_code_rename = 0;
constexpr int32_t name_code_select = 1;
constexpr int32_t name_code_int_value = 2;
constexpr int32_t name_code_double_value = 3;
constexpr int32_t name_code_flag_on_layer = 11;
constexpr int32_t name_code_tolerance_and_group = 101;
constexpr int32_t name_code_tolerance = 102;

// A match tolerance is taken only from this open range.
constexpr double tolerance_low = -1e-10;
constexpr double tolerance_high = 1.0;

// _findChars_set's codes; any other shows the glyph library.
constexpr int32_t chars_code_learn = -5;
constexpr int32_t chars_code_add_glyph = -6;

// Part numbers from the host start at 1: with five parts, 1 to 5 give a part, while 0 and 6 give
// null.
pcb_part* part_at(pcb_work& w, int32_t number) {
    if (number < 1 || number > static_cast<int32_t>(w.parts.size())) return nullptr;
    return &w.parts[static_cast<size_t>(number - 1)];
}

}  // namespace

// The code decides what the other two arguments mean. part is a part number for most codes but a
// count of integers for name_code_flag_on_layer, and values may point to text, 32-bit integers or
// doubles. Codes not listed do nothing.
DOVA_EXPORT void _givePsName_single(void* work, int32_t part, const double* values, int32_t code) noexcept {
    pcb_work* w = work_of(work);
    if (!w) return;
    guarded([&] {
        switch (code) {
        case name_code_rename:
            // For this code values is really the address of the name's characters.
            w->set_part_name(part, reinterpret_cast<const char*>(values));
            break;
        case name_code_flag_on_layer:
            // values: the layer index, then part - 1 part indices.
            if (values && part >= 1) {
                // part counts the integers behind values: 3 copies 12 bytes, one layer index and
                // two part indices, and 1 leaves the list of parts empty. The bytes are copied
                // because they are integers behind a pointer to double.
                std::vector<int32_t> list(static_cast<size_t>(part));
                std::memcpy(list.data(), values, list.size() * sizeof(int32_t));
                w->flag_parts_on_layer(list[0], std::span<const int32_t>(list).subspan(1));
            }
            break;
        case name_code_select:
            // The old selection goes first, so a number that names no part simply clears it.
            // select_part takes an index from 0, hence the minus one.
            w->clear_selection();
            if (part_at(*w, part)) w->select_part(part - 1);
            break;
        case name_code_int_value:
            // Only the first four bytes are read, as an integer; the host need not supply a whole
            // double.
            if (pcb_part* p = part_at(*w, part); p && values) std::memcpy(&p->mount_kind, values, sizeof(int32_t));
            break;
        case name_code_double_value:
            if (pcb_part* p = part_at(*w, part); p && values) p->value = values[0];
            break;
        case name_code_tolerance_and_group:
        case name_code_tolerance:
            // Both ends are excluded: 0 is taken, 1.0 is not, and a NaN fails the comparisons. A
            // tiny negative such as -5e-11 passes and becomes 5e-11 through fabs. A refused value
            // leaves the tolerances as they were.
            if (values && values[0] > tolerance_low && values[0] < tolerance_high)
                set_pattern_tolerances(std::fabs(values[0]));
            // The group is remade even when the tolerance was refused. It comes after the setting,
            // so a new tolerance is already in force.
            if (code == name_code_tolerance_and_group) w->remake_part_group(part);
            break;
        default:
            break;
        }
    });
}
BOARDCORE_CHECK_ROW(_givePsName_single);

DOVA_EXPORT void _givePsName_auto(void* work, int32_t flag) noexcept {
    pcb_work* w = work_of(work);
    // A flag of 0 or less makes the call do nothing.
    if (w && flag > 0) guarded([&] { w->name_parts_from_texts(); });
}
BOARDCORE_CHECK_ROW(_givePsName_auto);

DOVA_EXPORT int32_t _givePsName_auto_pstr(void* work, const char* prefix) noexcept {
    pcb_work* w = work_of(work);
    if (!w) return 0;
    return guarded<int32_t>(0, [&] { return w->name_parts_with_prefix(prefix); });
}
BOARDCORE_CHECK_ROW(_givePsName_auto_pstr);

DOVA_EXPORT const placement_text_record* _get_TBTexts(void* work, int32_t* count) noexcept {
    int32_t n = 0;
    pcb_work* w = work_of(work);
    const placement_text_record* list =
        w ? guarded<const placement_text_record*>(nullptr, [&] { return w->get_placement_texts(n); }) : nullptr;
    // The count is taken from n only together with a list. If the method set n and then threw, the
    // host still gets null and 0.
    if (count) *count = list ? n : 0;
    return list;
}
BOARDCORE_CHECK_ROW(_get_TBTexts);

DOVA_EXPORT xy_text_record* _getxyselected(void* work, double* box, int32_t* count) noexcept {
    int32_t n = 0;
    pcb_work* w = work_of(work);
    xy_text_record* list =
        w ? guarded<xy_text_record*>(nullptr, [&] { return w->selected_text_positions(box, n); }) : nullptr;
    // As in _get_TBTexts, a null list always goes with a count of 0.
    if (count) *count = list ? n : 0;
    return list;
}
BOARDCORE_CHECK_ROW(_getxyselected);

DOVA_EXPORT bool _getxyselected2(void* work, const xy_text_record* records, int32_t count,
                                 const geo_point* point) noexcept {
    pcb_work* w = work_of(work);
    if (!w || !point) return false;
    return guarded(false, [&] { return w->name_parts_at_positions(records, count, *point); });
}
BOARDCORE_CHECK_ROW(_getxyselected2);

DOVA_EXPORT const char* _give_text_add_ontxtlay(void* work, const char* text) noexcept {
    pcb_work* w = work_of(work);
    if (!w) return nullptr;
    // Without a text layer the result is null, the same as after an exception.
    return guarded<const char*>(nullptr, [&]() -> const char* {
        gbr_layer* t = w->text_layer();
        return t ? t->text_sublayer_name(text) : nullptr;
    });
}
BOARDCORE_CHECK_ROW(_give_text_add_ontxtlay);

DOVA_EXPORT const char_hit_record* _findChars(void* work, int32_t index, double size, int32_t* count) noexcept {
    int32_t n = 0;
    pcb_work* w = work_of(work);
    const char_hit* hits =
        w ? guarded<const char_hit*>(nullptr, [&] { return w->find_characters(index, size, n); }) : nullptr;
    // The count is settled on the typed pointer, before the cast that only changes how the host
    // sees the records.
    if (count) *count = hits ? n : 0;
    // The host reads the 72-byte records of common/char_hit.h.
    return reinterpret_cast<const char_hit_record*>(hits);
}
BOARDCORE_CHECK_ROW(_findChars);

DOVA_EXPORT int32_t _findChars_set(void* work, int32_t index, int32_t code, const char* text) noexcept {
    pcb_work* w = work_of(work);
    if (!w) return 0;
    guarded([&] {
        if (code == chars_code_add_glyph)
            w->add_glyph_from_selection(index, text);
        else if (code == chars_code_learn)
            w->learn_glyphs(index);
        else
            w->show_glyph_library(index);
    });
    // The result is 0 whatever happened, so the host learns nothing from it about success or an
    // exception.
    return 0;
}
BOARDCORE_CHECK_ROW(_findChars_set);

DOVA_EXPORT bool _find_near_center_dova(void* work, const geo_point* point, double radius, geo_point* out) noexcept {
    pcb_work* w = work_of(work);
    if (!w || !point) return false;
    return guarded(false, [&] {
        // The search starts with the host's own point as its answer. out is written on a miss too,
        // and then holds that point unless the search changed it; after an exception it is not
        // written at all.
        geo_point found = *point;
        const bool hit = w->find_near_centre(*point, radius, found);
        if (out) *out = found;
        return hit;
    });
}
BOARDCORE_CHECK_ROW(_find_near_center_dova);

// The host calls it before it snaps; the snap has nothing to set.
DOVA_EXPORT void _find_near_center_set(void*) noexcept {}
BOARDCORE_CHECK_ROW(_find_near_center_set);

DOVA_EXPORT void _draw_text(void* work, const char* text, double height, const geo_point* position, double width,
                            double angle) noexcept {
    pcb_work* w = work_of(work);
    // The position is read through the pointer, so a null one draws nothing; the text goes on
    // unchecked.
    if (w && position) guarded([&] { w->draw_text(text, height, *position, width, angle); });
}
BOARDCORE_CHECK_ROW(_draw_text);
