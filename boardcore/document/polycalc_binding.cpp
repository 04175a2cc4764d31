/*
 * Loads the polycalc shared library, looks up its entries by name and keeps their addresses in one
 * process-wide table for the rest of the program to call through. bind_polycalc_file does the work
 * under a lock: it fills a temporary table, copies it over the shared one only when the required
 * entries were all found, and keeps the library open. A successful call, first or later, ends by
 * passing the program folder to polycalc. polycalc() hands out the table without taking the lock,
 * so callers bind first and read afterwards. The worker count is a separate atomic setting.
 */
#include "document/polycalc_binding.h"

#include <cstdio>
#include <mutex>
#include <vector>

#include "dynlib/dynlib.h"

namespace dova::boardcore {

using dova::platform::bind_slot;
using dova::platform::entry_binding;

std::atomic<int32_t> worker_thread_count{1};

int32_t worker_threads_for_polycalc() {
    int32_t n = worker_thread_count.load();
    // A setting of 0 or below gives 1 here, and later readers of the atomic see 1 as well.
    if (n < 1) {
        n = 1;
        worker_thread_count.store(n);
    }
    return n;
}

namespace {

polycalc_table table;
// Libraries are kept open for the life of the process: the table's slots
// point into them.
std::vector<dova::platform::dynamic_library>& open_libraries() {
    static std::vector<dova::platform::dynamic_library> libs;
    return libs;
}
// The binder runs on the user-interface thread; the lock only keeps two
// first uses from loading at once.
std::mutex bind_mutex;

// Pairs each exported name with the address of its slot in t. The result points into t, so it must
// not outlive that table. An entry listed here makes the whole binding fail when the library lacks
// it.
std::vector<entry_binding> required_entries(polycalc_table& t) {
    return {
        bind_slot("_ac_code_cp", t.code_cp),
        bind_slot("_ac_pol_ofset_type", t.pol_ofset_type),
        bind_slot("_ac_code_Nw", t.code_Nw),
        bind_slot("_ac_code_Dl", t.code_Dl),
        bind_slot("_ac_code_StDta", t.code_StDta),
        bind_slot("_ac_code_St123", t.code_St123),
        bind_slot("_ac_code_mru", t.code_mru),
        bind_slot("_ac_code_mpl", t.code_mpl),
        bind_slot("_ac_code_iPlA", t.code_iPlA),
        bind_slot("_ac_code_iLiA", t.code_iLiA),
        bind_slot("_ac_code_iarc", t.code_iarc),
        bind_slot("_ac_code_iLn", t.code_iLn),
        bind_slot("_ac_code_iRc", t.code_iRc),
        bind_slot("_ac_give_sp_lname", t.give_sp_lname),
        bind_slot("_ac_code_Ebr", t.code_Ebr),
        bind_slot("_ac_code_EbSub", t.code_EbSub),
        bind_slot("_ac_code_Eodbpl", t.code_Eodbpl),
        bind_slot("_ac_testgbr", t.testgbr),
        bind_slot("_ac_code_Epf", t.code_Epf),
        bind_slot("_ac_code_GSt", t.code_GSt),
        bind_slot("_ac_code_GPl", t.code_GPl),
        bind_slot("_ac_code_GSp", t.code_GSp),
        bind_slot("_ac_code_GSp3", t.code_GSp3),
        bind_slot("_ac_code_ResetIDsort", t.code_ResetIDsort),
        bind_slot("_ac_code_id_GSp", t.code_id_GSp),
        bind_slot("_ac_prc_objs_pos", t.prc_objs_pos),
        bind_slot("_ac_prc_objs_getconnects", t.prc_objs_getconnects),
        bind_slot("_ac_prc_objs_separate", t.prc_objs_separate),
        bind_slot("_ac_prc_objs_separate_spizrol", t.prc_objs_separate_spizrol),
        bind_slot("_ac_prc_objs_separate_spis", t.prc_objs_separate_spis),
        bind_slot("_ac_prc_cut_pads", t.prc_cut_pads),
        bind_slot("_ac_prc_objs_sidepol", t.prc_objs_sidepol),
        bind_slot("_ac_prc_objs_separate_findids", t.prc_objs_separate_findids),
        bind_slot("_ac_prc_objs_fromImage_sidepol", t.prc_objs_fromImage_sidepol),
        bind_slot("_ac_prc_objs_centerline_dis_gap", t.prc_objs_centerline_dis_gap),
        bind_slot("_ac_prc_objs_sidep_all", t.prc_objs_sidep_all),
        bind_slot("_ac_prc_obj_xor", t.prc_obj_xor),
        bind_slot("_ac_prc_objs_gap_max", t.prc_objs_gap_max),
        bind_slot("_ac_prc_objs_gap_maxretf2", t.prc_objs_gap_maxretf2),
        bind_slot("_ac_prc_objs_one_over_one", t.prc_objs_one_over_one),
        bind_slot("_ac_prc_obj_ofs", t.prc_obj_ofs),
        bind_slot("_ac_prc_pol_div", t.prc_pol_div),
        bind_slot("_ac_prc_pol_2pdiv", t.prc_pol_2pdiv),
        bind_slot("_ac_prc_obj_findsmsd", t.prc_obj_findsmsd),
        bind_slot("_ac_prc_obj_setbndflg", t.prc_obj_setbndflg),
        bind_slot("_ac_code_Gf3", t.code_Gf3),
        bind_slot("_ac_adInfoTestA_out", t.adInfoTestA_out),
    };
}

// Kept apart from the required list because a library without these is still accepted; callers
// test these slots even after a successful bind.
std::vector<entry_binding> optional_entries(polycalc_table& t) {
    return {
        bind_slot("_ac_code_GtDta", t.code_GtDta),
        bind_slot("_ac_code_GtSiz", t.code_GtSiz),
        bind_slot("_ac_pol_pol_xor", t.pol_pol_xor),
    };
}

// Reads through the slot pointers, so it sees what the table holds now and not what it held when
// the list was built. One null slot is enough for false.
bool all_bound(const std::vector<entry_binding>& entries) {
    for (const auto& e : entries)
        if (!*e.slot) return false;
    return true;
}

// Calls through code_cp without a check, so it may run only once the required entries are bound.
// The folder text lives until this function returns.
void hand_over_folder() {
    const std::string folder = dova::platform::program_folder().string();
    table.code_cp(folder.c_str(), nullptr, nullptr, nullptr);
}

}  // namespace

const polycalc_table& polycalc() { return table; }

int32_t bind_polycalc() { return bind_polycalc_file("polycalc.so"); }

int32_t bind_polycalc_file(const std::string& file_name) {
    std::lock_guard lock(bind_mutex);
    const auto required = required_entries(table);
    // Once the required slots are filled, file_name no longer matters: a call with another name
    // loads nothing and still returns bind_ok.
    if (!all_bound(required)) {
        // Bound into a fresh table first: a library refused for a missing
        // entry must not leave the process table half pointing into it.
        polycalc_table fresh;
        dova::platform::dynamic_library lib;
        const int32_t rc = dova::platform::load_and_bind(lib, file_name, required_entries(fresh));
        // Only a library that cannot be found is reported on the output; a missing entry is told
        // by the return code alone.
        if (rc == dova::platform::bind_library_missing) std::fputs("error dlopen - polycalc", stdout);
        if (rc != dova::platform::bind_ok) return rc;
        // Runs only after the required entries were bound, and its outcome does not change the
        // result.
        for (const auto& e : optional_entries(fresh)) *e.slot = lib.symbol(e.name);
        table = fresh;
        // The library moves into the process-long list; were it left in the local variable, the
        // addresses just copied into the table could outlive it.
        open_libraries().push_back(std::move(lib));
    }
    hand_over_folder();
    return dova::platform::bind_ok;
}

}  // namespace dova::boardcore
