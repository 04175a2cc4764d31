// The flat entries of the raster library, bound by name at run time. Each
// checks its pointers and counts, then calls the core; none throws.

#include <cstdint>

#include "arcs.h"
#include "canvas.h"
#include "common/dova_export.h"
#include "common/raster_canvas.h"
#include "common/rasterpaint_api.h"
#include "fs/fs.h"
#include "lines.h"
#include "pixels_p.h"
#include "polygon_fill.h"
#include "shapes.h"

using namespace dova::raster;

#ifndef DOVA_RASTER_VERSION
#define DOVA_RASTER_VERSION "DOVA rasterpaint 1.0"
#endif

// Points to a string literal, which the caller must not free.
DOVA_EXPORT const char* _version() noexcept { return DOVA_RASTER_VERSION; }

// Sides below 5 are raised, so the canvas can be larger than asked for: 3 x 100 becomes 5 x 100.
DOVA_EXPORT raster_canvas* _createObj(int32_t width, int32_t height) noexcept {
    return create_canvas(width, height);
}

// When this returns null the memory is still the caller's to free; otherwise it belongs to the
// canvas. Only the header and palette are written, so the pixels keep whatever the memory held
// until _eraseAll.
DOVA_EXPORT raster_canvas* _createObjex(int32_t width, int32_t height, void* memory) noexcept {
    return create_canvas_over(width, height, memory);
}

// Hands back the same pointer, not a second reference: it must not be destroyed separately.
DOVA_EXPORT raster_canvas* _getWimp(raster_canvas* c) noexcept { return c; }

// Also releases the temporary layer and a block handed over through _createObjex.
DOVA_EXPORT void _desObj(raster_canvas* c) noexcept { destroy_canvas(c); }

