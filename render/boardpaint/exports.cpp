// The flat entries of boardpaint, bound by name by boardcore. Each checks
// its pointers first and never lets an exception out.

#include <cstdint>
#include <memory>

#include "common/boardpaint_api.h"
#include "common/dova_export.h"
#include "common/raster_canvas.h"
#include "common/shape_records.h"
#include "draw_object.h"
#include "marks.h"
#include "painters.h"
#include "raster_binding.h"
#include "stroke_text.h"
#include "text_extent.h"
#include "workers.h"

using namespace dova::paint;

namespace {

// The folder given by _getVersion; the caller keeps the text alive.
const char* base_folder = nullptr;
// Each creating entry has a flag of its own, because the two load the library in different modes:
// a process that uses both entries loads once for each. The flag is set before the load is tried,
// so a later call doesn't repeat it.
bool loaded_for_objects = false;
bool loaded_for_memory_objects = false;

// The entries are noexcept, so an exception that left one would end the process through
// std::terminate. Calls that allocate or paint run in here instead. What f has painted or written
// before it throws stays as it is.
template <class F>
void guarded(F&& f) noexcept {
    try {
        f();
    } catch (...) {
        // An allocation failure leaves the picture incomplete, never the process.
    }
}

}  // namespace

// Keeps the pointer, not a copy of the text. _draw_drawObjText passes it to draw_text_record on
// each call, so a new folder given here applies to the texts drawn after it; the stroke text
// entries take a folder argument of their own instead.
DOVA_EXPORT int32_t _getVersion(const char* folder) noexcept {
    base_folder = folder;
    return 0;
}

// Width doubles as a command channel: three negative values load the raster library in another
// mode and create nothing. For a real size the caller owns the returned object and gives it back
// through _draw_DestroyDrawObj.
DOVA_EXPORT draw_object* _draw_getDrawObj(int32_t width, int32_t height) noexcept {
    if (!loaded_for_objects) {
        loaded_for_objects = true;
        load_raster_library(raster_mode_palette);
    }
    // These widths are requests, not sizes. The sign is dropped and the rest is the load mode, so
    // -1024 loads mode 1024. The null returned here is the normal answer, not a failure. On the
    // first call of all, the palette load above has already run.
    if (width == -1 || width == -1024 || width == -8) {
        load_raster_library(-width);
        return nullptr;
    }
    // Checked before the drawing threads are started, so a request for an empty canvas costs no
    // threads.
    if (width <= 0 || height <= 0) return nullptr;
    // A view's canvas: its drawing threads start now on a thread of their
    // own, while the view's owner goes on (and reads its board), not at its
    // first draw on the owner's thread.
    shared_draw_pool().start_workers_ahead();
    try {
        // release() hands the object over to the caller as a raw pointer. If making it throws,
        // nothing has been released yet and the caller gets null.
        return make_draw_object(shared_raster_table(), width, height).release();
    } catch (...) {
        return nullptr;
    }
}

// Makes an object that draws into the caller's memory. Unlike _draw_getDrawObj it does not start
// the drawing threads ahead of the first draw.
DOVA_EXPORT draw_object* _draw_getDrawObjex(int32_t width, int32_t height, void* memory) noexcept {
    if (!loaded_for_memory_objects) {
        loaded_for_memory_objects = true;
        // This return can happen on the first call only, since the flag is already set. After a
        // failed load, later calls depend on make_draw_object, which gives null for an incomplete
        // table.
        if (load_raster_library(0) != 0) return nullptr;
    }
    // A null must stop here: make_draw_object takes null memory as the wish for a new canvas of
    // its own, which is not what this entry promises.
    if (!memory) return nullptr;
    try {
        return make_draw_object(shared_raster_table(), width, height, memory).release();
    } catch (...) {
        return nullptr;
    }
}

DOVA_EXPORT void _draw_setBkColor(draw_object* o, uint32_t colour) noexcept {
    if (o) o->raster->_setBkC(o->canvas, colour);
}

// Takes back the ownership that the creating entries released. The pointer must not be used by any
// entry after this call.
DOVA_EXPORT void _draw_DestroyDrawObj(draw_object* o) noexcept { destroy_draw_object(std::unique_ptr<draw_object>(o)); }

DOVA_EXPORT int32_t _draw_getimgwidth(draw_object* o) noexcept { return o ? o->view.canvas_width : 0; }

// Returns 0 with or without an object, as the other setters with a result do, so the result
// doesn't tell whether anything was set.
DOVA_EXPORT int32_t _draw_setViewWH(draw_object* o, int32_t w, int32_t h) noexcept {
    if (o) set_view_size(*o, w, h);
    return 0;
}

DOVA_EXPORT int32_t _draw_getimgheight(draw_object* o) noexcept { return o ? o->view.canvas_height : 0; }

DOVA_EXPORT int32_t _draw_setLogicRec(draw_object* o, double x, double y, double w, double h) noexcept {
    if (o) set_logic_rect(*o, x, y, w, h);
    return 0;
}

