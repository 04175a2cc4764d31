/*
 * Keeps one macro list with the name, role, result type and parameters of each boardcore export,
 * and expands it several times with different row macros. The first expansions give an enum and an
 * array of names and roles in the same order; compile-time checks then pin the counts and the
 * order of the roles. Later expansions turn each enumerator into a function pointer type, and
 * those types into the slots of a table. A row that is added, moved or retyped changes enum
 * values, array indices and slot positions together, so code that shares the table has to be built
 * from the same list.
 */
#pragma once

// boardcore's flat exports, one row each: the program binds them into
// BoardcoreExportTable, boardcore's shells check their types against the
// rows, the recording fake exports them, and the export check lists them.
// A slot typed unlike its export would pass its arguments wrongly without a
// word, so every side takes its types from here and nowhere else.
//
// Conventions of every row: the first void* of most rows is the pcb_work
// handle; lengths and coordinates are doubles in inches, angles degrees;
// colours 0x00BBGGRR; texts code page 936. A box (const double* / double*)
// is four doubles: min x, min y, max x, max y. A point is a geo_point.
// Records that only cross as pointers are declared, not laid out, here.
//
// Roles: `required` (binding fails without it), `optional` (the slot may
// stay empty; callers check it), `unbound` (exported, but the program does
// not bind it). The bound rows come first, in the program's binding order.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "common/gerber_out.h"
#include "common/geo_types.h"
#include "common/layer_para_ex.h"

// These declarations make separate incomplete types: a pointer to one record cannot be passed
// where another is expected, a check the void* parameters of the list do not give. Code that reads
// a member, takes a size or steps through an array needs the full definition. This one is the
// result type of both _getBmpPtr and the optional _drawDCodeSingle.
struct raster_canvas;
// Goes into _draw_objs as a const pointer, so the records are input for that call and are not
// written through it.
struct draw_obj_record;       // host drawing record, 104 bytes
// _getPadsInfo takes a pointer to a pointer to this, so the callee sets the caller's pointer
// instead of filling a buffer the caller brings.
struct pad_info_record;
// _findChars returns these through a const pointer. A change goes back through _findChars_set,
// which takes plain integers and a text and not the record.
struct char_hit_record;
// _getPtocs returns these without const, unlike the pins below, so the signature lets the receiver
// write into the records. The stated size is also the step from one part to the next: the third
// part begins at byte 336.
struct part_list_record;      // 168 bytes per part
// Shared by _getPartPins and _getPartPinsEx, so a change of its layout touches both exports. With
// 80 bytes per pin, pin 10, counted from 0, begins at byte 800.
struct part_pin_record;       // 80 bytes per pin
// _giveNetList returns this without const, so its type does not stop a receiver from writing to
// the records.
struct net_list_record;
// Read only through _markorg_get. _markorg_mod takes its values as separate parameters, so the two
// exports do not share this layout.
struct mark_record;
// An array steps by 44 bytes, so the second record begins at 44 and the third at 88. As 44 is no
// multiple of 8, a naturally aligned 8-byte member would pad the record to 48; a definition has to
// keep to the stated size.
struct placement_text_record; // 44 bytes
// _get_testPoint hands these over by setting the caller's pointer to const records. 140 is no
// multiple of 8 either, so the padding rule of the 44-byte record holds here too.
struct test_point_record;     // 140 bytes
// Travels both ways: _getxyselected returns the records writable and _getxyselected2 takes them as
// const input, so both ends must agree on one layout.
struct xy_text_record;

extern "C" {
// Progress of a long operation, 0 to 100.
using boardcore_progress_fn = int32_t (*)(int32_t percent);
// Called between two layers while the document draws.
using boardcore_layer_callback = void (*)();
// One aperture of a layer's table: D-code, name, kind (1 round,
// 2 rectangle, 3 oblong, 4 other), width and height.
using dcode_view_callback = void (*)(int32_t dcode, const char* name, int32_t kind, double width,
                                     double height);
// Block reads and writes on the project file, as the C library's fread and
// fwrite; the host's own sections go through them.
using project_block_read_fn = size_t (*)(void* data, size_t size, size_t count, void* file);
using project_block_write_fn = size_t (*)(const void* data, size_t size, size_t count, void* file);
using project_section_reader = void (*)(void* file, project_block_read_fn read);
using project_section_writer = void (*)(void* file, project_block_write_fn write);
// qrmaker's decoder as _si_selectobjs_qr calls it: out length, the last row
// of an 8-bit image, row stride [bytes], height; a decoded text or null.
using qr_decode_fn = const char* (*)(int32_t* length, const uint8_t* last_row, int32_t stride,
                                     int32_t height);
}

