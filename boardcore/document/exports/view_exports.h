#pragma once

// The flat shells of drawing and view, marks and origins (view_exports.cpp,
// draw_exports.cpp); each is checked against its row of
// common/boardcore_api.h where it is defined. Declared here for tests that
// build the shells in.

#include <cstdint>

#include "common/draw_obj_record.h"
#include "common/geo_types.h"
#include "common/raster_canvas.h"

struct mark_record;

extern "C" {
// The view of the shared draw object.
raster_canvas* _getBmpPtr(void* work) noexcept;
void _setBackColor(void* work, int32_t colour) noexcept;
void _clearImage(void* work) noexcept;
void _setViewWH(void* work, int32_t width, int32_t height) noexcept;
void _display(void* work, uint8_t* buffer, void* passed_on, int32_t step, int32_t stride) noexcept;
int32_t _LtoD(void* work, double length) noexcept;
double _DtoL1(void* work) noexcept;
void _DPtoLPx(void* work, geo_point* points, int32_t count) noexcept;
void _LPtoDPx(void* work, geo_point* points, int32_t count) noexcept;
void _DPtoLPex(void* work, const int32_t* pixels, geo_point* out, int32_t count) noexcept;
void _LPtoDPex(void* work, geo_point* points, int32_t* out, int32_t count) noexcept;
void _zoom(void* work, double factor, int32_t x, int32_t y) noexcept;
void _zoom_areas(void* work, const double* box) noexcept;
void _moveOffsetDP(void* work, int32_t axis, int32_t pixels) noexcept;
void _moveLPtoMiddle(void* work, double x1, double y1, double x2, double y2) noexcept;
void _drawHome(void* work) noexcept;

// Drawing.
void _draw(void* work, int32_t mode, void (*between_layers)()) noexcept;
void _draw_bm(void* work, int32_t mode, void (*between_layers)()) noexcept;
void _setDrawPart(void* work, int32_t type, int32_t value) noexcept;
void _setSpiSZColor(void*, int32_t colour, double size) noexcept;
void _dra_whiteline_lp(void* work, double x1, double y1, double x2, double y2, int32_t colour) noexcept;
void _draw_parts_color(void* work, const int32_t* pairs, int32_t count) noexcept;
void _draw_objs(void* work, const draw_obj_record* records, int32_t count) noexcept;
raster_canvas* _drawDCodeSingle(void* work, int32_t, int32_t aperture, uint8_t* buffer, void* passed_on,
                                int32_t step, int32_t stride, int32_t width, int32_t height, double* out_width,
                                double* out_height, int32_t layer) noexcept;
int32_t _spi_select_dodraw(void* work, int32_t, uint8_t* buffer, void* passed_on, int32_t step, int32_t stride,
                           int32_t width, int32_t height, double* out_width, double* out_height, int32_t type,
                           int32_t value, int32_t x, int32_t y) noexcept;

// Marks (list 1) and origins (list 2). _markorg_get's result points at
// mark_exchange_record or origin_exchange_record (common/markorg_records.h)
// by list.
void _markorg_mod(void* work, int32_t list, int32_t action, int32_t index, const char* name, double x, double y,
                  int32_t value1, int32_t value2, double size) noexcept;
const mark_record* _markorg_get(void* work, int32_t list, int32_t* count) noexcept;
}
