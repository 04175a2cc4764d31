#pragma once

// The flat shells of part naming, placement texts, character finding,
// snapping, single-item edits, aperture views and display flags, as this
// library defines them (naming_exports.cpp, picked_edit_exports.cpp); each
// is checked against its row of common/boardcore_api.h where it is
// defined. Declared here for tests that build the shells in.

#include <cstdint>

#include "common/boardcore_api.h"
#include "common/geo_types.h"

extern "C" {
// Part names and texts.
void _givePsName_single(void* work, int32_t part, const double* values, int32_t code) noexcept;
void _givePsName_auto(void* work, int32_t flag) noexcept;
int32_t _givePsName_auto_pstr(void* work, const char* prefix) noexcept;
const placement_text_record* _get_TBTexts(void* work, int32_t* count) noexcept;
xy_text_record* _getxyselected(void* work, double* box, int32_t* count) noexcept;
bool _getxyselected2(void* work, const xy_text_record* records, int32_t count, const geo_point* point) noexcept;
const char* _give_text_add_ontxtlay(void* work, const char* text) noexcept;
// Character finding and snapping.
const char_hit_record* _findChars(void* work, int32_t index, double size, int32_t* count) noexcept;
int32_t _findChars_set(void* work, int32_t index, int32_t code, const char* text) noexcept;
bool _find_near_center_dova(void* work, const geo_point* point, double radius, geo_point* out) noexcept;
void _find_near_center_set(void*) noexcept;
void _draw_text(void* work, const char* text, double height, const geo_point* position, double width,
                double angle) noexcept;

// Single items, apertures and display flags.
int32_t _selectedEditCodeOne(void* work, void* record) noexcept;
int32_t _get_findpads(void* work, int32_t code, int32_t value, int32_t layer, int32_t, int32_t,
                      boardcore_progress_fn, boardcore_progress_fn, double, double) noexcept;
void _change_last_itms_to_a_pad(void* work, int32_t layer, int32_t count, const char* text, int32_t* kind1,
                                int32_t* kind2) noexcept;
int32_t _get_bigobjs(void* work, int32_t layer, double min_area, double limit, int32_t* count,
                     double* area_sum) noexcept;
void _getDcodeViews(void* work, int32_t layer, dcode_view_callback callback) noexcept;
void _dcodeViewModify(void* work, int32_t index, int32_t kind, double size, double size2, int32_t layer) noexcept;
int32_t _get_dis_flgs(void* work, int32_t layer, const char*** list, void* item) noexcept;
int32_t _set_dis_flgs(void* work, int32_t entry, const char* text, int32_t, int32_t count, int32_t mode) noexcept;
int32_t _get_dis_flg_shape(void* work, int32_t entry, const void** first, int32_t* first_count,
                           const void** second, int32_t* second_count) noexcept;
}
