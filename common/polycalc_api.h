#pragma once

#include <cstdint>
#include <type_traits>

#include "common/geo_types.h"
#include "common/gerber_out.h"
#include "common/raster_canvas.h"

// The flat entries of polycalc, declared once for the library that defines
// them and for every caller. polycalc's definitions include this header, so
// a definition whose type differs from its declaration here does not compile
// (two declarations of one C function must agree); callers take their
// function-pointer types from the aliases below, which are the declared types
// themselves. Lists travel as opaque handles; every length is in inches.
namespace polycalc_api {

using list = void*;

// Kind codes returned by the sequential readers.
enum read_kind : int32_t {
    read_end = 0,
    read_round = 1,
    read_polygon = 2,
    read_line = 3,
    read_rect = 4,
    read_arc_polygon = 5,
    read_arc = 7,
    read_arc_polyline = 21,
};

// Progress of a list operation: (percentage, remainder of the percentage
// division, a further word some operations pass). The unions, offsets and
// separations read the answer: progress_stop stops the operation, which
// then returns rc_cancelled, frees what it made and leaves its lists as
// they were; any other answer goes on (callbacks that answer 0 never stop
// anything). Their percentages only grow and reach 100 when the operation
// ends unstopped.
using progress_fn = int32_t (*)(uint32_t percent, uint32_t remainder, uint32_t count);
inline constexpr int32_t progress_stop = -1;
// What an operation stopped through its progress callback returns.
inline constexpr int32_t rc_cancelled = -1;

// The progress callback carried in a 64-bit word (the word argument of the
// union and the separations; 0 for none), and back.
inline int64_t progress_word(progress_fn fn) { return static_cast<int64_t>(reinterpret_cast<intptr_t>(fn)); }
inline progress_fn progress_of_word(int64_t word) {
    return reinterpret_cast<progress_fn>(static_cast<intptr_t>(word));
}

// Called by the gap queries for each pair: (caller's context, id1, id2, end
// point, end point, distance; -1 for shapes in contact).
using gap_report_fn = int32_t (*)(int64_t context, uint32_t id1, uint32_t id2, const geo_point* p1,
                                  const geo_point* p2, double distance);

}  // namespace polycalc_api

