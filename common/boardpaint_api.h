#pragma once

#include <cstddef>
#include <cstdint>

#include "common/draw_records.h"
#include "common/geo_types.h"
#include "common/raster_canvas.h"
#include "common/shape_records.h"

// The flat entries of boardpaint, the board painter that boardcore binds by
// name, with the records they take, declared once for the library that
// defines them and for every caller: a definition of another type does not
// compile, and callers take their pointer types from the aliases below.
// A draw object is opaque to callers; lengths are inches, colours 0x00BBGGRR.

namespace dova::paint {
struct draw_object;
}  // namespace dova::paint

// A user's mark (type 1) or origin (type 2).
struct markorg_item {
    const char* label;
    double x;
    double y;
    int32_t orientation;  // origins: which two arrows
    int32_t unused;
    double size;  // marks: circle radius
};
static_assert(sizeof(markorg_item) == 40);
static_assert(offsetof(markorg_item, orientation) == 24);
static_assert(offsetof(markorg_item, size) == 32);

// One colour's records of _draw_drawObjINTS_runs.
struct ints_run {
    const ints_item* items;
    uint32_t count;
    uint32_t colour;  // 0x00BBGGRR, selected as by _draw_setC
};
static_assert(sizeof(ints_run) == 16);
static_assert(offsetof(ints_run, count) == 8);
static_assert(offsetof(ints_run, colour) == 12);

// Draws records at once, in the selected colour, on the drawing thread a
// piece maker runs on; `painter` is the one the maker was handed.
using ints_piece_drawer = void (*)(void* painter, const ints_item* items, uint32_t count) noexcept;
// Makes the records of one piece of _draw_drawObjINTS_made, on whichever
// drawing thread takes the piece, and hands those to draw now to
// draw(painter, ...) as it goes, a few at a time, so that the making of the
// next ones overlaps their drawing; what it does not hand over the caller
// draws later itself. The records handed over stay the maker's: they are
// drawn before draw returns. Called once per piece, by one thread; pieces
// are handed out in order but may finish in any.
using ints_piece_maker = void (*)(void* context, uint32_t piece, ints_piece_drawer draw, void* painter) noexcept;

// Receivers of a text's strokes: polylines, or single segments.
using stroke_lines_callback = void (*)(const double* points, int32_t count, double width);
using stroke_segments_callback = void (*)(float x1, float y1, float x2, float y2, float width);

