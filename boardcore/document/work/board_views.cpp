// boardcore's two small views (one aperture; the first layer's selection)
// and the figures the host draws into the board view.
#include "document/work/board_views.h"
#include "document/work/board_grid.h"

#include <string>

#include "document/bindings/boardpaint_binding.h"
#include "document/work/settings.h"
#include "geometry/shape.h"

namespace dova::boardcore {

namespace {

constexpr uint32_t view_ink = 255;  // the views' drawing colour
constexpr uint32_t number_colour = 0xFFFFFFFF;  // boardpaint reads -1 as its highlight colour
constexpr double hairline_width = 0.00001;  // [in]
// The views' margin on each side, as a share of the box.
constexpr double view_margin = 0.25;

// The selection view's types.
constexpr int32_t view_fit = 0;
constexpr int32_t view_zoom_out = -1;
constexpr int32_t view_zoom_in = 1;
constexpr int32_t view_pan = 4;
constexpr int32_t view_order_first = 101;
constexpr int32_t view_order_last = 199;
// Reciprocal to zoom_in_factor, so one step in and one step out about the same point cancel: 1.5 *
// 2/3 = 1.
constexpr double zoom_out_factor = 2.0 / 3.0;
constexpr double zoom_in_factor = 1.5;

// The rectangle goes over as a corner and a size, not as two corners. A box from (0, 0) to (4, 2)
// gives the corner (-1, -0.5) and the size 6 x 3.
void fit_with_margin(boardpaint_api::draw_handle view, const geo_rect& box) {
    const double w = box.x2 - box.x1, h = box.y2 - box.y1;
    boardpaint_entries().setLogicRec(view, box.x1 - view_margin * w, box.y1 - view_margin * h,
                                     (1 + 2 * view_margin) * w, (1 + 2 * view_margin) * h);
}

}  // namespace

// Both tests are needed: a canvas that was never prepared has no object, and the table may lack
// the entry.
view_canvas::~view_canvas() {
    if (object_ && boardpaint_entries().DestroyDrawObj) boardpaint_entries().DestroyDrawObj(object_);
}

// Only getDrawObj is tested; its presence is taken to mean that the other entries used here are
// bound too.
boardpaint_api::draw_handle view_canvas::prepare(int32_t width, int32_t height) {
    const boardpaint_table& t = boardpaint_entries();
    if (width < 1 || height < 1 || !t.getDrawObj) return nullptr;
    if (object_ && (t.getimgwidth(object_) != width || t.getimgheight(object_) != height)) {
        t.DestroyDrawObj(object_);
        // Cleared before the new object is requested, so that a failed request leaves null and not
        // a destroyed handle that the destructor would hand back again.
        object_ = nullptr;
    }
    if (!object_) object_ = t.getDrawObj(width, height);
    if (!object_) return nullptr;
    t.clearImage(object_);
    t.setC(object_, view_ink);
    t.setDrawMode(object_, DRAW_FILLED);
    return object_;
}

void view_canvas::copy_to(uint8_t* buffer, int32_t passed_on, int32_t step, int32_t stride, int32_t width,
                          int32_t height) const {
    const boardpaint_table& t = boardpaint_entries();
    if (!object_ || !buffer) return;
    if (t.getimgwidth(object_) != width || t.getimgheight(object_) != height) return;
    t.wdisplayImage2(object_, buffer, passed_on, step, stride);
}

// Made at the first call and then shared by every caller without a lock, so one drawing and its
// copy must finish before the next prepare.
view_canvas& aperture_view() {
    static view_canvas view;
    return view;
}

view_canvas& selection_view() {
    static view_canvas view;
    return view;
}

// Width and height are written only on success, so the caller must set them beforehand or test the
// result. An aperture of 2 x 1 is shown in a view of 3 x 1.5, but 2 and 1 go out.
bool draw_aperture(boardpaint_api::draw_handle view, const pcb_work& work, int32_t layer_index,
                   int32_t aperture_index, double& width, double& height) {
    const gbr_layer* layer = work.layer(layer_index);
    if (!layer || !layer->dcode_table) return false;
    const gbr_dcode* aperture = layer->dcode_table->apertures().at(aperture_index);
    if (!aperture) return false;
    const geo_rect box = aperture->get_bounds();
    fit_with_margin(view, box);
    aperture->draw_at(view, {0.0, 0.0});
    width = box.x2 - box.x1;
    height = box.y2 - box.y1;
    return true;
}

void step_selection_view(boardpaint_api::draw_handle view, pcb_work& work, int32_t type, int32_t value,
                         int32_t px, int32_t py, double& width, double& height) {
    const boardpaint_table& t = boardpaint_entries();
    gbr_layer* first = work.layer(0);
    geo_rect box{0.0, 0.0, 0.0, 0.0};
    // Nothing selected counts as no box, not as the empty box's huge
    // negative size, which would reach the host as the view's size.
    if (first) {
        const geo_rect selected = first->get_selection_bounds();
        // Equal edges pass, so a selection without width or height still counts as a box.
        if (selected.x1 <= selected.x2 && selected.y1 <= selected.y2) box = selected;
    }
    width = box.x2 - box.x1;
    height = box.y2 - box.y1;
    if (type == view_fit) {
        fit_with_margin(view, box);
    } else if (type == view_zoom_out || type == view_zoom_in) {
        t.zoom(view, type == view_zoom_in ? zoom_in_factor : zoom_out_factor, px, py);
    } else if (type == view_pan) {
        t.moveOffsetDP(view, 1, px);
        t.moveOffsetDP(view, 2, py);
    } else if (type >= view_order_first && type <= view_order_last) {
        // The point arrives in pixels and is converted in place to the view's coordinates before
        // the selection is sorted about it.
        geo_point p{static_cast<double>(px), static_cast<double>(py)};
        t.DPtoLPx(view, &p.x, 1);
        if (first && !first->sublayers.empty()) first->sublayers.front()->sort_selected(type, value, p, 0);
    }
    // Runs after every type, unknown ones included, and after any sorting, so the numbers follow
    // the new order.
    if (first) first->draw_selection_numbers(view);
}

// Each record sets its own mode and colour before drawing. Only the mode is put back at the end;
// the colour stays as the last record left it.
void draw_host_shapes(boardpaint_api::draw_handle o, std::span<const draw_obj_record> records) {
    const boardpaint_table& t = boardpaint_entries();
    if (!t.getDrawMode || !t.setDrawMode || !t.setC || !t.drawObjLine || !t.drawObjText) return;
    const int32_t remembered = t.getDrawMode(o);
    int32_t circles = 0;
    for (const draw_obj_record& r : records) {
        t.setDrawMode(o, r.draw_mode);
        t.setC(o, r.colour);
        shape_value shape;
        if (r.kind == draw_obj_line)
            shape.set_track(r.size, r.size, {r.x1, r.y1}, {r.x2, r.y2}, 0);
        else if (r.kind == draw_obj_square)
            shape.set_center_rect({r.x1, r.y1}, r.size, r.size);
        else if (r.kind == draw_obj_numbered_circle)
            shape.set_circle({r.x1, r.y1}, r.size);
        else
            continue;
        t.drawObjLine(o, &shape.entry());
        if (r.kind != draw_obj_numbered_circle) continue;
        // Only numbered circles advance the count, so lines and squares between them leave no gap
        // in the numbering.
        const std::string number = std::to_string(++circles);
        // More digits make smaller text: in a circle of size 0.6, "7" gets 0.3 and "12" gets 0.2.
        const double size = r.size / static_cast<double>(number.size() + 1);
        text_record text;
        text.height = text.char_width = text.gap = text.size4 = size;
        text.x = r.x1;
        text.y = r.y1;
        // The record only points at the string's characters, so number must outlive the
        // drawObjText call.
        text.text = number.c_str();
        text.style = 1;  // centred on the circle
        t.setC(o, number_colour);
        t.drawObjText(o, &text);
    }
    t.setDrawMode(o, remembered);
}

void draw_hairline(boardpaint_api::draw_handle o, geo_point a, geo_point b, uint32_t colour) {
    const boardpaint_table& t = boardpaint_entries();
    if (!t.getDrawMode || !t.getC || !t.setDrawMode || !t.setC || !t.drawObjLine) return;
    // Mode and colour are both read before either is changed, so the caller's values can be put
    // back after the line.
    const int32_t mode = t.getDrawMode(o);
    const uint32_t kept = t.getC(o);
    t.setDrawMode(o, DRAW_CENTRELINE);
    t.setC(o, colour);
    shape_value line;
    line.set_track(hairline_width, hairline_width, a, b, 0);
    t.drawObjLine(o, &line.entry());
    t.setDrawMode(o, mode);
    t.setC(o, kept);
}

}  // namespace dova::boardcore

namespace dova::boardcore {

void draw_view_grid(void* work, double sx, double sy) noexcept {
    const pcb_work* w = static_cast<const pcb_work*>(work);
    const boardpaint_table& t = boardpaint_entries();
    if (!w || !w->draw_obj || !t.setC || !t.grid_xydis) return;
    // The colour is not put back, so whatever draws next on this object has to set its own.
    t.setC(w->draw_obj, number_colour);
    t.grid_xydis(w->draw_obj, sx, sy);
}

}  // namespace dova::boardcore