DOVA_EXPORT int32_t _draw_setLogicRecReal(draw_object* o, double x, double y, double w, double h) noexcept {
    if (o) set_logic_rect_exact(*o, x, y, w, h);
    return 0;
}

DOVA_EXPORT void _draw_moveOffsetDP(draw_object* o, int32_t axis, int32_t pixels) noexcept {
    if (o) move_offset(*o, axis, pixels);
}

DOVA_EXPORT int32_t _draw_moveLPtoMiddle(draw_object* o, double x, double y) noexcept {
    if (o) move_to_middle(*o, x, y);
    return 0;
}

// Runs guarded because every dot goes through the object's point buffer, which may have to grow.
DOVA_EXPORT int32_t _draw_grid_xydis(draw_object* o, double sx, double sy) noexcept {
    if (o) guarded([&] { draw_grid_dots(*o, sx, sy); });
    return 0;
}

DOVA_EXPORT int32_t _draw_LtoD(draw_object* o, double length) noexcept {
    return o ? to_pixel_length(o->view, length) : 0;
}

// This is view.scale, in logical units per pixel, while to_pixels divides by scale_x and scale_y.
// A null object gives 0.0, so a caller must not divide by the result unchecked.
DOVA_EXPORT double _draw_DtoL1(draw_object* o) noexcept { return o ? o->view.scale : 0.0; }

// xy holds n pairs of x and y and is converted in place, so n = 3 covers six doubles. The cast
// depends on geo_point being exactly two doubles, x first.
DOVA_EXPORT void _draw_DPtoLPx(draw_object* o, double* xy, int32_t n) noexcept {
    if (o && xy && n > 0) canvas_to_logical(o->view, reinterpret_cast<geo_point*>(xy), n);
}

DOVA_EXPORT void _draw_LPtoDPx(draw_object* o, double* xy, int32_t n) noexcept {
    if (o && xy && n > 0) logical_to_canvas(o->view, reinterpret_cast<geo_point*>(xy), n);
}

// Differs from _draw_DPtoLPx in the row order: window rows count from the top, canvas rows from
// the bottom. With a canvas 100 rows high, image row 0 is canvas row 99.
DOVA_EXPORT void _draw_DPtoLPxscreen(draw_object* o, double* xy, int32_t n) noexcept {
    if (o && xy && n > 0) window_to_logical(o->view, reinterpret_cast<geo_point*>(xy), n);
}

DOVA_EXPORT void _draw_LPtoDPxscreen(draw_object* o, double* xy, int32_t n) noexcept {
    if (o && xy && n > 0) logical_to_window(o->view, reinterpret_cast<geo_point*>(xy), n);
}

DOVA_EXPORT int32_t _draw_zoom(draw_object* o, double factor, int32_t x, int32_t y) noexcept {
    if (o) zoom(*o, factor, x, y);
    return 0;
}

// The mode is stored as given. The painters read any value other than DRAW_FILLED and DRAW_OUTLINE
// as the centre-line mode.
DOVA_EXPORT void _draw_setDrawMode(draw_object* o, int32_t mode) noexcept {
    if (o) o->draw_mode = mode;
}

// A null object gives 0, which is also the value of DRAW_FILLED.
DOVA_EXPORT int32_t _draw_getDrawMode(draw_object* o) noexcept { return o ? o->draw_mode : 0; }

DOVA_EXPORT void _draw_setC(draw_object* o, uint32_t colour) noexcept {
    if (o) o->raster->_setC(o->canvas, colour);
}

DOVA_EXPORT uint32_t _draw_getC(draw_object* o) noexcept { return o ? o->raster->_getC(o->canvas) : 0; }

DOVA_EXPORT void _draw_clearImage(draw_object* o) noexcept {
    if (o) o->raster->_eraseAll(o->canvas);
}

DOVA_EXPORT void _draw_drawObjLine(draw_object* o, const shape_entry* e) noexcept {
    if (o && e) guarded([&] { draw_line_shape(*o, *e); });
}

// The mode travels to the pool as an argument; this entry neither reads nor changes the object's
// own draw_mode.
DOVA_EXPORT void _draw_drawObjINTS(draw_object* o, const ints_item* items, uint32_t count, int32_t mode) noexcept {
    if (o && items && count > 0) guarded([&] { shared_draw_pool().draw(*o, items, count, mode); });
}

DOVA_EXPORT void _draw_drawObjINTS_runs(draw_object* o, const ints_run* runs, uint32_t count, int32_t mode) noexcept {
    if (o && runs && count > 0) guarded([&] { shared_draw_pool().draw_runs(*o, runs, count, mode); });
}

// The context is handed on without a check, so a maker that needs none may be given null.
DOVA_EXPORT void _draw_drawObjINTS_made(draw_object* o, uint32_t pieces, ints_piece_maker make, void* context,
                                        int32_t mode) noexcept {
    if (o && make && pieces > 0) guarded([&] { shared_draw_pool().draw_made(*o, pieces, make, context, mode); });
}