// clang-format off
#define DOVA_BOARDCORE_EXPORTS(X) \
    X(_getVersio, required, int32_t, (int32_t, int32_t, double, const void*)) \
    X(_give_pol_ofst_tp, required, int32_t, (int32_t)) \
    X(_ssgetWorkO, required, void*, (int32_t, int32_t, const void*, const void*, const void*)) \
    X(_ssgetWorkO2, required, void*, (int32_t, int32_t, int32_t*, const void*, int32_t)) \
    X(_addLayer, required, int32_t, (void*, const char*, int32_t)) \
    X(_getLayerNum, required, int32_t, (void*)) \
    X(_getLayerObjNum, required, int32_t, (void*, int32_t, int32_t*)) \
    X(_readGerbData, required, int32_t, (void*, const void*, boardcore_progress_fn, int32_t, void*)) \
    X(_readGerbData_error_ret, required, int32_t, (void*)) \
    X(_readGerbData_tolay, required, int32_t, (void*, const void*, boardcore_progress_fn, int32_t, void*, int32_t)) \
    X(_setBackColor, required, void, (void*, int32_t)) \
    X(_setSpiSZColor, required, void, (void*, int32_t, double)) \
    X(_clearImage, required, void, (void*)) \
    X(_setDrawPart, required, void, (void*, int32_t, int32_t)) \
    X(_draw, required, void, (void*, int32_t, boardcore_layer_callback)) \
    X(_draw_bm, required, void, (void*, int32_t, boardcore_layer_callback)) \
    X(_getBmpPtr, required, raster_canvas*, (void*)) \
    X(_dra_whiteline_lp, required, void, (void*, double, double, double, double, int32_t)) \
    X(_display, required, void, (void*, uint8_t*, void*, int32_t, int32_t)) \
    X(_setViewWH, required, void, (void*, int32_t, int32_t)) \
    X(_draw_grid_xydis, required, void, (void*, double, double)) \
    X(_draw_parts_color, required, void, (void*, const int32_t*, int32_t)) \
    X(_draw_objs, required, void, (void*, const draw_obj_record*, int32_t)) \
    X(_LtoD, required, int32_t, (void*, double)) \
    X(_DtoL1, optional, double, (void*)) \
    X(_DPtoLPx, required, void, (void*, geo_point*, int32_t)) \
    X(_LPtoDPx, required, void, (void*, geo_point*, int32_t)) \
    X(_DPtoLPex, required, void, (void*, const int32_t*, geo_point*, int32_t)) \
    X(_LPtoDPex, required, void, (void*, geo_point*, int32_t*, int32_t)) \
    X(_zoom, required, void, (void*, double, int32_t, int32_t)) \
    X(_drawHome, required, void, (void*)) \
    X(_zoom_areas, required, void, (void*, const double*)) \
    X(_clear, required, int32_t, (void*)) \
    X(_destroyObj, required, void, (void*)) \
    X(_getLayerObjN, required, int32_t, (void*, int32_t)) \
    X(_setLayerDraw, required, void, (void*, int32_t, int32_t)) \
    X(_setLayerEdit, required, void, (void*, int32_t, int32_t)) \
    X(_getLayerDraw, required, bool, (void*, int32_t)) \
    X(_setCurLayer, required, void, (void*, int32_t)) \
    X(_EDIT_sellectLineBound, required, int32_t, (void*, const geo_point*, const geo_point*)) \
    X(_getLayerPara, required, const char*, (void*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*)) \
    X(_setLayerPara, required, void, (void*, int32_t, int32_t, int32_t, int32_t, int32_t)) \
    X(_getLayerParaEx, required, int32_t, (void*, layer_para_ex*)) \
    X(_setLayerParaEx, required, void, (void*, const layer_para_ex*)) \
    X(_give_text_add_ontxtlay, required, const char*, (void*, const char*)) \
    X(_get_text_add_ontxtlay, required, const char*, (void*)) \
    X(_sellectObjectCode, required, bool, (void*)) \
    X(_getObjObjDistance, required, bool, (void*, geo_point**, const geo_point*, int32_t)) \
    X(_getObjsInfo, required, int32_t, (void*, geo_point**)) \
    X(_getPadsInfo, required, int32_t, (void*, pad_info_record**, int32_t)) \
    X(_removeLayer, required, void, (void*, int32_t)) \
    X(_removeLayerStep, optional, int32_t, (void*, int32_t)) \
    X(_getDcodeViews, required, void, (void*, int32_t, dcode_view_callback)) \
    X(_dcodeViewDraw, required, void, (void*)) \
    X(_dcodeViewModify, required, void, (void*, int32_t, int32_t, double, double, int32_t)) \
    X(_TempImg_Init, required, void, (void*)) \
    X(_TempImg_Display, required, void, (void*)) \
    X(_TempImg_LtoD, required, int32_t, (void*)) \
    X(_TempImg_destroy, required, void, (void*)) \
    X(_EDIT_add, required, int32_t, (void*, int32_t, int32_t, const double*, int32_t, int32_t)) \
    X(_EDIT_bmp_gbr_add, required, void, (void*, int32_t, const geo_point*, int32_t, int32_t, int32_t)) \
    X(_EDIT_sellectClear, required, bool, (void*)) \
    X(_EDIT_sellectObjectPoint, required, int32_t, (int32_t, void*, int32_t, const geo_point*, int32_t*, int32_t*)) \
    X(_EDIT_sellectObjectChg, required, int32_t, (void*, int32_t, int32_t*)) \
    X(_EDIT_sellectTypeValue, required, int32_t, (void*)) \
    X(_EDIT_sellectObjectRect, required, int32_t, (int32_t, void*, int32_t, const double*, int32_t, int32_t*, int32_t*)) \
    X(_EDIT_sellectObjectRect_only1, required, void, (void*)) \
    X(_EDIT_sellecGetRect, required, bool, (void*, double*)) \
    X(_Layer_sellecGetRect, required, bool, (void*, double*, int32_t)) \
    X(_EDIT_aline_xyc_selc, required, bool, (void*, int32_t, int32_t, int32_t, const double*)) \
    X(_EDIT_sellectLayObjectAll, required, void, (void*, int32_t)) \
    X(_EDIT_sellecDO, required, void, (void*, int32_t, const double*, double)) \
    X(_EDIT_sellecDO_padmulcpy, required, int32_t, (void*, const double*, int32_t)) \
    X(_getMeasrePfromRect, required, bool, (void*, const double*, double*, char*, int32_t*, void*, int32_t, int32_t*)) \
    X(_save_aoi_imagefile, required, bool, (void*, const char*)) \
    X(_EDIT_canUnDoReDo, required, void, (void*, uint8_t*, uint8_t*)) \
    X(_EDIT_UNDO, required, void, (void*)) \
    X(_EDIT_REDO, required, void, (void*)) \
    X(_saveLLHfile, required, int32_t, (void*, const char*, int32_t, project_section_writer)) \
    X(_readLLHfile, required, int32_t, (void*, const char*, int32_t, int32_t, project_section_reader)) \
    X(_add_file_to_lays, required, int32_t, (void*, const char*)) \
    X(_moveOffsetDP, required, void, (void*, int32_t, int32_t)) \
    X(_reOrderLayers, required, void, (void*, const int32_t*)) \
    X(_sellectToFlashDraw, required, bool, (void*)) \
    X(_sellectToFlashDrawDo, required, void, (void*)) \
    X(_givePKGs, required, void, (void*)) \
    X(_drawDCodeSingle, optional, raster_canvas*, (void*, int32_t, int32_t, uint8_t*, void*, int32_t, int32_t, int32_t, int32_t, double*, double*, int32_t)) \
    X(_PKGSingle_edit, required, void, (void*)) \
    X(_drawPKGSingle, required, void, (void*)) \
    X(_drawPKGSingle_add_polarity, required, void, (void*)) \
    X(_findChars, required, const char_hit_record*, (void*, int32_t, double, int32_t*)) \
    X(_findChars_set, required, int32_t, (void*, int32_t, int32_t, const char*)) \
    X(_selectdrawonexy, required, int32_t, (void*, int32_t, const int32_t*, int32_t*)) \
    X(_getbom_sel_type_num_, required, int32_t, (void*, int32_t*, int32_t*)) \
    X(_moveLPtoMiddle, required, void, (void*, double, double, double, double)) \
    X(_cf_drawRect, required, void, (void*, double, double, double, double)) \
    X(_getPtocs, required, part_list_record*, (void*, int32_t*)) \
    X(_getPartPins, required, const part_pin_record*, (void*, int32_t*)) \
    X(_getPartPinsEx, required, const part_pin_record*, (void*, int32_t*)) \
    X(_givePsName_single, required, void, (void*, int32_t, const double*, int32_t)) \
    X(_givePsName_auto, required, void, (void*, int32_t)) \
    X(_givePsName_auto_pstr, required, int32_t, (void*, const char*)) \
    X(_convertToPackage_undo, required, void, (void*)) \
    X(_pol_2d_prc_p, required, void, (void*)) \
    X(_selectedObjsMirrorX, required, void, (void*)) \
    X(_selectedObjsMirrorY, required, void, (void*)) \
    X(_selectedObjsRotate90, required, void, (void*)) \
    X(_getObjsArea, required, double, (void*, double*)) \
    X(_lay_objects_Area, required, double, (void*, int32_t)) \
    X(_getObjsLength, required, double, (void*)) \
    X(_si_gets, required, void, (void*)) \
    X(_si_gets_2, required, void, (void*, int32_t, int32_t, int32_t, int32_t, int32_t, void*, void*)) \
    X(_giveNetList, required, net_list_record*, (void*, int32_t*)) \
    X(_char_cfg_all_normal, required, void, (void*)) \
    X(_getPCBBodyRect, required, void, (void*, double*)) \
    X(_getPCBDrawLayRect, required, void, (void*, double*)) \
    X(_getPCBLayRect, optional, void, (void*, double*, int32_t, int32_t)) \
    X(_markorg_mod, required, void, (void*, int32_t, int32_t, int32_t, const char*, double, double, int32_t, int32_t, double)) \
    X(_markorg_get, required, const mark_record*, (void*, int32_t, int32_t*)) \
    X(_draw_text, required, void, (void*, const char*, double, const geo_point*, double, double)) \
    X(_find_near_center_set, required, void, (void*)) \
    X(_find_near_center_dova, required, bool, (void*, const geo_point*, double, geo_point*)) \
    X(_selectedObjsInfo, required, int32_t, (void*, int32_t*)) \
    X(_selectedEditCodeOne, required, int32_t, (void*, void*)) \
    X(_change_last_itms_to_a_pad, required, void, (void*, int32_t, int32_t, const char*, int32_t*, int32_t*)) \
    X(_get_dis_flgs, required, int32_t, (void*, int32_t, const char***, void*)) \
    X(_set_dis_flgs, required, int32_t, (void*, int32_t, const char*, int32_t, int32_t, int32_t)) \
    X(_get_dis_flg_shape, required, int32_t, (void*, int32_t, const void**, int32_t*, const void**, int32_t*)) \
    X(_get_TBTexts, required, const placement_text_record*, (void*, int32_t*)) \
    X(_made_testPoint, required, void, (void*)) \
    X(_get_testPoint, required, int32_t, (void*, const test_point_record**)) \
    X(_getPartBodyLine, required, const geo_point*, (void*, int32_t, int32_t*)) \
    X(_dpath_get, required, int32_t, (void*, void**)) \
    X(_dpath_setCurID, required, void, (void*)) \
    X(_d_gerber_dazutest, required, int32_t, (void*)) \
    X(_spi_select_dodraw, required, int32_t, (void*, int32_t, uint8_t*, void*, int32_t, int32_t, int32_t, int32_t, double*, double*, int32_t, int32_t, int32_t, int32_t)) \
    X(_d_select_netobj_s, required, int32_t, (void*, int32_t, void*, int32_t, double*, double, double, double, double)) \
    X(_get_pol_shape, required, int32_t, (void*)) \
    X(_get_pol_zom, required, int32_t, (void**, int32_t, double, int32_t*)) \
    X(_get_pol_anglearc, required, int32_t, (void**, int32_t, double, int32_t*)) \
    X(_pcb_modify, required, int32_t, (void*, int32_t)) \
    X(_pad_cut_, required, int32_t, (void*, double, double)) \
    X(_luj_cut_, required, int32_t, (void*, double, double)) \
    X(_get_pol_brage, required, int32_t, (const void*, int32_t, void**)) \
    X(_get_pol_xor, required, int32_t, (void*, void*)) \
    X(_get_select_expand, required, int32_t, (void*, double)) \
    X(_get_select_angletoarc, required, int32_t, (void*, double)) \
    X(_get_findpads, required, int32_t, (void*, int32_t, int32_t, int32_t, int32_t, int32_t, boardcore_progress_fn, boardcore_progress_fn, double, double)) \
    X(_get_chk_safe, required, int32_t, (void*, int32_t, boardcore_progress_fn, boardcore_progress_fn, double, int32_t)) \
    X(_get_lay_conf_tb, required, int32_t, (void*, int32_t*, int32_t, const int32_t*, int32_t, double, int32_t, int32_t, int32_t, const char* const*)) \
    X(_bkdraw_pcb, required, int32_t, (void*, int32_t, int32_t, void*, void*, void*, void*, void*, void*)) \
    X(_pcbLayerMoveLayerOrg, required, void, (void*, const geo_point*)) \
    X(_dova_pad_changeto, required, int32_t, (void*, int32_t, int32_t, void*)) \
    X(_dova_pad_ch_online, required, int32_t, (void*, int32_t, int32_t, void*)) \
    X(_dova_select_obj_types, required, int32_t, (void*, const void**)) \
    X(_select_types, required, void, (void*, int32_t)) \
    X(_select_Named, required, int64_t, (void*, int32_t, int32_t, int32_t, int32_t, double*, void**)) \
    X(_select_Named_Part, required, int64_t, (void*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, void*, const char*, void*, void*, void*)) \
    X(_select_test, required, int32_t, (void*, int32_t, const char*, const void*, int32_t, int32_t, void*)) \
    X(_s_gbr_to_cad, required, int32_t, (void*, int32_t, void*)) \
    X(_xy_gbr_to_cad, required, int32_t, (void*, int32_t, void*)) \
    X(_all_funs_type, required, int32_t, (void*, int32_t, int32_t*, double*, void*)) \
    X(_get_step_names, required, const char* const*, (void*)) \
    X(_set_step_view, required, void, (void*, int32_t)) \
    X(_si_out_gbr, required, int32_t, (void*, int32_t, const gerber_out_params*, int32_t, gerber_coord_formatter, int32_t)) \
    X(_si_out_bp2, optional, int32_t, (void*, int32_t, const char*, double, double, void*, double*, int32_t*, int32_t*)) \
    X(_si_out_pdf, optional, int32_t, (void*, int32_t, const char*, double)) \
    X(_si_out_dxf, optional, int32_t, (void*, double, const char*)) \
    X(_si_out_cam, optional, int32_t, (void*, int32_t, const char*)) \
    X(_get_comp_pcblayers, required, void, (void*, int32_t, const void*, int32_t)) \
    X(_EDIT_sellectObjectNums, required, int32_t, (void*, int32_t*)) \
    X(_getQRcodeps, required, const int32_t*, (const char*, int32_t*)) \
    X(_savetostreamselected, required, bool, (void*, double*, double*, int32_t)) \
    X(_getxyselected, required, xy_text_record*, (void*, double*, int32_t*)) \
    X(_getxyselected2, required, bool, (void*, const xy_text_record*, int32_t, const geo_point*)) \
    X(_set_path, required, const void*, (void*, int32_t, const char*)) \
    X(_get_path, required, const char*, (void*, int32_t)) \
    X(_set_in_editcenter, required, void, (void*, int32_t)) \
    X(_si_selectobjs_qr, required, const char*, (void*, int32_t*, qr_decode_fn, int32_t*)) \
    X(_make_fr4_lay, required, int32_t, (void*, int32_t)) \
    X(_dxf_re_load, required, int32_t, (void*, double)) \
    X(_dxf_read_end, required, int32_t, ()) \
    X(_get_bigobjs, required, int32_t, (void*, int32_t, double, double, int32_t*, double*)) \
    X(_getVersifuns, unbound, int32_t, (int32_t, int32_t, double, const char*)) \
    X(_ssgetWorkOexx, unbound, void*, (int32_t, int32_t)) \
    X(_get_gbr_bmp, unbound, int32_t, (const char*)) \
    X(_si_out_bp2_homebom, unbound, int32_t, (void*, int32_t*, int32_t, const char*, double, double, void*, double*, int32_t*, int32_t*)) \
    X(_PtinPol, unbound, bool, (void*)) \
    X(_check_obd, unbound, int32_t, (void*)) \
    X(_d_check_for_kolvira, unbound, int32_t, (void*)) \
    X(_d_gerber_outline, unbound, int32_t, (void*)) \
    X(_d_gerber_outline_get, unbound, int32_t, (void*)) \
    X(_destroyDcodeLinesObj, unbound, void, (void*)) \
    X(_getDcodeLinesObj, unbound, int32_t, (void*)) \
    X(_get_select_part_temp, unbound, int32_t, (void*)) \
    X(_selectedObjsOfset, unbound, void, (void*))