extern "C" {

// Keeps the folder the stroke font and raster libraries are read from (the
// caller keeps the text alive); 0.
int32_t _getVersion(const char* folder) noexcept;
// A draw object of width x height pixels, or null. Widths -1, -1024 and -8
// load the raster library of that mode instead and give null.
dova::paint::draw_object* _draw_getDrawObj(int32_t width, int32_t height) noexcept;
dova::paint::draw_object* _draw_getDrawObjex(int32_t width, int32_t height, void* memory) noexcept;
void _draw_setBkColor(dova::paint::draw_object* o, uint32_t colour) noexcept;
void _draw_DestroyDrawObj(dova::paint::draw_object* o) noexcept;
int32_t _draw_getimgwidth(dova::paint::draw_object* o) noexcept;
int32_t _draw_setViewWH(dova::paint::draw_object* o, int32_t w, int32_t h) noexcept;
int32_t _draw_getimgheight(dova::paint::draw_object* o) noexcept;

// The view: the logical rectangle shown, offsets, zoom and conversions
// between logical (inch) and device (pixel) coordinates of n x, y pairs.
int32_t _draw_setLogicRec(dova::paint::draw_object* o, double x, double y, double w, double h) noexcept;
int32_t _draw_setLogicRecReal(dova::paint::draw_object* o, double x, double y, double w, double h) noexcept;
void _draw_moveOffsetDP(dova::paint::draw_object* o, int32_t axis, int32_t pixels) noexcept;
int32_t _draw_moveLPtoMiddle(dova::paint::draw_object* o, double x, double y) noexcept;
int32_t _draw_grid_xydis(dova::paint::draw_object* o, double sx, double sy) noexcept;
int32_t _draw_LtoD(dova::paint::draw_object* o, double length) noexcept;
double _draw_DtoL1(dova::paint::draw_object* o) noexcept;
void _draw_DPtoLPx(dova::paint::draw_object* o, double* xy, int32_t n) noexcept;
void _draw_LPtoDPx(dova::paint::draw_object* o, double* xy, int32_t n) noexcept;
void _draw_DPtoLPxscreen(dova::paint::draw_object* o, double* xy, int32_t n) noexcept;
void _draw_LPtoDPxscreen(dova::paint::draw_object* o, double* xy, int32_t n) noexcept;
int32_t _draw_zoom(dova::paint::draw_object* o, double factor, int32_t x, int32_t y) noexcept;

// Drawing state and shapes.
void _draw_setDrawMode(dova::paint::draw_object* o, int32_t mode) noexcept;
int32_t _draw_getDrawMode(dova::paint::draw_object* o) noexcept;
void _draw_setC(dova::paint::draw_object* o, uint32_t colour) noexcept;
uint32_t _draw_getC(dova::paint::draw_object* o) noexcept;
void _draw_clearImage(dova::paint::draw_object* o) noexcept;
void _draw_drawObjLine(dova::paint::draw_object* o, const shape_entry* e) noexcept;
void _draw_drawObjINTS(dova::paint::draw_object* o, const ints_item* items, uint32_t count, int32_t mode) noexcept;
void _draw_drawObjText(dova::paint::draw_object* o, const text_record* r) noexcept;
// The runs in order, each as _draw_setC of its colour and _draw_drawObjINTS
// of its records would draw it (the last run's colour stays selected), but
// shared between the drawing threads however short the runs are.
void _draw_drawObjINTS_runs(dova::paint::draw_object* o, const ints_run* runs, uint32_t count, int32_t mode) noexcept;
// The records of `pieces` pieces that make(context, piece, ...) makes on the
// drawing threads, each drawn in the selected colour by the thread that
// makes it as the maker hands its records over, so the making overlaps
// the drawing. The order of the pieces' drawing is any: for records of one
// colour the picture is the same.
void _draw_drawObjINTS_made(dova::paint::draw_object* o, uint32_t pieces, ints_piece_maker make, void* context,
                            int32_t mode) noexcept;
// The extent of a fitted text; needs no draw object.
void _draw_drawObjText_rec(dova::paint::draw_object* o, const text_record* r, double* x1, double* y1,
                           double* x2, double* y2) noexcept;
void _draw_drawObjFlash(dova::paint::draw_object* o, const shape_entry* e, const geo_point* position) noexcept;
void _draw_drawObjFlash_angleFirst(dova::paint::draw_object* o, const shape_entry* e, const geo_point* position,
                                   double angle) noexcept;
void _draw_drawOrign(dova::paint::draw_object* o) noexcept;

// The picture: copied out, saved as BMP (1 when written), or the canvas.
int32_t _draw_wdisplayImage(dova::paint::draw_object* o, uint32_t* dest, int32_t pitch, int32_t rows, int32_t x0,
                            int32_t x_end, int32_t y0, int32_t y_end) noexcept;
int32_t _draw_wdisplayImage2(dova::paint::draw_object* o, uint8_t* dest, int32_t unused, int32_t step,
                             int32_t stride) noexcept;
int32_t _draw_saveToBmpFile(dova::paint::draw_object* o, const char* path) noexcept;
raster_canvas* _draw_getWinBmp(dova::paint::draw_object* o) noexcept;

// Stroke-font texts: drawn, or handed stroke by stroke to a callback.
void _draw_text_01_angleFirst(dova::paint::draw_object* o, const char* text, double unused,
                              const geo_point* position, double size, double angle, const char* folder,
                              int32_t mirror) noexcept;
int32_t _draw_text_01_angleFirst_getlines(dova::paint::draw_object* o, const char* text, double a,
                                          const geo_point* position, double b, double angle, const char* folder,
                                          int32_t mirror, stroke_lines_callback callback) noexcept;
int32_t _draw_text_01_angleFirst_lout(dova::paint::draw_object* o, const char* text, double a,
                                      const geo_point* position, double b, const char* folder,
                                      stroke_segments_callback callback) noexcept;
void _draw_markorg(dova::paint::draw_object* o, int32_t type, const markorg_item* item) noexcept;
// Negative grouped fills: drawn into a temporary layer between start and end.
void _neg_mul_start(dova::paint::draw_object* o) noexcept;
void _neg_mul_end(dova::paint::draw_object* o) noexcept;

}  // extern "C"

