#pragma once

// The flat shells of selection, the drawing tools' additions and undo, as
// this library defines them (selection_exports.cpp, edit_exports.cpp); each
// is checked against its row of common/boardcore_api.h where it is
// defined. Declared here for tests that build the shells in.

#include <cstdint>

#include "common/geo_types.h"

extern "C" {
// Selection. counts is the seven-field record of document/work/work_selection.h.
bool _EDIT_sellectClear(void* work) noexcept;
int32_t _EDIT_sellectObjectPoint(int32_t mode, void* work, int32_t, const geo_point* point, int32_t* counts,
                                 int32_t* code) noexcept;
int32_t _EDIT_sellectObjectRect(int32_t mode, void* work, int32_t, const double* box, int32_t rect_mode,
                                int32_t* counts, int32_t* code) noexcept;
int32_t _EDIT_sellectObjectChg(void* work, int32_t, int32_t* counts) noexcept;
int32_t _EDIT_sellectObjectNums(void* work, int32_t* counts) noexcept;
int32_t _EDIT_sellectLineBound(void* work, const geo_point* p1, const geo_point* p2) noexcept;
void _EDIT_sellectLayObjectAll(void* work, int32_t index) noexcept;
bool _EDIT_sellecGetRect(void* work, double* box) noexcept;
bool _Layer_sellecGetRect(void* work, double* box, int32_t index) noexcept;
bool _getMeasrePfromRect(void* work, const double* box, double* out, char* found, int32_t* record_count,
                         void* records, int32_t mode, int32_t* shape_class) noexcept;
void _EDIT_sellecDO(void* work, int32_t code, const double* values, double value) noexcept;
void _set_in_editcenter(void* work, int32_t on) noexcept;
int32_t _getbom_sel_type_num_(void* work, int32_t* flags, int32_t* number) noexcept;
int32_t _selectdrawonexy(void* work, int32_t index, const int32_t* show, int32_t* edit) noexcept;
void _si_gets_2(void* work, int32_t code, int32_t n, int32_t value, int32_t side_mode, int32_t, void* a,
                void* b) noexcept;

// Additions and undo.
int32_t _EDIT_add(void* work, int32_t index, int32_t, const double* geometry, int32_t, int32_t type) noexcept;
void _EDIT_bmp_gbr_add(void* work, int32_t mode, const geo_point* points, int32_t count, int32_t code,
                       int32_t value) noexcept;
void _EDIT_canUnDoReDo(void* work, uint8_t* can_undo, uint8_t* can_redo) noexcept;
void _EDIT_UNDO(void* work) noexcept;
void _EDIT_REDO(void* work) noexcept;
}
