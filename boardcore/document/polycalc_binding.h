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
    polycalc_api::set_folder_fn code_cp = nullptr;               // _ac_code_cp
    polycalc_api::set_offset_join_fn pol_ofset_type = nullptr;   // _ac_pol_ofset_type
    polycalc_api::new_list_fn code_Nw = nullptr;                 // _ac_code_Nw
    polycalc_api::delete_list_fn code_Dl = nullptr;              // _ac_code_Dl
    polycalc_api::set_tag_fn code_StDta = nullptr;               // _ac_code_StDta
    polycalc_api::set_attrs_fn code_St123 = nullptr;             // _ac_code_St123
    polycalc_api::get_tag_fn code_GtDta = nullptr;               // optional
    polycalc_api::get_size_fn code_GtSiz = nullptr;              // optional
    polycalc_api::insert_round_fn code_mru = nullptr;
    polycalc_api::insert_polygon_fn code_mpl = nullptr;
    polycalc_api::insert_arc_path_fn code_iPlA = nullptr;
    polycalc_api::insert_arc_path_fn code_iLiA = nullptr;
    polycalc_api::insert_arc_fn code_iarc = nullptr;
    polycalc_api::insert_line_fn code_iLn = nullptr;
    polycalc_api::insert_rect_fn code_iRc = nullptr;
    polycalc_api::give_name_fn give_sp_lname = nullptr;
    polycalc_opaque_fn code_Ebr = nullptr;
    polycalc_opaque_fn code_EbSub = nullptr;
    polycalc_opaque_fn code_Eodbpl = nullptr;
    polycalc_opaque_fn testgbr = nullptr;
    polycalc_opaque_fn code_Epf = nullptr;
    polycalc_api::rewind_fn code_GSt = nullptr;
    polycalc_api::read_outline_fn code_GPl = nullptr;
    polycalc_api::read_fn code_GSp = nullptr;
    polycalc_api::read_fn code_GSp3 = nullptr;
    polycalc_api::reset_ids_fn code_ResetIDsort = nullptr;
    polycalc_api::read_at_fn code_id_GSp = nullptr;
    polycalc_opaque_fn prc_objs_pos = nullptr;
    polycalc_opaque_fn prc_objs_getconnects = nullptr;
    polycalc_opaque_fn prc_objs_separate = nullptr;
    polycalc_opaque_fn prc_objs_separate_spizrol = nullptr;
    polycalc_opaque_fn prc_objs_separate_spis = nullptr;
    polycalc_opaque_fn prc_cut_pads = nullptr;
    polycalc_opaque_fn prc_objs_sidepol = nullptr;
    polycalc_opaque_fn prc_objs_separate_findids = nullptr;
    polycalc_opaque_fn prc_objs_fromImage_sidepol = nullptr;
    polycalc_opaque_fn prc_objs_centerline_dis_gap = nullptr;
    polycalc_opaque_fn prc_objs_sidep_all = nullptr;
    polycalc_opaque_fn prc_obj_xor = nullptr;
    polycalc_api::polygons_common_fn pol_pol_xor = nullptr;      // optional
    polycalc_opaque_fn prc_objs_gap_max = nullptr;
    polycalc_opaque_fn prc_objs_gap_maxretf2 = nullptr;
    polycalc_opaque_fn prc_objs_one_over_one = nullptr;
    polycalc_opaque_fn prc_obj_ofs = nullptr;
    polycalc_opaque_fn prc_pol_div = nullptr;
    polycalc_api::walk_fn prc_pol_2pdiv = nullptr;
    polycalc_opaque_fn prc_obj_findsmsd = nullptr;
    polycalc_opaque_fn prc_obj_setbndflg = nullptr;
    polycalc_api::read_mark_fn code_Gf3 = nullptr;
    polycalc_opaque_fn adInfoTestA_out = nullptr;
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

// Number of worker threads the host configured (set through the work-object
// factory); polycalc lists are created with it.
extern std::atomic<int32_t> worker_thread_count;
// The setting raised to at least 1; the raised value is stored back.
int32_t worker_threads_for_polycalc();

}  // namespace dova::boardcore