DOVA_EXPORT int32_t _saveBp(raster_canvas* c, const char* path) noexcept {
    if (!c || !path || !*path) return 0;
    try {
        // The path conversion stays inside the try because building a path can throw, and an
        // exception leaving a noexcept function ends the process.
        return save_bmp(*c, dova::platform::path_from_gbk(path)) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

// Drops every colour added to the palette and draws with white afterwards, so callers select their
// colour again with _setC.
DOVA_EXPORT void _eraseAll(raster_canvas* c) noexcept {
    if (c) erase_all(*c);
}

// Red arrives as 0x000000FF and is kept as 0x00FF0000.
DOVA_EXPORT void _setC(raster_canvas* c, uint32_t colorref) noexcept {
    if (c) set_colour(*c, colorref);
}

// Changes no pixel and no palette entry yet; the new background shows after the next _eraseAll.
DOVA_EXPORT void _setBkC(raster_canvas* c, uint32_t colorref) noexcept {
    if (c) set_background(*c, colorref);
}

// The 0 for a null canvas cannot be told from black.
DOVA_EXPORT uint32_t _getC(raster_canvas* c) noexcept { return c ? get_colour(*c) : 0; }

// Here n counts points, so p holds 2n values, x before y.
DOVA_EXPORT void _solidLineC(raster_canvas* c, const int32_t* p, int32_t n, int32_t width) noexcept {
    if (c && p && n > 0) fill_round_polyline(fill_target(*c), p, n, width);
}

// A single point still stamps one pen rectangle, unless width and height are both at most 1; then
// nothing is drawn.
DOVA_EXPORT void _solidLineR(raster_canvas* c, const int32_t* p, int32_t n, int32_t width, int32_t height) noexcept {
    if (c && p && n > 0) fill_rect_polyline(fill_target(*c), p, n, width, height);
}

DOVA_EXPORT void _colidC(raster_canvas* c, int32_t cx, int32_t cy, int32_t r) noexcept {
    if (c) fill_circle(fill_target(*c), cx, cy, r);
}

DOVA_EXPORT void _solidR(raster_canvas* c, int32_t x0, int32_t y0, int32_t x1, int32_t y1) noexcept {
    if (c) fill_rect(fill_target(*c), x0, y0, x1, y1);
}

DOVA_EXPORT void _solidP(raster_canvas* c, int32_t* p, int32_t n) noexcept {
    if (c && p && n > 0) fill_polygon(fill_target(*c), p, n);
}

DOVA_EXPORT void _solidP_s(raster_canvas* c, int32_t** polygons, const int32_t* counts, int32_t count) noexcept {
    if (c && polygons && counts && count > 0)
        fill_polygon_set(fill_target(*c), polygons, counts, count);
}

// Outlines go straight to the canvas, not through fill_target, even while a temporary layer is
// active. Ink in the layer can therefore cover them when _tmp_buf_draw_end merges it.
DOVA_EXPORT void _sideLineC(raster_canvas* c, const int32_t* p, int32_t n, int32_t width) noexcept {
    if (c && p && n > 0) outline_round_polyline(*c, p, n, width);
}

// Needs two points to draw anything, unlike _solidLineR.
DOVA_EXPORT void _sideLineR(raster_canvas* c, const int32_t* p, int32_t n, int32_t width, int32_t height) noexcept {
    if (c && p && n > 0) outline_rect_polyline(*c, p, n, width, height);
}

DOVA_EXPORT void _sideC(raster_canvas* c, int32_t cx, int32_t cy, int32_t r) noexcept {
    if (c) outline_circle(*c, cx, cy, r);
}

DOVA_EXPORT void _sideR(raster_canvas* c, int32_t x0, int32_t y0, int32_t x1, int32_t y1) noexcept {
    if (c) outline_rect(*c, x0, y0, x1, y1);
}

DOVA_EXPORT void _sideP(raster_canvas* c, int32_t* p, int32_t n) noexcept {
    if (!c || !p || n < 1) return;
    // The caller's array holds one spare point for the closing copy.
    p[2 * static_cast<int64_t>(n)] = p[0];
    // The index is widened to 64 bits because 2n overflows int32 from n = 2^30 on.
    p[2 * static_cast<int64_t>(n) + 1] = p[1];
    // For a triangle, n = 3: the copy lands in p[6] and p[7], and four points give three segments,
    // the last one closing the shape.
    draw_polyline(*c, p, static_cast<int64_t>(n) + 1);
}

// Draws n - 1 segments, so a single point leaves no mark.
DOVA_EXPORT void _lineOnly(raster_canvas* c, const int32_t* p, int32_t n) noexcept {
    if (c && p && n > 0) draw_polyline(*c, p, n);
}

// A second start before the end clears the layer again, and ink not yet merged is lost.
DOVA_EXPORT void _tmp_buf_draw_start(raster_canvas* c) noexcept {
    if (c) temp_layer_start(*c);
}

// Palette indices are copied unchanged. They mean the same colour on both sides because the layer
// starts with the canvas's palette and _setC updates both.
DOVA_EXPORT void _tmp_buf_draw_end(raster_canvas* c) noexcept {
    if (c) temp_layer_end(*c);
}

// Call this before the drawing threads start, since it updates a plain count that they read. A
// later smaller n withdraws nothing: after 4 and then 2, indices 0 to 3 are still valid.
DOVA_EXPORT int32_t _xxa(raster_canvas* c, int32_t n) noexcept { return c ? make_thread_planes(*c, n) : 0; }

// The thread-indexed entries draw only for an index that _xxa named, also
// those that need no scratch state.
DOVA_EXPORT void _xxb(int32_t t, raster_canvas* c, const int32_t* p, int32_t n, int32_t width) noexcept {
    // The index only decides whether to draw and is not passed on. After _xxa(c, 4), index 3 draws
    // and index 4 is dropped without report. The null test must come first because
    // thread_index_made reads the canvas.
    if (c && thread_index_made(*c, t) && p && n > 0) fill_round_polyline(fill_target(*c), p, n, width);
}

DOVA_EXPORT void _xxc(int32_t t, raster_canvas* c, const int32_t* p, int32_t n, int32_t width,
                      int32_t height) noexcept {
    if (c && thread_index_made(*c, t) && p && n > 0) fill_rect_polyline(fill_target(*c), p, n, width, height);
}

DOVA_EXPORT void _xxd(int32_t t, raster_canvas* c, int32_t* p, int32_t n) noexcept {
    if (!c || !p || n < 1) return;
    if (thread_index_made(*c, t)) fill_polygon(fill_target(*c), p, n);
}

DOVA_EXPORT void _xxe(int32_t t, raster_canvas* c, int32_t** polygons, const int32_t* counts,
                      int32_t count) noexcept {
    if (!c || !polygons || !counts || count < 1) return;
    if (thread_index_made(*c, t)) fill_polygon_set(fill_target(*c), polygons, counts, count);
}

// Any nonzero value of closed counts as true.
DOVA_EXPORT void _lineonlyarc(raster_canvas* c, const raster_arc* arcs, int32_t n, int32_t closed) noexcept {
    if (c && arcs && n > 0) draw_arc_path(*c, arcs, n, closed != 0);
}

DOVA_EXPORT void _sideonlyarc(raster_canvas* c, const raster_arc* arc) noexcept {
    if (c && arc) outline_wide_arc(*c, *arc);
}

DOVA_EXPORT void _solidonlyarc(raster_canvas* c, const raster_arc* arc) noexcept {
    if (c && arc) fill_wide_arc(fill_target(*c), *arc);
}

// Same fill as _solidonlyarc; only the index test differs.
DOVA_EXPORT void _solidonlyarc_thread(int32_t t, raster_canvas* c, const raster_arc* arc) noexcept {
    if (c && arc && thread_index_made(*c, t)) fill_wide_arc(fill_target(*c), *arc);
}

DOVA_EXPORT void _solidarcPol(raster_canvas* c, const raster_arc* arcs, int32_t n) noexcept {
    if (c && arcs && n > 0) fill_arc_polygon(fill_target(*c), arcs, n);
}

DOVA_EXPORT void _solidarcPol_thread(int32_t t, raster_canvas* c, const raster_arc* arcs, int32_t n) noexcept {
    if (!c || !arcs || n < 1) return;
    if (thread_index_made(*c, t)) fill_arc_polygon(fill_target(*c), arcs, n);
}
