// Flat exports: drawing the document, boardcore's small views, the host's
// figures, and the marks and origins.
#include <span>

#include "common/dova_export.h"
#include "document/work/board_views.h"
#include "document/bindings/boardpaint_binding.h"
#include "document/work/draw_settings.h"
#include "document/exports/flat_exports_p.h"
#include "document/work/settings.h"
#include "document/exports/view_exports.h"
#include "model/gbr_item_flash.h"

using namespace dova::boardcore;

namespace {

// _setDrawPart's types.
constexpr int32_t part_show_side1 = 0;
// The type numbers run against the side numbers here: type 0 switches side 1 and type 1 switches
// side 0.
constexpr int32_t part_show_side0 = 1;
constexpr int32_t part_show_test_points_side1 = 3;
constexpr int32_t part_show_test_points_side2 = 4;
constexpr int32_t part_show_test_point_numbers = 11;
constexpr int32_t part_text_style_plain = 21;
constexpr int32_t part_text_style_second = 22;

using draw_body = void (pcb_work::*)(pcb_work::layer_callback);

// _draw and _draw_bm: the mode for the whole draw, the body, the origin
// cross over everything.
void draw_document(void* work, int32_t mode, void (*between_layers)(), draw_body body) {
    // Nothing is drawn or changed, current_draw_mode included, unless the document has a drawing
    // object and both boardpaint entries used below are bound.
    pcb_work* w = work_of(work);
    const boardpaint_table& t = boardpaint_entries();
    if (!w || !w->draw_obj || !t.setDrawMode || !t.drawOrign) return;
    // The mode is kept in two places, the shared current_draw_mode and the drawing object; both
    // are set before the body runs so that the whole draw sees one mode.
    current_draw_mode = mode;
    t.setDrawMode(w->draw_obj, mode);
    guarded([&] { (w->*body)(between_layers); });
    // Called last so that no layer covers the cross, and outside the guarded body, whose result is
    // not looked at.
    t.drawOrign(w->draw_obj);
}

// Recovers an integer that arrives in a pointer-typed parameter. Only the low 32 bits survive:
// with 64-bit pointers, 0x100000005 gives 5.
int32_t passed(void* value) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(value)); }

void put(double* out, double value) {
    if (out) *out = value;
}

}  // namespace

DOVA_EXPORT void _draw(void* work, int32_t mode, void (*between_layers)()) noexcept {
    draw_document(work, mode, between_layers, &pcb_work::draw_layers);
}
BOARDCORE_CHECK_ROW(_draw);

DOVA_EXPORT void _draw_bm(void* work, int32_t mode, void (*between_layers)()) noexcept {
    draw_document(work, mode, between_layers, &pcb_work::draw_layers_by_kind);
}
BOARDCORE_CHECK_ROW(_draw_bm);

// The show switches belong to the one document, while the two text style types set a shared switch
// and ignore value; even those need a valid document. An unknown type changes nothing.
DOVA_EXPORT void _setDrawPart(void* work, int32_t type, int32_t value) noexcept {
    pcb_work* w = work_of(work);
    if (!w) return;
    // Only the low 8 bits are kept, so 1 and 257 both store 1, and 256 stores 0.
    const auto flag = static_cast<uint8_t>(value);
    switch (type) {
        case part_show_side1: w->show_parts_side1 = flag; break;
        case part_show_side0: w->show_parts_side0 = flag; break;
        case part_show_test_points_side1: w->show_test_points_side1 = flag; break;
        case part_show_test_points_side2: w->show_test_points_side2 = flag; break;
        case part_show_test_point_numbers: w->show_test_point_numbers = flag; break;
        case part_text_style_plain: text_style_switch = 0; break;
        case part_text_style_second: text_style_switch = 1; break;
        default: break;
    }
}
BOARDCORE_CHECK_ROW(_setDrawPart);

// The document argument is ignored: colour and size are shared settings that stay until the next
// call.
DOVA_EXPORT void _setSpiSZColor(void*, int32_t colour, double size) noexcept {
    marker_colour = static_cast<uint32_t>(colour);
    marker_text_size = size;
}
BOARDCORE_CHECK_ROW(_setSpiSZColor);

DOVA_EXPORT void _dra_whiteline_lp(void* work, double x1, double y1, double x2, double y2, int32_t colour) noexcept {
    const pcb_work* w = work_of(work);
    if (w && w->draw_obj) guarded([&] { draw_hairline(w->draw_obj, {x1, y1}, {x2, y2}, static_cast<uint32_t>(colour)); });
}
BOARDCORE_CHECK_ROW(_dra_whiteline_lp);

