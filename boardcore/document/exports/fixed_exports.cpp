// Flat exports whose answer is fixed: names the program binds for windows
// and tools it no longer has, or whose work belongs to another application
// mode. Each ignores its arguments (the program calls some of them with
// other argument lists than their rows) and changes nothing. One body per
// name, each typed as its row in common/boardcore_api.h.
#include "common/dova_export.h"
#include "document/exports/flat_exports_p.h"

// X(name, result, parameters, answer)
// clang-format off
#define BOARDCORE_FIXED_EXPORTS(X) \
    X(_EDIT_sellectObjectRect_only1, void, (void*), void()) \
    X(_PKGSingle_edit, void, (void*), void()) \
    X(_TempImg_Display, void, (void*), void()) \
    X(_TempImg_Init, void, (void*), void()) \
    X(_TempImg_destroy, void, (void*), void()) \
    X(_cf_drawRect, void, (void*, double, double, double, double), void()) \
    X(_char_cfg_all_normal, void, (void*), void()) \
    X(_convertToPackage_undo, void, (void*), void()) \
    X(_dcodeViewDraw, void, (void*), void()) \
    X(_destroyDcodeLinesObj, void, (void*), void()) \
    X(_dpath_setCurID, void, (void*), void()) \
    X(_drawPKGSingle, void, (void*), void()) \
    X(_drawPKGSingle_add_polarity, void, (void*), void()) \
    X(_givePKGs, void, (void*), void()) \
    X(_made_testPoint, void, (void*), void()) \
    X(_pol_2d_prc_p, void, (void*), void()) \
    X(_selectedObjsMirrorX, void, (void*), void()) \
    X(_selectedObjsMirrorY, void, (void*), void()) \
    X(_selectedObjsOfset, void, (void*), void()) \
    X(_selectedObjsRotate90, void, (void*), void()) \
    X(_sellectToFlashDrawDo, void, (void*), void()) \
    X(_si_gets, void, (void*), void()) \
    X(_EDIT_sellectTypeValue, int32_t, (void*), 0) \
    X(_TempImg_LtoD, int32_t, (void*), 0) \
    X(_d_check_for_kolvira, int32_t, (void*), 0) \
    X(_d_gerber_dazutest, int32_t, (void*), 0) \
    X(_d_gerber_outline, int32_t, (void*), 0) \
    X(_d_gerber_outline_get, int32_t, (void*), 0) \
    X(_getDcodeLinesObj, int32_t, (void*), 0) \
    X(_get_pol_shape, int32_t, (void*), 0) \
    X(_get_select_part_temp, int32_t, (void*), 0) \
    X(_PtinPol, bool, (void*), false) \
    X(_sellectObjectCode, bool, (void*), false) \
    X(_sellectToFlashDraw, bool, (void*), false) \
    X(_check_obd, int32_t, (void*), 1)
// clang-format on

#define BOARDCORE_FIXED_SHELL(name, result, params, answer) \
    DOVA_EXPORT result name params noexcept { return answer; } \
    BOARDCORE_CHECK_ROW(name);
BOARDCORE_FIXED_EXPORTS(BOARDCORE_FIXED_SHELL)
#undef BOARDCORE_FIXED_SHELL

// The selection information of another application mode: nothing selected.
DOVA_EXPORT int32_t _selectedObjsInfo(void*, int32_t* count) noexcept {
    if (count) *count = 0;
    return 0;
}
BOARDCORE_CHECK_ROW(_selectedObjsInfo);

// The aperture path view belongs to another application mode: in this
// program's modes (22 and 31) there is no path, and the out pointer stays as
// the caller set it.
DOVA_EXPORT int32_t _dpath_get(void*, void**) noexcept { return 0; }
BOARDCORE_CHECK_ROW(_dpath_get);
