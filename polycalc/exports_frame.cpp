// Flat entries of polycalc's frame and operations. Operations whose bodies
// are not part of this library yet give their failure result: nothing is
// appended or written, Gerber output reports 0 and id lookups return null.
#include <span>

#include "calc_list.h"
#include "clip_ops.h"
#include "common/dova_export.h"
#include "common/geo_types.h"
#include "library_state.h"
#include "outside_libs.h"
#include "progress.h"
#include "offsets.h"
#include "overlap.h"
#include "polarity.h"
#include "test_report.h"
#include "union.h"

using polycalc::calc_list;
using polycalc::calc_progress_callback;

namespace {

constexpr char identification[] = "polycalc (DOVA) polygon calculation library";

}  // namespace

DOVA_EXPORT const char* _ac_code_cp(const char* folder, const void* /*unused1*/, const void* /*unused2*/,
                                    const void* /*unused3*/) noexcept {
    try {
        polycalc::outside().set_folder(folder);
    } catch (...) {
    }
    return identification;
}

DOVA_EXPORT void _ac_pol_ofset_type(int32_t join_type) noexcept {
    polycalc::settings().offset_join_type.store(join_type);
}

DOVA_EXPORT int32_t _ac_code_No() noexcept { return 0; }

// The empty routine: also the progress callback where a caller has none.
DOVA_EXPORT int32_t _ac_code_Epf(uint32_t, uint32_t, uint32_t) noexcept { return 0; }
DOVA_EXPORT int32_t _ac_code_Eodbpl(uint32_t, uint32_t, uint32_t) noexcept { return 0; }
DOVA_EXPORT int32_t _ac_prc_objs_fromImage_sidepol(uint32_t, uint32_t, uint32_t) noexcept { return 0; }

DOVA_EXPORT void _ac_prc_pol_div(int64_t /*unused*/, const geo_point* /*points*/, int32_t /*count*/) noexcept {}

DOVA_EXPORT void _ac_prc_pol_2pdiv(void* list, int64_t /*unused*/, calc_progress_callback progress,
                                   geo_point** points, int32_t* count) noexcept {
    if (points) *points = nullptr;
    if (count) *count = 0;
    if (list) polycalc::calc_list_walk_progress(*static_cast<calc_list*>(list), progress);
}

DOVA_EXPORT void _ac_pol_pol_xor(const geo_point* a, int32_t na, const geo_point* b, int32_t nb,
                                 void* result) noexcept {
    if (!result || na < 0 || nb < 0 || (na > 0 && !a) || (nb > 0 && !b)) return;
    try {
        polycalc::polygons_common_part(std::span(a, static_cast<size_t>(na)), std::span(b, static_cast<size_t>(nb)),
                                       *static_cast<calc_list*>(result));
    } catch (...) {
    }
}

// Gerber output.
DOVA_EXPORT int32_t _ac_code_Ebr(void* /*list*/, const void* /*params*/, const char* /*layer_name*/,
                                 void* /*formatter*/, int32_t /*oblong_lines*/) noexcept {
    return 0;
}
DOVA_EXPORT void _ac_testgbr(void* /*list*/, const char* /*path*/, const char* /*layer_name*/) noexcept {}
DOVA_EXPORT void _ac_code_EbSub(void* /*list*/, const char* /*path*/, const char* const* /*layer_names*/,
                                void* /*formatter*/) noexcept {}

// Unions and offsets.
DOVA_EXPORT void _ac_prc_objs_sidepol(void* list, void* dest, int64_t /*unused*/) noexcept {
    if (!list || !dest || list == dest) return;
    try {
        polycalc::side_polygons(polycalc::shapes_of(*static_cast<calc_list*>(list)), *static_cast<calc_list*>(dest));
    } catch (...) {
    }
}
DOVA_EXPORT void _ac_prc_objs_sidep_all(void* /*list*/, void* /*dest*/, int32_t /*grouping*/) noexcept {}
DOVA_EXPORT void _ac_prc_obj_ofs(void* list, void* dest, double delta, calc_progress_callback progress) noexcept {
    if (!list || !dest || list == dest) return;
    try {
        polycalc::offset_shapes(polycalc::shapes_of(*static_cast<calc_list*>(list)), *static_cast<calc_list*>(dest),
                                delta, progress);
    } catch (...) {
    }
}
DOVA_EXPORT void _ac_prc_cut_pads(void* /*list*/, void* /*dest*/, double /*length*/, double /*unused*/) noexcept {}

