#pragma once

#include <cstdint>

#include "common/raster_canvas.h"

// The flat entries of a raster library (rasterpaint, and rasterpaintalt with
// the same table), declared once for the library that defines them and for
// every caller: a definition of another type does not compile, and callers
// take their pointer types from the aliases below. Point arrays are x, y
// pairs of int32 pixels; colours cross as 0x00BBGGRR. The thread-indexed
// entries (first argument t) draw only for an index _xxa made a plane for.
extern "C" {

const char* _version() noexcept;
raster_canvas* _createObj(int32_t width, int32_t height) noexcept;
// A canvas over the caller's memory.
raster_canvas* _createObjex(int32_t width, int32_t height, void* memory) noexcept;
raster_canvas* _getWimp(raster_canvas* c) noexcept;
void _desObj(raster_canvas* c) noexcept;
// 1 when the BMP file was written, else 0.
int32_t _saveBp(raster_canvas* c, const char* path) noexcept;
void _eraseAll(raster_canvas* c) noexcept;
void _setC(raster_canvas* c, uint32_t colorref) noexcept;
void _setBkC(raster_canvas* c, uint32_t colorref) noexcept;
uint32_t _getC(raster_canvas* c) noexcept;

void _solidLineC(raster_canvas* c, const int32_t* p, int32_t n, int32_t width) noexcept;
void _solidLineR(raster_canvas* c, const int32_t* p, int32_t n, int32_t width, int32_t height) noexcept;
void _colidC(raster_canvas* c, int32_t cx, int32_t cy, int32_t r) noexcept;
void _solidR(raster_canvas* c, int32_t x0, int32_t y0, int32_t x1, int32_t y1) noexcept;
void _solidP(raster_canvas* c, int32_t* p, int32_t n) noexcept;
void _solidP_s(raster_canvas* c, int32_t** polygons, const int32_t* counts, int32_t count) noexcept;
void _sideLineC(raster_canvas* c, const int32_t* p, int32_t n, int32_t width) noexcept;
void _sideLineR(raster_canvas* c, const int32_t* p, int32_t n, int32_t width, int32_t height) noexcept;
void _sideC(raster_canvas* c, int32_t cx, int32_t cy, int32_t r) noexcept;
void _sideR(raster_canvas* c, int32_t x0, int32_t y0, int32_t x1, int32_t y1) noexcept;
// p holds one spare point behind the last: the closing copy is written there.
void _sideP(raster_canvas* c, int32_t* p, int32_t n) noexcept;
void _lineOnly(raster_canvas* c, const int32_t* p, int32_t n) noexcept;
void _tmp_buf_draw_start(raster_canvas* c) noexcept;
void _tmp_buf_draw_end(raster_canvas* c) noexcept;

// Makes n per-thread planes; the number made.
int32_t _xxa(raster_canvas* c, int32_t n) noexcept;
void _xxb(int32_t t, raster_canvas* c, const int32_t* p, int32_t n, int32_t width) noexcept;
void _xxc(int32_t t, raster_canvas* c, const int32_t* p, int32_t n, int32_t width, int32_t height) noexcept;
void _xxd(int32_t t, raster_canvas* c, int32_t* p, int32_t n) noexcept;
void _xxe(int32_t t, raster_canvas* c, int32_t** polygons, const int32_t* counts, int32_t count) noexcept;

void _lineonlyarc(raster_canvas* c, const raster_arc* arcs, int32_t n, int32_t closed) noexcept;
void _sideonlyarc(raster_canvas* c, const raster_arc* arc) noexcept;
void _solidonlyarc(raster_canvas* c, const raster_arc* arc) noexcept;
void _solidonlyarc_thread(int32_t t, raster_canvas* c, const raster_arc* arc) noexcept;
void _solidarcPol(raster_canvas* c, const raster_arc* arcs, int32_t n) noexcept;
void _solidarcPol_thread(int32_t t, raster_canvas* c, const raster_arc* arcs, int32_t n) noexcept;

}  // extern "C"

// The entries' pointer types, named after the entries.
namespace rasterpaint_api {

using version_fn = decltype(&_version);
using createObj_fn = decltype(&_createObj);
using createObjex_fn = decltype(&_createObjex);
using getWimp_fn = decltype(&_getWimp);
using desObj_fn = decltype(&_desObj);
using saveBp_fn = decltype(&_saveBp);
using eraseAll_fn = decltype(&_eraseAll);
using setC_fn = decltype(&_setC);
using setBkC_fn = decltype(&_setBkC);
using getC_fn = decltype(&_getC);
using solidLineC_fn = decltype(&_solidLineC);
using solidLineR_fn = decltype(&_solidLineR);
using colidC_fn = decltype(&_colidC);
using solidR_fn = decltype(&_solidR);
using solidP_fn = decltype(&_solidP);
using solidP_s_fn = decltype(&_solidP_s);
using sideLineC_fn = decltype(&_sideLineC);
using sideLineR_fn = decltype(&_sideLineR);
using sideC_fn = decltype(&_sideC);
using sideR_fn = decltype(&_sideR);
using sideP_fn = decltype(&_sideP);
using lineOnly_fn = decltype(&_lineOnly);
using tmp_buf_draw_start_fn = decltype(&_tmp_buf_draw_start);
using tmp_buf_draw_end_fn = decltype(&_tmp_buf_draw_end);
using xxa_fn = decltype(&_xxa);
using xxb_fn = decltype(&_xxb);
using xxc_fn = decltype(&_xxc);
using xxd_fn = decltype(&_xxd);
using xxe_fn = decltype(&_xxe);
using lineonlyarc_fn = decltype(&_lineonlyarc);
using sideonlyarc_fn = decltype(&_sideonlyarc);
using solidonlyarc_fn = decltype(&_solidonlyarc);
using solidonlyarc_thread_fn = decltype(&_solidonlyarc_thread);
using solidarcPol_fn = decltype(&_solidarcPol);
using solidarcPol_thread_fn = decltype(&_solidarcPol_thread);

}  // namespace rasterpaint_api