extern "C" {

// Library frame. The folder hand-over keeps a copy of the folder polyclip
// and gapraster are loaded from and returns an identification text.
const char* _ac_code_cp(const char* folder, const void* unused1, const void* unused2, const void* unused3) noexcept;
void _ac_pol_ofset_type(int32_t join_type) noexcept;
int32_t _ac_code_No() noexcept;  // always 0
// The empty routine under three names; also the progress callback of
// callers that have none.
int32_t _ac_code_Epf(uint32_t percent, uint32_t remainder, uint32_t count) noexcept;
int32_t _ac_code_Eodbpl(uint32_t percent, uint32_t remainder, uint32_t count) noexcept;
int32_t _ac_prc_objs_fromImage_sidepol(uint32_t percent, uint32_t remainder, uint32_t count) noexcept;

// Lists, inserts and reads.
polycalc_api::list _ac_code_Nw(int64_t unused, int32_t worker_threads) noexcept;
void _ac_code_Dl(polycalc_api::list list) noexcept;
void _ac_code_StDta(polycalc_api::list list, int32_t tag) noexcept;
void _ac_code_St123(polycalc_api::list list, uint32_t attr1, uint32_t attr2) noexcept;
int32_t _ac_code_GtDta(polycalc_api::list list) noexcept;
int64_t _ac_code_GtSiz(polycalc_api::list list) noexcept;
void _ac_give_sp_lname(polycalc_api::list list, const char* name) noexcept;
void _ac_code_mru(polycalc_api::list list, const geo_point* centre, double diameter) noexcept;
void _ac_code_mpl(polycalc_api::list list, const geo_point* points, int32_t count) noexcept;
void _ac_code_iPlA(polycalc_api::list list, const arc_vertex* vertices, int32_t count) noexcept;
void _ac_code_iLiA(polycalc_api::list list, const arc_vertex* vertices, int32_t count) noexcept;
void _ac_code_iarc(polycalc_api::list list, const arc_vertex* arc) noexcept;
void _ac_code_iLn(polycalc_api::list list, const geo_point* p1, const geo_point* p2, double width) noexcept;
void _ac_code_iRc(polycalc_api::list list, double x1, double y1, double x2, double y2) noexcept;
void _ac_code_GSt(polycalc_api::list list) noexcept;
// The sequential readers return a read_kind.
int32_t _ac_code_GSp(polycalc_api::list list, geo_point* a, geo_point* b, double* va, double* vb, int32_t* tag,
                     void** data, int32_t* count) noexcept;
int32_t _ac_code_GSp3(polycalc_api::list list, geo_point* a, geo_point* b, double* va, double* vb, int32_t* tag,
                      void** data, int32_t* count) noexcept;
int32_t _ac_code_id_GSp(int32_t index, polycalc_api::list list, geo_point* a, geo_point* b, double* va, double* vb,
                        int32_t* tag, void** data, int32_t* count) noexcept;
int32_t _ac_code_GPl(polycalc_api::list list, geo_point** points, int32_t* tag) noexcept;
int64_t _ac_code_Gf3(polycalc_api::list list, int32_t* part_ref) noexcept;
int32_t _ac_code_ResetIDsort(polycalc_api::list list) noexcept;

// Gerber output. The writer returns 1 when the file was written, 0 otherwise.
int32_t _ac_code_Ebr(polycalc_api::list list, const gerber_out_params* params, const char* layer_name,
                     gerber_coord_formatter formatter, int32_t oblong_lines) noexcept;
void _ac_testgbr(polycalc_api::list list, const char* path, const char* layer_name) noexcept;
void _ac_code_EbSub(polycalc_api::list list, const char* path, const char* const* layer_names,
                    gerber_coord_formatter formatter) noexcept;

// Operations without work: the division gives no points.
void _ac_prc_pol_div(int64_t unused, const geo_point* points, int32_t count) noexcept;
void _ac_prc_pol_2pdiv(polycalc_api::list list, int64_t unused, polycalc_api::progress_fn progress,
                       geo_point** points, int32_t* count) noexcept;

// Unions and offsets; results are appended to dest. The operations that
// return an int32_t give 1 when done, 0 when they failed (bad arguments,
// no clipper, out of memory) and rc_cancelled when their progress callback
// stopped them; dest is then as it was, so a failure is never taken for an
// empty result. The union's word is its progress callback (progress_word).
void _ac_pol_pol_xor(const geo_point* a, int32_t na, const geo_point* b, int32_t nb,
                     polycalc_api::list result) noexcept;
int32_t _ac_prc_objs_sidepol(polycalc_api::list list, polycalc_api::list dest, int64_t unused) noexcept;
void _ac_prc_objs_sidep_all(polycalc_api::list list, polycalc_api::list dest, int64_t unused) noexcept;
int32_t _ac_prc_obj_ofs(polycalc_api::list list, polycalc_api::list dest, double delta,
                        polycalc_api::progress_fn progress) noexcept;
int32_t _ac_prc_cut_pads(polycalc_api::list list, polycalc_api::list dest, double length, double unused) noexcept;

// Separation, pad search and contact flags. groups: one entry per object
// (run of consecutive shapes with equal tags); flags: flag_count entries,
// indexed by shape position and by tag. findids gives null with *count 0
// when nothing touches; d below -1 releases its cache. The separations
// return 1 done, 0 failed, rc_cancelled stopped (groups and the shapes'
// words untouched); their word is their progress callback (progress_word).
int32_t _ac_prc_objs_separate(polycalc_api::list list, uint32_t* groups, int64_t unused) noexcept;
int32_t _ac_prc_objs_separate_spis(polycalc_api::list list, uint32_t* groups, int64_t unused) noexcept;
int32_t _ac_prc_objs_separate_spizrol(polycalc_api::list list, uint32_t* groups, int64_t unused) noexcept;
void _ac_prc_objs_getconnects(polycalc_api::list list, uint32_t* flags, int64_t flag_count) noexcept;
uint32_t* _ac_prc_objs_separate_findids(polycalc_api::list list, double x, double y, double d,
                                        uint32_t* count) noexcept;
void _ac_prc_obj_setbndflg(polycalc_api::list first, polycalc_api::list second,
                           polycalc_api::progress_fn progress) noexcept;
void _ac_prc_obj_findsmsd(polycalc_api::list first, polycalc_api::list second, polycalc_api::list third,
                          polycalc_api::list fourth, polycalc_api::list result, uint32_t pick_mode, int64_t unused,
                          polycalc_api::progress_fn progress) noexcept;
// The area the two lists have in common; 1 done, 0 failed (result as it was).
int32_t _ac_prc_obj_xor(polycalc_api::list first, polycalc_api::list second, polycalc_api::list result,
                        polycalc_api::progress_fn progress) noexcept;

// Gaps and distances. The queries return 1 when they ran and reported every
// pair, 0 when they could not run (bad arguments, out of memory). The
// nearest-pair queries (_max) pass only growing percentages to progress
// and, when it answers progress_stop, return rc_cancelled having reported
// no pair.
int32_t _ac_prc_objs_gap(polycalc_api::list first, polycalc_api::list second, polycalc_api::list third,
                         double min_gap, double max_gap, int64_t context, int32_t unused,
                         polycalc_api::progress_fn progress) noexcept;
int32_t _ac_prc_objs_gap_max(polycalc_api::list first, polycalc_api::list second, polycalc_api::list third,
                             double max_gap, int64_t context, polycalc_api::gap_report_fn report,
                             polycalc_api::progress_fn progress) noexcept;
int32_t _ac_prc_objs_gap_maxretf2(polycalc_api::list first, polycalc_api::list second, polycalc_api::list third,
                                  double max_gap, int64_t context, polycalc_api::gap_report_fn report,
                                  polycalc_api::progress_fn progress) noexcept;
// flags: six words choosing the shapes copied (unmatched, several partners,
// mismatched, near miss).
int32_t _ac_prc_objs_one_over_one(polycalc_api::list first, polycalc_api::list second,
                                  polycalc_api::list first_out, polycalc_api::list second_out, double near_distance,
                                  double overlap_percent, double size_percent, uint32_t* flags) noexcept;
int32_t _ac_prc_objs_centerline_dis_gap(const raster_canvas* canvas, polycalc_api::list source,
                                        polycalc_api::list result, polycalc_api::progress_fn progress,
                                        double piece_length, double cut_width) noexcept;

// Polarity resolution (1 done, 0 failed, result as it was) and the
// measurement report.
int32_t _ac_prc_objs_pos(polycalc_api::list list, polycalc_api::list result, polycalc_api::progress_fn progress,
                         double tolerance) noexcept;
void _ac_adInfoTestA_out(polycalc_api::list first, polycalc_api::list second, polycalc_api::list third,
                         polycalc_api::progress_fn progress, const char* path) noexcept;

}  // extern "C"