// clang-format on

enum class boardcore_export_role : uint8_t { required, optional, unbound };

// Every export by its name, in row order.
enum class boardcore_export : int {
// Keeps just the name of a row. Values count up from 0, so _getVersio is 0, _DtoL1 is 24 and the
// last bound row, _get_bigobjs, is 182. The enum is scoped, which keeps the enumerators apart from
// the functions of the same names.
#define DOVA_BOARDCORE_ENUM_ROW(name, role, result, params) name,
    // A name listed twice stops the build here, because an enumerator cannot be declared twice.
    // The comma left after the last row is allowed in an enum.
    DOVA_BOARDCORE_EXPORTS(DOVA_BOARDCORE_ENUM_ROW)
#undef DOVA_BOARDCORE_ENUM_ROW
};

// What remains of a row at run time. The result and parameter types are not stored, so code that
// walks the rows can look up a name and weigh its role, but needs boardcore_export_traits for the
// signature.
struct boardcore_export_row {
    // Views a string literal made by #name, so it stays valid for the whole run and its data()
    // ends in a null character, as a symbol lookup that takes a C string needs. A name cut out of
    // a longer string would not keep that.
    std::string_view name;
    boardcore_export_role role;
};

// Element i describes the enumerator with value i, since both come from the same list: index 24
// holds the name _DtoL1 and the role optional. #name quotes the name exactly as the list spells
// it, and the role word completes boardcore_export_role::optional. inline gives all translation
// units that include the header one shared array.
inline constexpr boardcore_export_row boardcore_export_rows[] = {
#define DOVA_BOARDCORE_NAME_ROW(name, role, result, params) {#name, boardcore_export_role::role},
    DOVA_BOARDCORE_EXPORTS(DOVA_BOARDCORE_NAME_ROW)
#undef DOVA_BOARDCORE_NAME_ROW
};

