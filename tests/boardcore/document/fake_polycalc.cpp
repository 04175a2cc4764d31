// A stand-in of polycalc whose entries do nothing; one entry is left out
// per build (LEAVE_OUT_<name without _ac_>), for the binder tests.
#include "common/dova_export.h"

// The folder hand-over is the one entry the binder calls.
DOVA_EXPORT const char* _ac_code_cp(const char*, const void*, const void*, const void*) noexcept { return "fake"; }

// The entries from here on declare no parameters and no result, because the binder only needs each
// name to resolve to an address and never calls them. Called through a type that returns a value,
// one would hand back whatever the return register holds, so an entry that a test starts to call
// needs a proper signature and result, as the folder hand-over above has.
DOVA_EXPORT void _ac_pol_ofset_type() noexcept {}
DOVA_EXPORT void _ac_code_Nw() noexcept {}
DOVA_EXPORT void _ac_code_Dl() noexcept {}
DOVA_EXPORT void _ac_code_StDta() noexcept {}
DOVA_EXPORT void _ac_code_St123() noexcept {}
DOVA_EXPORT void _ac_code_GtDta() noexcept {}
DOVA_EXPORT void _ac_code_GtSiz() noexcept {}
DOVA_EXPORT void _ac_code_mru() noexcept {}
DOVA_EXPORT void _ac_code_mpl() noexcept {}
DOVA_EXPORT void _ac_code_iPlA() noexcept {}
DOVA_EXPORT void _ac_code_iLiA() noexcept {}
DOVA_EXPORT void _ac_code_iarc() noexcept {}
DOVA_EXPORT void _ac_code_iLn() noexcept {}
DOVA_EXPORT void _ac_code_iRc() noexcept {}
DOVA_EXPORT void _ac_give_sp_lname() noexcept {}
DOVA_EXPORT void _ac_code_Ebr() noexcept {}
DOVA_EXPORT void _ac_code_EbSub() noexcept {}
DOVA_EXPORT void _ac_code_Eodbpl() noexcept {}
DOVA_EXPORT void _ac_testgbr() noexcept {}
DOVA_EXPORT void _ac_code_Epf() noexcept {}
DOVA_EXPORT void _ac_code_GSt() noexcept {}
DOVA_EXPORT void _ac_code_GPl() noexcept {}
DOVA_EXPORT void _ac_code_GSp() noexcept {}
DOVA_EXPORT void _ac_code_GSp3() noexcept {}
DOVA_EXPORT void _ac_code_ResetIDsort() noexcept {}
DOVA_EXPORT void _ac_code_id_GSp() noexcept {}
DOVA_EXPORT void _ac_prc_objs_pos() noexcept {}
DOVA_EXPORT void _ac_prc_objs_getconnects() noexcept {}
DOVA_EXPORT void _ac_prc_objs_separate() noexcept {}
DOVA_EXPORT void _ac_prc_objs_separate_spizrol() noexcept {}
DOVA_EXPORT void _ac_prc_objs_separate_spis() noexcept {}
DOVA_EXPORT void _ac_prc_cut_pads() noexcept {}
DOVA_EXPORT void _ac_prc_objs_sidepol() noexcept {}
DOVA_EXPORT void _ac_prc_objs_separate_findids() noexcept {}
DOVA_EXPORT void _ac_prc_objs_fromImage_sidepol() noexcept {}
DOVA_EXPORT void _ac_prc_objs_centerline_dis_gap() noexcept {}
DOVA_EXPORT void _ac_prc_objs_sidep_all() noexcept {}
DOVA_EXPORT void _ac_prc_obj_xor() noexcept {}
#ifndef LEAVE_OUT_pol_pol_xor
// With LEAVE_OUT_pol_pol_xor defined, a lookup of _ac_pol_pol_xor fails while the similarly named
// _ac_prc_obj_xor still resolves, so a binder that mixes up the two is noticed.
DOVA_EXPORT void _ac_pol_pol_xor() noexcept {}
#endif
DOVA_EXPORT void _ac_prc_objs_gap_max() noexcept {}
DOVA_EXPORT void _ac_prc_objs_gap_maxretf2() noexcept {}
DOVA_EXPORT void _ac_prc_objs_one_over_one() noexcept {}
DOVA_EXPORT void _ac_prc_obj_ofs() noexcept {}
DOVA_EXPORT void _ac_prc_pol_div() noexcept {}
DOVA_EXPORT void _ac_prc_pol_2pdiv() noexcept {}
DOVA_EXPORT void _ac_prc_obj_findsmsd() noexcept {}
DOVA_EXPORT void _ac_prc_obj_setbndflg() noexcept {}
DOVA_EXPORT void _ac_code_Gf3() noexcept {}
#ifndef LEAVE_OUT_adInfoTestA_out
// This switch is independent of the one above: with neither macro set every name here is exported,
// with both set two would be gone. A test about a single missing entry therefore needs a build
// that sets just one.
DOVA_EXPORT void _ac_adInfoTestA_out() noexcept {}
#endif