// Separation into connected groups.
DOVA_EXPORT void _ac_prc_objs_separate(void* /*list*/, uint32_t* /*groups*/, int64_t /*unused*/) noexcept {}
DOVA_EXPORT void _ac_prc_objs_separate_spis(void* list, uint32_t* groups, int64_t unused) noexcept {
    _ac_prc_objs_separate(list, groups, unused);
}
DOVA_EXPORT void _ac_prc_objs_separate_spizrol(void* list, uint32_t* groups, int64_t unused) noexcept {
    _ac_prc_objs_separate(list, groups, unused);
}
DOVA_EXPORT void _ac_prc_objs_getconnects(void* /*list*/, uint32_t* /*flags*/, int64_t /*unused*/) noexcept {}
DOVA_EXPORT uint32_t* _ac_prc_objs_separate_findids(void* /*list*/, double /*x*/, double /*y*/, double /*d*/,
                                                    uint32_t* count) noexcept {
    if (count) *count = 0;
    return nullptr;
}

// Overlaps, pad search and contact flags.
DOVA_EXPORT void _ac_prc_obj_setbndflg(void* /*first*/, void* /*second*/,
                                       calc_progress_callback /*progress*/) noexcept {}
DOVA_EXPORT void _ac_prc_obj_findsmsd(void* /*first*/, void* /*second*/, void* /*third*/, void* /*fourth*/,
                                      void* /*result*/, uint32_t /*pick_mode*/, int64_t /*unused*/,
                                      calc_progress_callback /*progress*/) noexcept {}
DOVA_EXPORT void _ac_prc_obj_xor(void* first, void* second, void* result, calc_progress_callback progress) noexcept {
    if (!first || !second || !result || result == first || result == second) return;
    try {
        polycalc::overlap_lists(polycalc::shapes_of(*static_cast<calc_list*>(first)),
                                polycalc::shapes_of(*static_cast<calc_list*>(second)),
                                static_cast<calc_list*>(result)->shapes, progress);
    } catch (...) {
    }
}

// Gaps and distances.
DOVA_EXPORT void _ac_prc_objs_gap(void* /*first*/, void* /*second*/, void* /*third*/, double /*min_gap*/,
                                  double /*max_gap*/, int64_t /*context*/, int32_t /*unused*/,
                                  calc_progress_callback /*progress*/) noexcept {}
DOVA_EXPORT void _ac_prc_objs_gap_max(void* /*first*/, void* /*second*/, void* /*third*/, double /*max_gap*/,
                                      int64_t /*context*/, void* /*report*/,
                                      calc_progress_callback /*progress*/) noexcept {}
DOVA_EXPORT void _ac_prc_objs_gap_maxretf2(void* /*first*/, void* /*second*/, void* /*third*/, double /*max_gap*/,
                                           int64_t /*context*/, void* /*report*/,
                                           calc_progress_callback /*progress*/) noexcept {}
DOVA_EXPORT void _ac_prc_objs_one_over_one(void* /*first*/, void* /*second*/, void* /*first_out*/,
                                           void* /*second_out*/, double /*near_distance*/,
                                           double /*overlap_percent*/, double /*size_percent*/,
                                           uint32_t* /*flags*/) noexcept {}
DOVA_EXPORT void _ac_prc_objs_centerline_dis_gap(void* /*canvas*/, void* /*source*/, void* /*result*/,
                                                 calc_progress_callback /*progress*/, double /*piece_length*/,
                                                 double /*cut_width*/) noexcept {}

// Polarity resolution and the test report.
DOVA_EXPORT void _ac_prc_objs_pos(void* list, void* result, calc_progress_callback progress, double tolerance) noexcept {
    if (!list || !result || list == result) return;
    try {
        polycalc::resolve_list_polarity(polycalc::shapes_of(*static_cast<calc_list*>(list)),
                                        static_cast<calc_list*>(result)->shapes, progress, tolerance);
    } catch (...) {
    }
}
DOVA_EXPORT void _ac_adInfoTestA_out(void* first, void* second, void* third, calc_progress_callback progress,
                                     const char* path) noexcept {
    if (!first || !second || !third || !path) return;
    try {
        polycalc::write_info_test_report(*static_cast<calc_list*>(first), *static_cast<calc_list*>(second),
                                         *static_cast<calc_list*>(third), progress, path);
    } catch (...) {
    }
}