// Includes the unbound rows and is therefore larger than the number of slots in the table, 196
// against 183. A loop up to this count must look at the role before it treats an index as a slot
// position.
inline constexpr std::size_t boardcore_export_count = std::size(boardcore_export_rows);

// Walks the whole array and counts the rows of one role. Being constexpr, it can be called by the
// static_asserts below, so a miscounted list fails in the build and not when the module is loaded.
constexpr std::size_t boardcore_rows_with(boardcore_export_role role) {
    std::size_t n = 0;
    // The comparison is evaluated before the addition and gives a bool, which adds 1 for a match
    // and 0 otherwise.
    for (const auto& row : boardcore_export_rows) n += row.role == role;
    return n;
}

// Makes one pass and remembers whether an unbound row has come up. The roles required, optional,
// unbound, unbound give true; required, unbound, optional gives false at the third row. required
// and optional may be mixed in any order, and a list without unbound rows passes too.
constexpr bool boardcore_bound_rows_first() {
    // Goes from false to true at most once and is not reset, so a single unbound row rules out
    // each bound row behind it, however far away.
    bool unbound_seen = false;
    for (const auto& row : boardcore_export_rows) {
        // An unbound row is no error in itself, so it is tested first and just sets the flag. The
        // else branch is reached by required and optional rows alone, and it fails them once the
        // flag is set.
        if (row.role == boardcore_export_role::unbound) unbound_seen = true;
        else if (unbound_seen) return false;
    }
    return true;
}

