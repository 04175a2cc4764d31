/*
 * Binds the polygon library's entries into one process-wide table and supplies the worker thread
 * count used with it. Entries fall into two lists: a null in the required list makes the bind
 * fail, while an optional one may stay null. bind_polycalc() picks the file name and
 * bind_polycalc_file() does the work: it loads only while a required slot is empty, then hands the
 * library the program folder on each successful call. A mutex covers the file name, the load and
 * the hand-over.
 */
#include "document/bindings/polycalc_binding.h"

#include <cstdio>
#include <mutex>
#include <vector>

#include "document/bindings/bound_libraries.h"
#include "dynlib/dynlib.h"

namespace dova::boardcore {

using dova::platform::bind_slot;
using dova::platform::entry_binding;

std::atomic<int32_t> worker_thread_count{1};

// A setting of 0 or -3, for example, returns 1 and leaves 1 stored, so later readers of
// worker_thread_count see the raised value too.
int32_t worker_threads_for_polycalc() {
    int32_t n = worker_thread_count.load();
    if (n < 1) {
        n = 1;
        worker_thread_count.store(n);
    }
    return n;
}

namespace {

polycalc_table table;
// The binder runs on the user-interface thread; the lock only keeps two
// first uses from loading at once.
std::mutex bind_mutex;
std::string library_file = "polycalc.so";

// Each entry holds the address of a slot in t, so the same list can fill a fresh table or test the
// shared one. An entry listed here is a condition for binding: a library without it is refused.
std::vector<entry_binding> required_entries(polycalc_table& t) {
    return {
        bind_slot("_ac_code_cp", t.set_folder),
        bind_slot("_ac_pol_ofset_type", t.set_offset_join),
        bind_slot("_ac_code_Nw", t.create),
        bind_slot("_ac_code_Dl", t.destroy),
        bind_slot("_ac_code_StDta", t.set_tag),
        bind_slot("_ac_code_St123", t.set_attrs),
        bind_slot("_ac_code_mru", t.insert_round),
        bind_slot("_ac_code_mpl", t.insert_polygon),
        bind_slot("_ac_code_iPlA", t.insert_arc_polygon),
        bind_slot("_ac_code_iLiA", t.insert_arc_polyline),
        bind_slot("_ac_code_iarc", t.insert_arc),
        bind_slot("_ac_code_iLn", t.insert_line),
        bind_slot("_ac_code_iRc", t.insert_rect),
        bind_slot("_ac_give_sp_lname", t.give_name),
        bind_slot("_ac_code_Ebr", t.write_gerber),
        bind_slot("_ac_code_EbSub", t.write_sub),
        bind_slot("_ac_code_Eodbpl", t.odb_polygons),
        bind_slot("_ac_testgbr", t.write_test),
        bind_slot("_ac_code_Epf", t.no_progress),
        bind_slot("_ac_code_GSt", t.rewind),
        bind_slot("_ac_code_GPl", t.read_outline),
        bind_slot("_ac_code_GSp", t.read),
        bind_slot("_ac_code_GSp3", t.read_reduced),
        bind_slot("_ac_code_ResetIDsort", t.reset_ids),
        bind_slot("_ac_code_id_GSp", t.read_at),
        bind_slot("_ac_prc_objs_pos", t.polarity),
        bind_slot("_ac_prc_objs_getconnects", t.connects),
        bind_slot("_ac_prc_objs_separate", t.separate),
        bind_slot("_ac_prc_objs_separate_spizrol", t.separate_spizrol),
        bind_slot("_ac_prc_objs_separate_spis", t.separate_spis),
        bind_slot("_ac_prc_cut_pads", t.cut_pads),
        bind_slot("_ac_prc_objs_sidepol", t.side_polygons),
        bind_slot("_ac_prc_objs_separate_findids", t.ids_at_disc),
        bind_slot("_ac_prc_objs_fromImage_sidepol", t.image_side_polygons),
        bind_slot("_ac_prc_objs_centerline_dis_gap", t.centre_line_cuts),
        bind_slot("_ac_prc_objs_sidep_all", t.group_sides),
        bind_slot("_ac_prc_obj_xor", t.overlap),
        bind_slot("_ac_prc_objs_gap_max", t.gap_max),
        bind_slot("_ac_prc_objs_gap_maxretf2", t.gap_max_by_attr),
        bind_slot("_ac_prc_objs_one_over_one", t.one_to_one),
        bind_slot("_ac_prc_obj_ofs", t.offset),
        bind_slot("_ac_prc_pol_div", t.polygon_divide),
        bind_slot("_ac_prc_pol_2pdiv", t.walk),
        bind_slot("_ac_prc_obj_findsmsd", t.find_pads),
        bind_slot("_ac_prc_obj_setbndflg", t.contact_flags),
        bind_slot("_ac_code_Gf3", t.read_mark),
        bind_slot("_ac_adInfoTestA_out", t.measurement_report),
    };
}

// Kept apart from the required list so that a library lacking these still binds. Callers have to
// test these three slots for null even after a successful bind.
std::vector<entry_binding> optional_entries(polycalc_table& t) {
    return {
        bind_slot("_ac_code_GtDta", t.get_tag),
        bind_slot("_ac_code_GtSiz", t.size),
        bind_slot("_ac_pol_pol_xor", t.polygons_common),
    };
}

void hand_over_folder() {
    // The program's folder never moves; finding it reads /proc, which the
    // offsets of many pads on worker threads would do once per pad.
    static const std::string folder = dova::platform::program_folder().string();
    // Called with bind_mutex held and after the required slots are known to be filled, so
    // set_folder is not null here. The static string keeps the pointer valid for the rest of the
    // process.
    table.set_folder(folder.c_str(), nullptr, nullptr, nullptr);
}

}  // namespace

const polycalc_table& polycalc() { return table; }

void use_polycalc_file(const std::string& file_name) {
    std::lock_guard lock(bind_mutex);
    library_file = file_name;
}

int32_t bind_polycalc() {
    std::string file;
    {
        // Only the name is copied under the lock; bind_polycalc_file() locks the same mutex itself
        // and would deadlock if it were still held.
        std::lock_guard lock(bind_mutex);
        file = library_file;
    }
    return bind_polycalc_file(file);
}

int32_t bind_polycalc_file(const std::string& file_name) {
    std::lock_guard lock(bind_mutex);
    // These entries point into the shared table, so the check below sees what an earlier call
    // published. Once they are all filled, file_name is ignored and nothing is loaded.
    const auto required = required_entries(table);
    if (!every_entry_bound(required)) {
        // Bound into a fresh table first: a library refused for a missing
        // entry must not leave the process table half pointing into it.
        polycalc_table fresh;
        dova::platform::dynamic_library lib;
        const int32_t rc = dova::platform::load_and_bind(lib, file_name, required_entries(fresh));
        if (rc == dova::platform::bind_library_missing) std::fputs("error dlopen - polycalc", stdout);
        // Returned unchanged, so callers can tell a missing library from a missing entry. The
        // shared table keeps its old contents and no folder is handed over.
        if (rc != dova::platform::bind_ok) return rc;
        // Looked up one by one after the required entries succeeded, with no check on the result.
        // This has to happen before lib is moved away below and before fresh is copied, or the
        // optional slots would not reach the shared table.
        for (const auto& e : optional_entries(fresh)) *e.slot = lib.symbol(e.name);
        table = fresh;
        keep_library_open(std::move(lib));
    }
    // Runs on the already bound path as well, so every successful call passes the folder again.
    hand_over_folder();
    return dova::platform::bind_ok;
}

}  // namespace dova::boardcore
