#pragma once

#include <cstdint>
#include <string>

#include "common/boardpaint_api.h"

namespace dova::boardcore {

// boardpaint's 43 flat entries as boardcore calls them, one member per entry.
// All drawing of the board model goes through the table that
// boardpaint_entries() returns, so tests can put a recording stand-in in its
// place.
struct boardpaint_table {
    boardpaint_api::getVersion_fn getVersion = nullptr;
    boardpaint_api::getDrawObj_fn getDrawObj = nullptr;
    boardpaint_api::getDrawObjex_fn getDrawObjex = nullptr;
    boardpaint_api::setBkColor_fn setBkColor = nullptr;
    boardpaint_api::DestroyDrawObj_fn DestroyDrawObj = nullptr;
    boardpaint_api::getimgwidth_fn getimgwidth = nullptr;
    boardpaint_api::setViewWH_fn setViewWH = nullptr;
    boardpaint_api::getimgheight_fn getimgheight = nullptr;
    boardpaint_api::setLogicRec_fn setLogicRec = nullptr;
    boardpaint_api::setLogicRecReal_fn setLogicRecReal = nullptr;
    boardpaint_api::moveOffsetDP_fn moveOffsetDP = nullptr;
    boardpaint_api::moveLPtoMiddle_fn moveLPtoMiddle = nullptr;
    boardpaint_api::grid_xydis_fn grid_xydis = nullptr;
    boardpaint_api::LtoD_fn LtoD = nullptr;
    boardpaint_api::DtoL1_fn DtoL1 = nullptr;
    boardpaint_api::DPtoLPx_fn DPtoLPx = nullptr;
    boardpaint_api::LPtoDPx_fn LPtoDPx = nullptr;
    boardpaint_api::DPtoLPxscreen_fn DPtoLPxscreen = nullptr;
    boardpaint_api::LPtoDPxscreen_fn LPtoDPxscreen = nullptr;
    boardpaint_api::zoom_fn zoom = nullptr;
    boardpaint_api::setDrawMode_fn setDrawMode = nullptr;
    boardpaint_api::getDrawMode_fn getDrawMode = nullptr;
    boardpaint_api::setC_fn setC = nullptr;
    boardpaint_api::getC_fn getC = nullptr;
    boardpaint_api::clearImage_fn clearImage = nullptr;
    boardpaint_api::drawObjLine_fn drawObjLine = nullptr;
    boardpaint_api::drawObjINTS_fn drawObjINTS = nullptr;
    boardpaint_api::drawObjText_fn drawObjText = nullptr;
    boardpaint_api::drawObjText_rec_fn drawObjText_rec = nullptr;
    boardpaint_api::drawObjFlash_fn drawObjFlash = nullptr;
    boardpaint_api::drawObjFlash_angleFirst_fn drawObjFlash_angleFirst = nullptr;
    boardpaint_api::drawOrign_fn drawOrign = nullptr;
    boardpaint_api::wdisplayImage_fn wdisplayImage = nullptr;
    boardpaint_api::wdisplayImage2_fn wdisplayImage2 = nullptr;
    boardpaint_api::saveToBmpFile_fn saveToBmpFile = nullptr;
    boardpaint_api::getWinBmp_fn getWinBmp = nullptr;
    boardpaint_api::text_01_angleFirst_fn text_01_angleFirst = nullptr;
    boardpaint_api::text_01_angleFirst_getlines_fn text_01_angleFirst_getlines = nullptr;
    boardpaint_api::text_01_angleFirst_lout_fn text_01_angleFirst_lout = nullptr;
    boardpaint_api::markorg_fn markorg = nullptr;
    boardpaint_api::neg_mul_start_fn neg_mul_start = nullptr;
    boardpaint_api::neg_mul_end_fn neg_mul_end = nullptr;
    boardpaint_api::drawObjINTS_runs_fn drawObjINTS_runs = nullptr;
    boardpaint_api::drawObjINTS_made_fn drawObjINTS_made = nullptr;
};

// The table in use: the one bound last, or the stand-in a test installed.
// Every slot is null until a binding succeeded.
const boardpaint_table& boardpaint_entries();

// Binds boardpaint.so from the program folder. Once every entry is bound a
// later call returns 0 at once (the library is never unloaded).
// 0 bound; 1 the library is missing ("error dlopen - boardpaint" on standard
// output) or lacks an entry, and the earlier table stays in use.
int32_t bind_boardpaint();
// The same for another file (an absolute path for tests' stand-ins); always
// loads and binds into a fresh table, published only when all 43 are bound.
// On success boardpaint gets the program folder through _getVersion and
// loads its raster library through _draw_getDrawObj(0, 0).
int32_t bind_boardpaint_file(const std::string& file_name);

// The file bind_boardpaint() loads: boardpaint.so of the program folder
// unless a test points it at another (an absolute path to a stand-in or a
// missing file).
void use_boardpaint_file(const std::string& file_name);

// Puts a table in place of the bound one (tests' recording stand-ins);
// returns the table it replaced.
boardpaint_table install_boardpaint_entries(const boardpaint_table& table);

}  // namespace dova::boardcore