DOVA_EXPORT void _draw_drawObjText(draw_object* o, const text_record* r) noexcept {
    if (o && r) guarded([&] { draw_text_record(*o, r, base_folder); });
}

// The draw object has no name here because measuring doesn't use it. All four results are needed
// for a measurement.
DOVA_EXPORT void _draw_drawObjText_rec(draw_object*, const text_record* r, double* x1, double* y1, double* x2,
                                       double* y2) noexcept {
    // Cleared before anything else, so the results that are present hold 0.0 when another one is
    // missing or the measuring throws, not whatever the caller had in them.
    for (double* out : {x1, y1, x2, y2})
        if (out) *out = 0.0;
    if (!x1 || !y1 || !x2 || !y2) return;
    guarded([&] {
        const geo_rect e = measure_text_in_rect(r);
        *x1 = e.x1;
        *y1 = e.y1;
        *x2 = e.x2;
        *y2 = e.y2;
    });
}

DOVA_EXPORT void _draw_drawObjFlash(draw_object* o, const shape_entry* e, const geo_point* position) noexcept {
    if (o && e && position) guarded([&] { draw_flash_shape(*o, *e, *position); });
}

DOVA_EXPORT void _draw_drawObjFlash_angleFirst(draw_object* o, const shape_entry* e, const geo_point* position,
                                               double angle) noexcept {
    if (o && e && position) guarded([&] { draw_flash_shape_rotated(*o, *e, *position, angle); });
}

DOVA_EXPORT void _draw_drawOrign(draw_object* o) noexcept {
    if (o) guarded([&] { draw_origin_cross(*o); });
}

DOVA_EXPORT int32_t _draw_wdisplayImage(draw_object* o, uint32_t* dest, int32_t pitch, int32_t rows, int32_t x0,
                                        int32_t x_end, int32_t y0, int32_t y_end) noexcept {
    if (o && dest && pitch > 0 && rows > 0) copy_words(*o, dest, pitch, rows, x0, x_end, y0, y_end);
    return 0;
}

// The third argument is not used, but it has to stay: callers bind this entry by name and pass
// five arguments.
DOVA_EXPORT int32_t _draw_wdisplayImage2(draw_object* o, uint8_t* dest, int32_t, int32_t step, int32_t stride) noexcept {
    if (o && dest) copy_bgr(*o, dest, step, stride);
    return 0;
}

DOVA_EXPORT int32_t _draw_saveToBmpFile(draw_object* o, const char* path) noexcept {
    return o && path ? o->raster->_saveBp(o->canvas, path) : 0;
}

DOVA_EXPORT raster_canvas* _draw_getWinBmp(draw_object* o) noexcept {
    return o ? o->raster->_getWimp(o->canvas) : nullptr;
}

// The number after the text is not used for drawing, whereas the _getlines entry passes the
// argument at that place on to stroke_text_lines.
DOVA_EXPORT void _draw_text_01_angleFirst(draw_object* o, const char* text, double, const geo_point* position,
                                          double size, double angle, const char* folder, int32_t mirror) noexcept {
    if (o && text && position)
        guarded([&] { draw_stroke_text(*o, shared_stroke_font(folder), text, *position, size, angle, mirror); });
}

DOVA_EXPORT int32_t _draw_text_01_angleFirst_getlines(draw_object*, const char* text, double a,
                                                      const geo_point* position, double b, double angle,
                                                      const char* folder, int32_t mirror,
                                                      stroke_lines_callback callback) noexcept {
    // Assigned only once the call inside has returned, so a missing pointer and an exception both
    // give 0.
    int32_t result = 0;
    if (text && position && callback)
        guarded([&] {
            result = stroke_text_lines(shared_stroke_font(folder), text, a, *position, b, angle, mirror, callback);
        });
    return result;
}

DOVA_EXPORT int32_t _draw_text_01_angleFirst_lout(draw_object*, const char* text, double a, const geo_point* position,
                                                  double b, const char* folder,
                                                  stroke_segments_callback callback) noexcept {
    int32_t result = 0;
    if (text && position && callback)
        guarded([&] { result = stroke_text_segments(shared_stroke_font(folder), text, a, *position, b, callback); });
    return result;
}

// The item brings no folder, so the shared font is asked for with null. Drawing a mark sets the
// canvas colour, so a caller that goes on drawing has to set its own again.
DOVA_EXPORT void _draw_markorg(draw_object* o, int32_t type, const markorg_item* item) noexcept {
    if (o && item) guarded([&] { draw_markorg(*o, shared_stroke_font(nullptr), type, *item); });
}

DOVA_EXPORT void _neg_mul_start(draw_object* o) noexcept {
    if (o) o->raster->_tmp_buf_draw_start(o->canvas);
}

DOVA_EXPORT void _neg_mul_end(draw_object* o) noexcept {
    if (o) o->raster->_tmp_buf_draw_end(o->canvas);
}
