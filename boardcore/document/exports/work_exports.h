/*
 * Offers a document to C callers as an untyped handle. One of the _ssgetWorkO calls makes it, the
 * layer calls take it as their first argument, and _destroyObj ends it. The settings calls that
 * take no handle change state shared by the whole process, so they belong before the document they
 * are meant for. Texts and records handed out by the path and test point calls remain the
 * document's property.
 */
#pragma once

// The flat shells of the work object and its layers, as this library
// defines them (work_exports.cpp, layer_exports.cpp); each is checked
// against its row of common/boardcore_api.h where it is defined. Declared
// here for tests that build the shells in.

#include <cstdint>

#include "common/layer_para_ex.h"
#include "common/test_point_record.h"

extern "C" {
// Settings and the work object.
int32_t _getVersio(int32_t type, int32_t, double, const void* value) noexcept;
int32_t _getVersifuns(int32_t keep, int32_t, double, const char* folder) noexcept;
int32_t _give_pol_ofst_tp(int32_t join_type) noexcept;
// The caller owns the returned document. A null result means none was made, though the worker
// count, mode and settings have been replaced all the same.
void* _ssgetWorkO2(int32_t width, int32_t height, int32_t* out, const void* settings, int32_t workers) noexcept;
// The three unnamed pointers are ignored. A width of -1 or -2 gives null on purpose, not as a
// failure.
void* _ssgetWorkO(int32_t width, int32_t height, const void*, const void*, const void*) noexcept;
void* _ssgetWorkOexx(int32_t width, int32_t height) noexcept;
int32_t _clear(void* work) noexcept;
void _destroyObj(void* work) noexcept;
int32_t _get_gbr_bmp(const char* folder) noexcept;
int32_t _pcb_modify(void* work, int32_t type) noexcept;
// The result is the stored path as zero-terminated text, despite its untyped pointer.
const void* _set_path(void* work, int32_t which, const char* text) noexcept;
const char* _get_path(void* work, int32_t which) noexcept;
int32_t _get_testPoint(void* work, const test_point_record** out) noexcept;

// Layers and extents.
int32_t _addLayer(void* work, const char* name, int32_t kind) noexcept;
int32_t _getLayerNum(void* work) noexcept;
int32_t _getLayerObjNum(void* work, int32_t index, int32_t* out_selected) noexcept;
int32_t _getLayerObjN(void* work, int32_t index) noexcept;
void _removeLayer(void* work, int32_t index) noexcept;
int32_t _removeLayerStep(void* work, int32_t index) noexcept;
void _reOrderLayers(void* work, const int32_t* order) noexcept;
void _setCurLayer(void* work, int32_t index) noexcept;
void _setLayerEdit(void* work, int32_t index, int32_t flag) noexcept;
void _setLayerDraw(void* work, int32_t index, int32_t flag) noexcept;
bool _getLayerDraw(void* work, int32_t index) noexcept;
const char* _getLayerPara(void* work, int32_t* colour, int32_t* colour2, int32_t* kind, int32_t* sub_kind,
                          int32_t* span_first, int32_t* span_last, int32_t* reserved) noexcept;
void _setLayerPara(void* work, int32_t index, int32_t colour, int32_t colour2, int32_t kind,
                   int32_t sub_kind) noexcept;
int32_t _getLayerParaEx(void* work, layer_para_ex* record) noexcept;
void _setLayerParaEx(void* work, const layer_para_ex* record) noexcept;
const char* _get_text_add_ontxtlay(void* work) noexcept;
void _getPCBBodyRect(void* work, double* out) noexcept;
void _getPCBDrawLayRect(void* work, double* out) noexcept;
void _getPCBLayRect(void* work, double* out, int32_t first, int32_t last) noexcept;
}
