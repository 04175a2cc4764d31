#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "common/polycalc_api.h"

namespace dova::boardcore {

// polycalc's flat entries as boardcore calls them: one process-wide table,
// filled by bind_polycalc() and never cleared, so a slot once bound stays
// valid for the life of the process (the library is never unloaded).
//
// Entries that boardcore does not call yet are bound as opaque addresses;
// their users give them their function types.
using polycalc_opaque_fn = void (*)();

struct polycalc_table {
    polycalc_api::set_folder_fn set_folder = nullptr;                // _ac_code_cp
    polycalc_api::set_offset_join_fn set_offset_join = nullptr;      // _ac_pol_ofset_type
    polycalc_api::new_list_fn create = nullptr;                      // _ac_code_Nw
    polycalc_api::delete_list_fn destroy = nullptr;                  // _ac_code_Dl
    polycalc_api::set_tag_fn set_tag = nullptr;                      // _ac_code_StDta
    polycalc_api::set_attrs_fn set_attrs = nullptr;                  // _ac_code_St123
    polycalc_api::get_tag_fn get_tag = nullptr;                      // _ac_code_GtDta, optional
    polycalc_api::get_size_fn size = nullptr;                        // _ac_code_GtSiz, optional
    polycalc_api::insert_round_fn insert_round = nullptr;            // _ac_code_mru
    polycalc_api::insert_polygon_fn insert_polygon = nullptr;        // _ac_code_mpl
    polycalc_api::insert_arc_path_fn insert_arc_polygon = nullptr;   // _ac_code_iPlA
    polycalc_api::insert_arc_path_fn insert_arc_polyline = nullptr;  // _ac_code_iLiA
    polycalc_api::insert_arc_fn insert_arc = nullptr;                // _ac_code_iarc
    polycalc_api::insert_line_fn insert_line = nullptr;              // _ac_code_iLn
    polycalc_api::insert_rect_fn insert_rect = nullptr;              // _ac_code_iRc
    polycalc_api::give_name_fn give_name = nullptr;                  // _ac_give_sp_lname
    polycalc_opaque_fn write_gerber = nullptr;                       // _ac_code_Ebr
    polycalc_opaque_fn write_sub = nullptr;                          // _ac_code_EbSub
    polycalc_opaque_fn odb_polygons = nullptr;                       // _ac_code_Eodbpl
    polycalc_opaque_fn write_test = nullptr;                         // _ac_testgbr
    polycalc_opaque_fn no_progress = nullptr;                        // _ac_code_Epf
    polycalc_api::rewind_fn rewind = nullptr;                        // _ac_code_GSt
    polycalc_api::read_outline_fn read_outline = nullptr;            // _ac_code_GPl
    polycalc_api::read_fn read = nullptr;                            // _ac_code_GSp
    polycalc_api::read_fn read_reduced = nullptr;                    // _ac_code_GSp3
    polycalc_api::reset_ids_fn reset_ids = nullptr;                  // _ac_code_ResetIDsort
    polycalc_api::read_at_fn read_at = nullptr;                      // _ac_code_id_GSp
    polycalc_opaque_fn polarity = nullptr;                           // _ac_prc_objs_pos
    polycalc_opaque_fn connects = nullptr;                           // _ac_prc_objs_getconnects
    polycalc_opaque_fn separate = nullptr;                           // _ac_prc_objs_separate
    polycalc_opaque_fn separate_spizrol = nullptr;                   // _ac_prc_objs_separate_spizrol
    polycalc_opaque_fn separate_spis = nullptr;                      // _ac_prc_objs_separate_spis
    polycalc_opaque_fn cut_pads = nullptr;                           // _ac_prc_cut_pads
    polycalc_opaque_fn side_polygons = nullptr;                      // _ac_prc_objs_sidepol
    polycalc_opaque_fn ids_at_disc = nullptr;                        // _ac_prc_objs_separate_findids
    polycalc_opaque_fn image_side_polygons = nullptr;                // _ac_prc_objs_fromImage_sidepol
    polycalc_opaque_fn centre_line_cuts = nullptr;                   // _ac_prc_objs_centerline_dis_gap
    polycalc_opaque_fn group_sides = nullptr;                        // _ac_prc_objs_sidep_all
    polycalc_opaque_fn overlap = nullptr;                            // _ac_prc_obj_xor
    polycalc_api::polygons_common_fn polygons_common = nullptr;      // _ac_pol_pol_xor, optional
    polycalc_opaque_fn gap_max = nullptr;                            // _ac_prc_objs_gap_max
    polycalc_opaque_fn gap_max_by_attr = nullptr;                    // _ac_prc_objs_gap_maxretf2
    polycalc_opaque_fn one_to_one = nullptr;                         // _ac_prc_objs_one_over_one
    polycalc_opaque_fn offset = nullptr;                             // _ac_prc_obj_ofs
    polycalc_opaque_fn polygon_divide = nullptr;                     // _ac_prc_pol_div
    polycalc_api::walk_fn walk = nullptr;                            // _ac_prc_pol_2pdiv
    polycalc_opaque_fn find_pads = nullptr;                          // _ac_prc_obj_findsmsd
    polycalc_opaque_fn contact_flags = nullptr;                      // _ac_prc_obj_setbndflg
    polycalc_api::read_mark_fn read_mark = nullptr;                  // _ac_code_Gf3
    polycalc_opaque_fn measurement_report = nullptr;                 // _ac_adInfoTestA_out
};

// The table as bound so far. Callers run bind_polycalc() first and must
// check a slot before calling through it: a failed binding leaves the
// required slots null.
const polycalc_table& polycalc();

// Binds polycalc.so from the program folder on first use; later calls find
// the table bound and only hand polycalc the program folder again.
// 0 bound, 1 library missing, 2 a required entry missing. The optional
// entries (_ac_code_GtDta, _ac_code_GtSiz, _ac_pol_pol_xor) may stay null.
int32_t bind_polycalc();
// The same for another library file of the program folder (tests bind
// stand-ins with missing entries). Loads again unless every required entry
// is already bound.
int32_t bind_polycalc_file(const std::string& file_name);

// The file bind_polycalc() loads: polycalc.so of the program folder unless
// a test points it at another (an absolute path to a stand-in).
void use_polycalc_file(const std::string& file_name);

// Number of worker threads the host configured (set through the work-object
// factory); polycalc lists are created with it.
extern std::atomic<int32_t> worker_thread_count;
// The setting raised to at least 1; the raised value is stored back.
int32_t worker_threads_for_polycalc();

}  // namespace dova::boardcore