// These numbers are kept by hand and change together with the list. A new optional row takes 196
// to 197 and 8 to 9; making a required row optional leaves 196 as it is and gives 174 and 9. A row
// dropped by accident thus stops the build.
static_assert(boardcore_export_count == 196);
// The three role counts account for the whole list, 175 + 8 + 13 = 196. A further role in the enum
// would need a count of its own here.
static_assert(boardcore_rows_with(boardcore_export_role::required) == 175);
// 175 + 8 gives the 183 slots of the table. Moving a row between these two roles keeps its slot,
// its position and its type, and changes just what an absent export means.
static_assert(boardcore_rows_with(boardcore_export_role::optional) == 8);
// These rows have no slot, yet the enum, the array and the traits cover them. Their values 183 to
// 195 are good for boardcore_export_rows and boardcore_export_fn but lie past the last slot.
static_assert(boardcore_rows_with(boardcore_export_role::unbound) == 13);
// Makes row i and slot i the same export for i from 0 to 182. Unbound rows produce no slot, so one
// placed at index 5 would put each later slot one position before its row.
static_assert(boardcore_bound_rows_first());

// The function type of each export: boardcore_export_fn<boardcore_export::_zoom>.
template <boardcore_export E>
struct boardcore_export_traits;
// Writes one full specialisation per row. params arrives with its own parentheses, which keep its
// commas from splitting the macro argument and complete the pointer type: for _zoom, result(*)
// params becomes void(*)(void*, double, int32_t, int32_t). The constant is named export_role
// because a member called plain role would itself be replaced by the row's role word.
#define DOVA_BOARDCORE_TRAITS_ROW(name, role, result, params)              \
    template <>                                                            \
    struct boardcore_export_traits<boardcore_export::name> {               \
        using fn = result(*) params;                                       \
        static constexpr boardcore_export_role export_role =               \
            boardcore_export_role::role;                                   \
    };