// The entries' pointer types, named after the entries.
namespace boardpaint_api {

using draw_handle = dova::paint::draw_object*;

using getVersion_fn = decltype(&_getVersion);
using getDrawObj_fn = decltype(&_draw_getDrawObj);
using getDrawObjex_fn = decltype(&_draw_getDrawObjex);
using setBkColor_fn = decltype(&_draw_setBkColor);
using DestroyDrawObj_fn = decltype(&_draw_DestroyDrawObj);
using getimgwidth_fn = decltype(&_draw_getimgwidth);
using setViewWH_fn = decltype(&_draw_setViewWH);
using getimgheight_fn = decltype(&_draw_getimgheight);
using setLogicRec_fn = decltype(&_draw_setLogicRec);
using setLogicRecReal_fn = decltype(&_draw_setLogicRecReal);
using moveOffsetDP_fn = decltype(&_draw_moveOffsetDP);
using moveLPtoMiddle_fn = decltype(&_draw_moveLPtoMiddle);
using grid_xydis_fn = decltype(&_draw_grid_xydis);
using LtoD_fn = decltype(&_draw_LtoD);
using DtoL1_fn = decltype(&_draw_DtoL1);
using DPtoLPx_fn = decltype(&_draw_DPtoLPx);
using LPtoDPx_fn = decltype(&_draw_LPtoDPx);
using DPtoLPxscreen_fn = decltype(&_draw_DPtoLPxscreen);
using LPtoDPxscreen_fn = decltype(&_draw_LPtoDPxscreen);
using zoom_fn = decltype(&_draw_zoom);
using setDrawMode_fn = decltype(&_draw_setDrawMode);
using getDrawMode_fn = decltype(&_draw_getDrawMode);
using setC_fn = decltype(&_draw_setC);
using getC_fn = decltype(&_draw_getC);
using clearImage_fn = decltype(&_draw_clearImage);
using drawObjLine_fn = decltype(&_draw_drawObjLine);
using drawObjINTS_fn = decltype(&_draw_drawObjINTS);
using drawObjText_fn = decltype(&_draw_drawObjText);
using drawObjText_rec_fn = decltype(&_draw_drawObjText_rec);
using drawObjFlash_fn = decltype(&_draw_drawObjFlash);
using drawObjFlash_angleFirst_fn = decltype(&_draw_drawObjFlash_angleFirst);
using drawOrign_fn = decltype(&_draw_drawOrign);
using wdisplayImage_fn = decltype(&_draw_wdisplayImage);
using wdisplayImage2_fn = decltype(&_draw_wdisplayImage2);
using saveToBmpFile_fn = decltype(&_draw_saveToBmpFile);
using getWinBmp_fn = decltype(&_draw_getWinBmp);
using text_01_angleFirst_fn = decltype(&_draw_text_01_angleFirst);
using text_01_angleFirst_getlines_fn = decltype(&_draw_text_01_angleFirst_getlines);
using text_01_angleFirst_lout_fn = decltype(&_draw_text_01_angleFirst_lout);
using markorg_fn = decltype(&_draw_markorg);
using neg_mul_start_fn = decltype(&_neg_mul_start);
using neg_mul_end_fn = decltype(&_neg_mul_end);
using drawObjINTS_runs_fn = decltype(&_draw_drawObjINTS_runs);
using drawObjINTS_made_fn = decltype(&_draw_drawObjINTS_made);

}  // namespace boardpaint_api
