// Flat entries of polycalc's frame and operations. Operations whose bodies
// are not part of this library yet give their failure result: nothing is
// appended and id lookups return null.
#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "list/calc_list.h"
#include "gaps/centre_cuts.h"
#include "frame/clip_ops.h"
#include "common/raster_canvas.h"
#include "gaps/gaps.h"
#include "separation/group_sides.h"
#include "common/dova_export.h"
#include "common/polycalc_api.h"
#include "common/geo_types.h"
#include "frame/library_state.h"
#include "frame/outside_libs.h"
#include "gaps/pad_cuts.h"
#include "separation/pad_search.h"
#include "list/progress.h"
#include "separation/separation.h"
#include "operations/offsets.h"
#include "operations/overlap.h"
#include "operations/polarity.h"
#include "operations/measure_report.h"
#include "union/union.h"

using polycalc::calc_list;
using polycalc::calc_progress_callback;

namespace {

constexpr char identification[] = "polycalc (DOVA) polygon calculation library";

// Runs an operation that appends to dest and reports 1 done, 0 failed, or
// the cancel code when its progress relay was stopped. A failure, thrown or
// returned, takes back whatever the operation had appended, so the caller
// finds dest as it was and cannot mistake a partial result for an empty
// one. A run that ends unstopped reports 100 last.
template <class Op>
int32_t appended_or_undone(void* dest, Op&& op, polycalc::progress_relay* relay = nullptr) noexcept {
    calc_list& d = *static_cast<calc_list*>(dest);
    const size_t before = d.shapes.size();
    const int32_t tag = d.tag;
    bool done = false;
    try {
        done = op(d);
    } catch (...) {
        done = false;
    }
    if (!done) {
        if (d.shapes.size() > before) d.shapes.resize(before);
        d.tag = tag;
        return relay && relay->stopped() ? polycalc_api::rc_cancelled : 0;
    }
    if (relay) relay->finish();
    return 1;
}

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

// Unions and offsets.
DOVA_EXPORT int32_t _ac_prc_objs_sidepol(void* list, void* dest, int64_t progress_word) noexcept {
    if (!list || !dest || list == dest) return 0;
    polycalc::progress_relay relay(polycalc_api::progress_of_word(progress_word));
    const polycalc::union_progress watch = relay.for_union(polycalc::relay_report_interval);
    return appended_or_undone(
        dest,
        [&](calc_list& d) {
            return polycalc::side_polygons(polycalc::shapes_of(*static_cast<calc_list*>(list)), d, &watch);
        },
        &relay);
}
// Unions each connected group on its own; the third argument is not used.
DOVA_EXPORT void _ac_prc_objs_sidep_all(void* list, void* dest, int64_t /*grouping*/) noexcept {
    if (!list || !dest || list == dest) return;
    try {
        polycalc::side_polygons_per_group(polycalc::shapes_of(*static_cast<calc_list*>(list)),
                                          *static_cast<calc_list*>(dest));
    } catch (...) {
    }
}
DOVA_EXPORT int32_t _ac_prc_obj_ofs(void* list, void* dest, double delta,
                                    calc_progress_callback progress) noexcept {
    if (!list || !dest || list == dest || !std::isfinite(delta)) return 0;
    polycalc::progress_relay relay(progress);
    return appended_or_undone(
        dest,
        [&](calc_list& d) {
            return polycalc::offset_shapes(polycalc::shapes_of(*static_cast<calc_list*>(list)), d, delta, relay);
        },
        &relay);
}
// 1 when the pads were cut, 0 when they could not be (bad arguments, no
// polyclip); dest is then unchanged.
DOVA_EXPORT int32_t _ac_prc_cut_pads(void* list, void* dest, double length, double /*unused*/) noexcept {
    if (!list || !dest || list == dest || !std::isfinite(length)) return 0;
    try {
        return polycalc::cut_pads(polycalc::shapes_of(*static_cast<calc_list*>(list)), *static_cast<calc_list*>(dest),
                                  length)
                   ? 1
                   : 0;
    } catch (...) {
        return 0;
    }
}

// Separation into connected groups.
// The numbers are worked out apart and copied only when complete, so a
// failure leaves the caller's array as it was.
DOVA_EXPORT int32_t _ac_prc_objs_separate(void* list, uint32_t* groups, int64_t progress_word) noexcept {
    if (!list || !groups) return 0;
    polycalc::progress_relay relay(polycalc_api::progress_of_word(progress_word));
    try {
        const auto shapes = polycalc::shapes_of(*static_cast<calc_list*>(list));
        std::vector<uint32_t> numbers;
        const polycalc::union_progress watch = relay.for_union(polycalc::relay_report_interval);
        if (!polycalc::separate_objects(shapes, numbers, &watch)) return polycalc_api::rc_cancelled;
        std::copy(numbers.begin(), numbers.end(), groups);
        relay.finish();
        return 1;
    } catch (...) {
        return 0;
    }
}
DOVA_EXPORT int32_t _ac_prc_objs_separate_spis(void* list, uint32_t* groups, int64_t unused) noexcept {
    return _ac_prc_objs_separate(list, groups, unused);
}
DOVA_EXPORT int32_t _ac_prc_objs_separate_spizrol(void* list, uint32_t* groups, int64_t unused) noexcept {
    return _ac_prc_objs_separate(list, groups, unused);
}
// The third argument is the number of entries of `flags`.
DOVA_EXPORT void _ac_prc_objs_getconnects(void* list, uint32_t* flags, int64_t flag_count) noexcept {
    if (!list || !flags || flag_count <= 0) return;
    try {
        polycalc::objects_connected_to_first(polycalc::shapes_of(*static_cast<calc_list*>(list)), flags,
                                             static_cast<size_t>(flag_count));
    } catch (...) {
    }
}
DOVA_EXPORT uint32_t* _ac_prc_objs_separate_findids(void* list, double x, double y, double d,
                                                    uint32_t* count) noexcept {
    if (count) *count = 0;
    if (!list && !(d < -1)) return nullptr;
    try {
        const auto shapes =
            list ? polycalc::shapes_of(*static_cast<calc_list*>(list)) : std::vector<polycalc::calc_shape*>{};
        return const_cast<uint32_t*>(polycalc::find_ids_at_disc(shapes, list, x, y, d, count));
    } catch (...) {
        if (count) *count = 0;
        return nullptr;
    }
}

// Overlaps, pad search and contact flags.
DOVA_EXPORT void _ac_prc_obj_setbndflg(void* first, void* second, calc_progress_callback progress) noexcept {
    if (!first || !second || first == second) return;
    try {
        polycalc::flag_touching_pairs(polycalc::shapes_of(*static_cast<calc_list*>(first)),
                                      polycalc::shapes_of(*static_cast<calc_list*>(second)), progress);
    } catch (...) {
    }
}
// The first and second lists must differ: one's marks are the other's
// references while the search runs.
DOVA_EXPORT void _ac_prc_obj_findsmsd(void* first, void* second, void* third, void* fourth, void* result,
                                      uint32_t pick_mode, int64_t /*unused*/,
                                      calc_progress_callback progress) noexcept {
    if (!first || !second || !result || first == second) return;
    try {
        auto shapes = [](void* l) {
            return l ? polycalc::shapes_of(*static_cast<calc_list*>(l)) : std::vector<polycalc::calc_shape*>{};
        };
        polycalc::find_contained_pads(shapes(first), shapes(second), shapes(third), shapes(fourth),
                                      *static_cast<calc_list*>(result), pick_mode, progress);
    } catch (...) {
    }
}
DOVA_EXPORT int32_t _ac_prc_obj_xor(void* first, void* second, void* result,
                                    calc_progress_callback progress) noexcept {
    if (!first || !second || !result || result == first || result == second) return 0;
    return appended_or_undone(result, [&](calc_list& r) {
        return polycalc::overlap_lists(polycalc::shapes_of(*static_cast<calc_list*>(first)),
                                       polycalc::shapes_of(*static_cast<calc_list*>(second)), r.shapes, progress);
    });
}

// Gaps and distances.
// The gap queries report failure by their result (0): bad arguments, or a
// query that could not run. 1 means the query ran and reported every pair;
// rc_cancelled that its progress callback stopped it before it reported any.
// No report callback reaches the range query through its arguments, so it
// cannot report anything and says so.
DOVA_EXPORT int32_t _ac_prc_objs_gap(void* /*first*/, void* /*second*/, void* /*third*/, double /*min_gap*/,
                                     double /*max_gap*/, int64_t /*context*/, int32_t /*unused*/,
                                     calc_progress_callback /*progress*/) noexcept {
    return 0;
}

namespace {

int32_t run_gap_max(void* first, void* second, void* third, double max_gap, int64_t context,
                    polycalc::gap_report_callback report, calc_progress_callback progress,
                    polycalc::gap_ids ids) noexcept {
    if (!first || !second || !third || !report || !std::isfinite(max_gap)) return 0;
    try {
        const auto a = polycalc::shapes_of(*static_cast<calc_list*>(first));
        const auto b = polycalc::shapes_of(*static_cast<calc_list*>(second));
        const auto c = polycalc::shapes_of(*static_cast<calc_list*>(third));
        return polycalc::report_gaps(a, b, c, max_gap, ids, context, report, progress);
    } catch (...) {
        return 0;
    }
}

}  // namespace

DOVA_EXPORT int32_t _ac_prc_objs_gap_max(void* first, void* second, void* third, double max_gap, int64_t context,
                                         polycalc::gap_report_callback report,
                                         calc_progress_callback progress) noexcept {
    return run_gap_max(first, second, third, max_gap, context, report, progress, polycalc::gap_ids::tags);
}
DOVA_EXPORT int32_t _ac_prc_objs_gap_maxretf2(void* first, void* second, void* third, double max_gap,
                                              int64_t context, polycalc::gap_report_callback report,
                                              calc_progress_callback progress) noexcept {
    return run_gap_max(first, second, third, max_gap, context, report, progress, polycalc::gap_ids::attr2);
}
DOVA_EXPORT int32_t _ac_prc_objs_one_over_one(void* first, void* second, void* first_out, void* second_out,
                                              double near_distance, double overlap_percent, double size_percent,
                                              uint32_t* flags) noexcept {
    if (!first || !second || !first_out || !second_out || !flags) return 0;
    try {
        const polycalc::one_to_one_params params{near_distance, overlap_percent, size_percent, flags};
        return polycalc::one_to_one(polycalc::shapes_of(*static_cast<calc_list*>(first)),
                                    polycalc::shapes_of(*static_cast<calc_list*>(second)),
                                    static_cast<calc_list*>(first_out)->shapes,
                                    static_cast<calc_list*>(second_out)->shapes, params)
                   ? 1
                   : 0;
    } catch (...) {
        return 0;
    }
}
// 1 when the region was cut (or had nothing to cut), 0 when the canvas or
// the lists are unusable or the pieces could not be made.
DOVA_EXPORT int32_t _ac_prc_objs_centerline_dis_gap(const raster_canvas* canvas, void* source, void* result,
                                                    calc_progress_callback progress, double piece_length,
                                                    double cut_width) noexcept {
    if (!canvas || !source || !result || source == result || !std::isfinite(piece_length) ||
        !std::isfinite(cut_width) || piece_length <= 0 || cut_width < 0)
        return 0;
    try {
        const raster_canvas& c = *canvas;
        const polycalc::pixel_plane plane{c.bits, c.width, c.height, c.stride};
        return polycalc::centre_line_cuts(plane, *static_cast<calc_list*>(source), *static_cast<calc_list*>(result),
                                          progress, piece_length, cut_width)
                   ? 1
                   : 0;
    } catch (...) {
        return 0;
    }
}

// Polarity resolution and the measurement report.
DOVA_EXPORT int32_t _ac_prc_objs_pos(void* list, void* result, calc_progress_callback progress,
                                     double tolerance) noexcept {
    if (!list || !result || list == result || !std::isfinite(tolerance)) return 0;
    return appended_or_undone(result, [&](calc_list& r) {
        return polycalc::resolve_list_polarity(polycalc::shapes_of(*static_cast<calc_list*>(list)), r.shapes,
                                               progress, tolerance);
    });
}
DOVA_EXPORT void _ac_adInfoTestA_out(void* first, void* second, void* third, calc_progress_callback progress,
                                     const char* path) noexcept {
    if (!first || !second || !third || !path) return;
    try {
        polycalc::write_measure_report(*static_cast<calc_list*>(first), *static_cast<calc_list*>(second),
                                         *static_cast<calc_list*>(third), progress, path);
    } catch (...) {
    }
}