// The primary template is declared without a body, so asking for the type of a value that has no
// row does not compile. The expansion has to come before BoardcoreExportTable, whose members need
// these specialisations complete.
DOVA_BOARDCORE_EXPORTS(DOVA_BOARDCORE_TRAITS_ROW)
#undef DOVA_BOARDCORE_TRAITS_ROW

template <boardcore_export E>
using boardcore_export_fn = typename boardcore_export_traits<E>::fn;

// The program's table: one typed slot per bound export, named after it.
// Every slot is empty until the binder has run.
#define DOVA_BOARDCORE_SLOT_required(name) boardcore_export_fn<boardcore_export::name> name = nullptr;
// Gives the same member as a required row, so the type of a slot does not tell whether it may stay
// null; the row's role does. Calling through a null pointer is undefined behaviour, which is why
// the test has to come before the call.
#define DOVA_BOARDCORE_SLOT_optional(name) boardcore_export_fn<boardcore_export::name> name = nullptr;
// Expands to nothing, so the row leaves neither a member nor a gap. If a bound row is made
// unbound, code that still calls it through the table stops compiling; the row must then also move
// behind the last bound one.
#define DOVA_BOARDCORE_SLOT_unbound(name)
// Joins the role word to the prefix and so picks one of the three macros above. For _DtoL1 this
// gives DOVA_BOARDCORE_SLOT_optional(_DtoL1), a member of type double (*)(void*) that starts as
// nullptr. result and params go unused because the traits supply the type. A role without a
// matching macro does not compile.
#define DOVA_BOARDCORE_SLOT_ROW(name, role, result, params) DOVA_BOARDCORE_SLOT_##role(name)
// Holds 183 function pointers in row order, 1464 bytes where a pointer takes 8. It owns nothing: a
// copy copies addresses, and these are valid just as long as the module they point into stays
// loaded.
struct BoardcoreExportTable {
    // A call such as table._zoom(work, factor, x, y) is checked against the parameters of its row.
    // The slot type names its enumerator as boardcore_export::_zoom, so the member of the same
    // name does not get in the way.
    DOVA_BOARDCORE_EXPORTS(DOVA_BOARDCORE_SLOT_ROW)
};
#undef DOVA_BOARDCORE_SLOT_ROW