// Pairs (part index, colour) while the colour's position is below count.
DOVA_EXPORT void _draw_parts_color(void* work, const int32_t* pairs, int32_t count) noexcept {
    pcb_work* w = work_of(work);
    if (!w || !pairs || count <= 0) return;
    // The count is of int32 entries, not of pairs: three pairs need 6, and with 5 the last part
    // index has no colour and is left out.
    guarded([&] { w->draw_parts_of_shown_sides({pairs, static_cast<size_t>(count)}); });
}
BOARDCORE_CHECK_ROW(_draw_parts_color);

DOVA_EXPORT void _draw_objs(void* work, const draw_obj_record* records, int32_t count) noexcept {
    const pcb_work* w = work_of(work);
    // A negative count has to stop here, since the cast to size_t below would turn it into an
    // enormous span length.
    if (!w || !w->draw_obj || !records || count <= 0) return;
    guarded([&] { draw_host_shapes(w->draw_obj, {records, static_cast<size_t>(count)}); });
}
BOARDCORE_CHECK_ROW(_draw_objs);

DOVA_EXPORT raster_canvas* _drawDCodeSingle(void* work, int32_t, int32_t aperture, uint8_t* buffer, void* passed_on,
                                            int32_t step, int32_t stride, int32_t width, int32_t height,
                                            double* out_width, double* out_height, int32_t layer) noexcept {
    const pcb_work* w = work_of(work);
    if (!w) return nullptr;
    // The return type is spelled out because the lambda returns both nullptr and a canvas pointer,
    // which would not deduce to one type.
    return guarded<raster_canvas*>(nullptr, [&]() -> raster_canvas* {
        view_canvas& view = aperture_view();
        const auto o = view.prepare(width, height);
        if (!o) return nullptr;
        double aw = 0.0, ah = 0.0;
        // When no aperture is drawn, the caller's width and height keep their old values, yet the
        // prepared canvas is still copied out and returned.
        if (draw_aperture(o, *w, layer, aperture, aw, ah)) {
            put(out_width, aw);
            put(out_height, ah);
        }
        view.copy_to(buffer, passed(passed_on), step, stride, width, height);
        return boardpaint_entries().getWinBmp(o);
    });
}
BOARDCORE_CHECK_ROW(_drawDCodeSingle);

// The result is 0 in every case, so it tells the host nothing about success. If the canvas cannot
// be prepared, the buffer and both sizes stay as the caller set them.
DOVA_EXPORT int32_t _spi_select_dodraw(void* work, int32_t, uint8_t* buffer, void* passed_on, int32_t step,
                                       int32_t stride, int32_t width, int32_t height, double* out_width,
                                       double* out_height, int32_t type, int32_t value, int32_t x, int32_t y) noexcept {
    pcb_work* w = work_of(work);
    if (!w) return 0;
    guarded([&] {
        view_canvas& view = selection_view();
        const auto o = view.prepare(width, height);
        if (!o) return;
        double sw = 0.0, sh = 0.0;
        // The sizes start at 0 and are written out whatever this step does, unlike in
        // _drawDCodeSingle, where they depend on the aperture being drawn.
        step_selection_view(o, *w, type, value, x, y, sw, sh);
        put(out_width, sw);
        put(out_height, sh);
        view.copy_to(buffer, passed(passed_on), step, stride, width, height);
    });
    return 0;
}
BOARDCORE_CHECK_ROW(_spi_select_dodraw);

DOVA_EXPORT void _markorg_mod(void* work, int32_t list, int32_t action, int32_t index, const char* name, double x,
                              double y, int32_t value1, int32_t value2, double size) noexcept {
    pcb_work* w = work_of(work);
    if (!w) return;
    guarded([&] { modify_marks(w->mark_list, w->origin_list, list, action, index, name, x, y, value1, value2, size); });
}
BOARDCORE_CHECK_ROW(_markorg_mod);

// The result points at the list's exchange records (marks 40 bytes, origins
// 28); the row's type only names the pointer.
DOVA_EXPORT const ::mark_record* _markorg_get(void* work, int32_t list, int32_t* count) noexcept {
    // Cleared before any other check, so a missing document or an unknown list number reads as an
    // empty list and not as a stale count.
    if (count) *count = 0;
    const pcb_work* w = work_of(work);
    if (!w || !count) return nullptr;
    return guarded<const ::mark_record*>(nullptr, [&]() -> const ::mark_record* {
        if (list == markorg_list_marks)
            return reinterpret_cast<const ::mark_record*>(exchange_marks(w->mark_list, *count));
        // The caller must step through this list by the origin size, not by sizeof mark_record:
        // the origin at index 2 starts at byte 56, where a mark would start at byte 80.
        if (list == markorg_list_origins)
            return reinterpret_cast<const ::mark_record*>(exchange_origins(w->origin_list, *count));
        return nullptr;
    });
}
BOARDCORE_CHECK_ROW(_markorg_get);