// The entries' pointer types, for binding tables. Entries that share a type
// are checked to have the same declaration.
namespace polycalc_api {

using set_folder_fn = decltype(&_ac_code_cp);
using set_offset_join_fn = decltype(&_ac_pol_ofset_type);
using always_zero_fn = decltype(&_ac_code_No);
using empty_fn = decltype(&_ac_code_Epf);
static_assert(std::is_same_v<empty_fn, decltype(&_ac_code_Eodbpl)>);
static_assert(std::is_same_v<empty_fn, decltype(&_ac_prc_objs_fromImage_sidepol)>);

using new_list_fn = decltype(&_ac_code_Nw);
using delete_list_fn = decltype(&_ac_code_Dl);
using set_tag_fn = decltype(&_ac_code_StDta);
using set_attrs_fn = decltype(&_ac_code_St123);
using get_tag_fn = decltype(&_ac_code_GtDta);
using get_size_fn = decltype(&_ac_code_GtSiz);
using give_name_fn = decltype(&_ac_give_sp_lname);
using insert_round_fn = decltype(&_ac_code_mru);
using insert_polygon_fn = decltype(&_ac_code_mpl);
using insert_arc_path_fn = decltype(&_ac_code_iPlA);
static_assert(std::is_same_v<insert_arc_path_fn, decltype(&_ac_code_iLiA)>);
using insert_arc_fn = decltype(&_ac_code_iarc);
using insert_line_fn = decltype(&_ac_code_iLn);
using insert_rect_fn = decltype(&_ac_code_iRc);
using rewind_fn = decltype(&_ac_code_GSt);
using read_fn = decltype(&_ac_code_GSp);
static_assert(std::is_same_v<read_fn, decltype(&_ac_code_GSp3)>);
using read_at_fn = decltype(&_ac_code_id_GSp);
using read_outline_fn = decltype(&_ac_code_GPl);
using read_mark_fn = decltype(&_ac_code_Gf3);
using reset_ids_fn = decltype(&_ac_code_ResetIDsort);

using write_gerber_fn = decltype(&_ac_code_Ebr);
using write_test_gerber_fn = decltype(&_ac_testgbr);
using write_layered_gerber_fn = decltype(&_ac_code_EbSub);

using divide_fn = decltype(&_ac_prc_pol_div);
using walk_fn = decltype(&_ac_prc_pol_2pdiv);

using polygons_common_fn = decltype(&_ac_pol_pol_xor);
using side_polygons_fn = decltype(&_ac_prc_objs_sidepol);
using group_sides_fn = decltype(&_ac_prc_objs_sidep_all);
using offset_fn = decltype(&_ac_prc_obj_ofs);
using cut_pads_fn = decltype(&_ac_prc_cut_pads);

using separate_fn = decltype(&_ac_prc_objs_separate);
static_assert(std::is_same_v<separate_fn, decltype(&_ac_prc_objs_separate_spis)>);
static_assert(std::is_same_v<separate_fn, decltype(&_ac_prc_objs_separate_spizrol)>);
using connected_to_first_fn = decltype(&_ac_prc_objs_getconnects);
using ids_at_disc_fn = decltype(&_ac_prc_objs_separate_findids);
using contact_flags_fn = decltype(&_ac_prc_obj_setbndflg);
using find_pads_fn = decltype(&_ac_prc_obj_findsmsd);
using overlap_fn = decltype(&_ac_prc_obj_xor);

using gap_range_fn = decltype(&_ac_prc_objs_gap);
using gap_max_fn = decltype(&_ac_prc_objs_gap_max);
static_assert(std::is_same_v<gap_max_fn, decltype(&_ac_prc_objs_gap_maxretf2)>);
using one_to_one_fn = decltype(&_ac_prc_objs_one_over_one);
using centre_line_cuts_fn = decltype(&_ac_prc_objs_centerline_dis_gap);

using polarity_fn = decltype(&_ac_prc_objs_pos);
using measure_report_fn = decltype(&_ac_adInfoTestA_out);

}  // namespace polycalc_api
