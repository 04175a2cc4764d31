/*
 * Loads a drawing library at run time and keeps the addresses of its entries in one process-wide
 * table that callers read through boardpaint_entries(). entries() pairs each exported name with a
 * slot of a given table, and that one list serves both for loading and for checking that nothing
 * is null. A bind fills a local table first and copies it over the shared one on success, then
 * makes two start-up calls into the library. One mutex guards table replacement and the choice of
 * file.
 */
#include "document/bindings/boardpaint_binding.h"

#include <cstdio>
#include <deque>
#include <mutex>
#include <vector>

#include "document/bindings/bound_libraries.h"
#include "dynlib/dynlib.h"

namespace dova::boardcore {

using dova::platform::bind_slot;
using dova::platform::entry_binding;

namespace {

boardpaint_table table;
std::mutex bind_mutex;
std::string library_file = "boardpaint.so";

// boardpaint keeps the folder pointer it is given, so every folder handed
// over lives for the process.
const char* lasting_folder_text() {
    // A deque leaves its existing strings where they are when one is appended, so pointers handed
    // out earlier stay valid; a vector could move them. The only caller holds bind_mutex, which
    // also guards this list.
    static std::deque<std::string> folders;
    const std::string folder = dova::platform::program_folder().string();
    // Only the newest folder is compared, so repeated binds from one folder add nothing, while a
    // changed folder gets its own string and the old one stays alive.
    if (folders.empty() || folders.back() != folder) folders.push_back(folder);
    return folders.back().c_str();
}

// The returned entries point at the slots of t itself, so t must outlive the vector, and writing
// through an entry fills the table.
std::vector<entry_binding> entries(boardpaint_table& t) {
    return {
        bind_slot("_getVersion", t.getVersion),
        bind_slot("_draw_getDrawObj", t.getDrawObj),
        bind_slot("_draw_getDrawObjex", t.getDrawObjex),
        bind_slot("_draw_setBkColor", t.setBkColor),
        bind_slot("_draw_DestroyDrawObj", t.DestroyDrawObj),
        bind_slot("_draw_getimgwidth", t.getimgwidth),
        bind_slot("_draw_setViewWH", t.setViewWH),
        bind_slot("_draw_getimgheight", t.getimgheight),
        bind_slot("_draw_setLogicRec", t.setLogicRec),
        bind_slot("_draw_setLogicRecReal", t.setLogicRecReal),
        bind_slot("_draw_moveOffsetDP", t.moveOffsetDP),
        bind_slot("_draw_moveLPtoMiddle", t.moveLPtoMiddle),
        bind_slot("_draw_grid_xydis", t.grid_xydis),
        bind_slot("_draw_LtoD", t.LtoD),
        bind_slot("_draw_DtoL1", t.DtoL1),
        bind_slot("_draw_DPtoLPx", t.DPtoLPx),
        bind_slot("_draw_LPtoDPx", t.LPtoDPx),
        bind_slot("_draw_DPtoLPxscreen", t.DPtoLPxscreen),
        bind_slot("_draw_LPtoDPxscreen", t.LPtoDPxscreen),
        bind_slot("_draw_zoom", t.zoom),
        bind_slot("_draw_setDrawMode", t.setDrawMode),
        bind_slot("_draw_getDrawMode", t.getDrawMode),
        bind_slot("_draw_setC", t.setC),
        bind_slot("_draw_getC", t.getC),
        bind_slot("_draw_clearImage", t.clearImage),
        bind_slot("_draw_drawObjLine", t.drawObjLine),
        bind_slot("_draw_drawObjINTS", t.drawObjINTS),
        bind_slot("_draw_drawObjText", t.drawObjText),
        bind_slot("_draw_drawObjText_rec", t.drawObjText_rec),
        bind_slot("_draw_drawObjFlash", t.drawObjFlash),
        bind_slot("_draw_drawObjFlash_angleFirst", t.drawObjFlash_angleFirst),
        bind_slot("_draw_drawOrign", t.drawOrign),
        bind_slot("_draw_wdisplayImage", t.wdisplayImage),
        bind_slot("_draw_wdisplayImage2", t.wdisplayImage2),
        bind_slot("_draw_saveToBmpFile", t.saveToBmpFile),
        bind_slot("_draw_getWinBmp", t.getWinBmp),
        bind_slot("_draw_text_01_angleFirst", t.text_01_angleFirst),
        bind_slot("_draw_text_01_angleFirst_getlines", t.text_01_angleFirst_getlines),
        bind_slot("_draw_text_01_angleFirst_lout", t.text_01_angleFirst_lout),
        bind_slot("_draw_markorg", t.markorg),
        bind_slot("_neg_mul_start", t.neg_mul_start),
        bind_slot("_neg_mul_end", t.neg_mul_end),
        bind_slot("_draw_drawObjINTS_runs", t.drawObjINTS_runs),
        bind_slot("_draw_drawObjINTS_made", t.drawObjINTS_made),
    };
}

bool all_bound(boardpaint_table& t) { return every_entry_bound(entries(t)); }

}  // namespace

const boardpaint_table& boardpaint_entries() { return table; }

boardpaint_table install_boardpaint_entries(const boardpaint_table& replacement) {
    std::lock_guard lock(bind_mutex);
    const boardpaint_table earlier = table;
    table = replacement;
    return earlier;
}

void use_boardpaint_file(const std::string& file_name) {
    std::lock_guard lock(bind_mutex);
    library_file = file_name;
}

int32_t bind_boardpaint() {
    std::string file;
    {
        // The lock ends with this block because bind_boardpaint_file() takes the same
        // non-recursive mutex; calling it with the lock held would deadlock. The file name is
        // copied out for the same reason.
        std::lock_guard lock(bind_mutex);
        if (all_bound(table)) return dova::platform::bind_ok;
        file = library_file;
    }
    return bind_boardpaint_file(file);
}

int32_t bind_boardpaint_file(const std::string& file_name) {
    std::lock_guard lock(bind_mutex);
    boardpaint_table fresh;
    dova::platform::dynamic_library lib;
    const int32_t rc = dova::platform::load_and_bind(lib, file_name, entries(fresh));
    if (rc == dova::platform::bind_library_missing) {
        std::fputs("error dlopen - boardpaint", stdout);
        std::fflush(stdout);
    }
    // A missing library and a missing entry both come back as 1; only the first prints a message.
    // The shared table has not been touched yet.
    if (rc != dova::platform::bind_ok) return 1;
    table = fresh;
    // Ownership leaves the local lib here, so the addresses just published stay valid after this
    // function returns.
    keep_library_open(std::move(lib));
    table.getVersion(lasting_folder_text());
    // Makes boardpaint load its raster library; no draw object comes back.
    table.getDrawObj(0, 0);
    return dova::platform::bind_ok;
}

}  // namespace dova::boardcore
