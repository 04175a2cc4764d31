// Pictures of the board: the whole view as the screen shows it, or the
// layers with chosen parts in chosen colours, drawn into a draw object of
// the picture's size in place of the screen's and saved as an 8-bit BMP.
#include "output/writers/bitmap_writer.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "document/bindings/boardpaint_binding.h"
#include "document/work/pcb_work.h"
#include "document/work/settings.h"
#include "model/gbr_sublayer.h"

namespace dova::boardcore {

namespace {

// boardpaint's raster library for export images, and its normal one.
constexpr int32_t raster_for_export = -1024;
constexpr int32_t raster_normal = -8;
constexpr uint32_t background_black = 0;
// The margin is at most this share of the box's smaller side.
constexpr double max_margin_share = 0.25;
// Above any canvas limit, and far inside int64 and double's exact integers.
constexpr double size_ceiling = 1e15;

int64_t pixels(double side, double resolution) {
    const double v = side * resolution + 0.5;
    return v >= size_ceiling ? static_cast<int64_t>(size_ceiling) : static_cast<int64_t>(v);
}

int32_t to_int32(int64_t v) { return static_cast<int32_t>(std::min<int64_t>(v, INT32_MAX)); }

bool usable_resolution(double r) { return std::isfinite(r) && r > 0; }

// The work object's drawing state while a picture borrows it: the screen's
// draw object, boardpaint's raster library, batched drawing and the draw
// mode all come back on every way out, an exception included.
class picture_canvas {
public:
    picture_canvas(pcb_work& work, const boardpaint_table& t)
        : work_(work), t_(t), screen_(work.draw_obj), mode_(current_draw_mode.load()),
          batched_(batched_draw_enabled.load()) {
        t_.getDrawObj(raster_for_export, raster_for_export);
    }
    ~picture_canvas() {
        if (own_) t_.DestroyDrawObj(own_);
        t_.getDrawObj(raster_normal, raster_normal);
        work_.draw_obj = screen_;
        current_draw_mode = mode_;
        batched_draw_enabled = batched_;
    }
    picture_canvas(const picture_canvas&) = delete;
    picture_canvas& operator=(const picture_canvas&) = delete;

    // The picture's draw object, made the work object's; false when
    // boardpaint could not make it.
    bool make(const bitmap_frame& f) {
        own_ = t_.getDrawObj(static_cast<int32_t>(f.width), static_cast<int32_t>(f.height));
        if (!own_) return false;
        work_.draw_obj = own_;
        t_.setBkColor(own_, background_black);
        t_.clearImage(own_);
        t_.setLogicRecReal(own_, f.box.x1, f.box.y1, f.box.x2 - f.box.x1, f.box.y2 - f.box.y1);
        // Drawn in the mode the view was last drawn in, as the screen shows it.
        if (t_.setDrawMode) t_.setDrawMode(own_, mode_);
        return true;
    }
    boardpaint_api::draw_handle handle() const { return own_; }

private:
    pcb_work& work_;
    const boardpaint_table& t_;
    boardpaint_api::draw_handle screen_;
    boardpaint_api::draw_handle own_ = nullptr;
    int32_t mode_;
    bool batched_;
};

bool can_make_pictures(const boardpaint_table& t) {
    return t.getDrawObj && t.DestroyDrawObj && t.setBkColor && t.clearImage && t.setLogicRecReal &&
           t.saveToBmpFile;
}

// Draws into a picture of the frame and saves it: 1 when the file was
// written. Batched drawing is off while draw runs, so that sub-layers
// paint item by item on this thread. An exception while drawing gives 0;
// the canvas guard has put everything back by then.
template <class Draw>
int32_t save_picture(pcb_work& work, const bitmap_frame& f, const char* path, Draw draw) {
    bind_boardpaint();
    const boardpaint_table& t = boardpaint_entries();
    if (!can_make_pictures(t)) return 0;
    try {
        picture_canvas canvas(work, t);
        if (!canvas.make(f)) return 0;
        batched_draw_enabled = false;
        draw();
        batched_draw_enabled = true;
        return t.saveToBmpFile(canvas.handle(), path) == 1 ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

// The frame written back to the caller; whether a picture can be drawn.
bool report(const bitmap_frame& f, double& margin, int32_t& width, int32_t& height) {
    margin = f.margin;
    width = to_int32(f.width);
    height = to_int32(f.height);
    return f.drawable();
}

}  // namespace

std::optional<bitmap_frame> frame_bitmap(const geo_rect& board, double margin, double x_res, double y_res) {
    if (!usable_resolution(x_res) || !usable_resolution(y_res)) return std::nullopt;
    const double w = board.x2 - board.x1, h = board.y2 - board.y1;
    if (!(w >= bitmap_min_box_side && h >= bitmap_min_box_side) || !std::isfinite(w) || !std::isfinite(h))
        return std::nullopt;
    bitmap_frame f;
    const double limit = std::min(w, h) * max_margin_share;
    f.margin = margin > limit ? limit : (margin > 0 ? margin : 0.0);  // NaN becomes 0
    f.box = {board.x1 - f.margin, board.y1 - f.margin, board.x2 + f.margin, board.y2 + f.margin};
    f.width = pixels(f.box.x2 - f.box.x1, x_res);
    f.height = pixels(f.box.y2 - f.box.y1, y_res);
    return f;
}

int32_t pcb_work::write_bitmap(const char* path, double x_res, double y_res, double& margin, int32_t& width,
                               int32_t& height) {
    const std::optional<bitmap_frame> f = frame_bitmap(get_visible_extents(), margin, x_res, y_res);
    if (!f || !report(*f, margin, width, height) || !path) return 0;
    return save_picture(*this, *f, path, [this] { redraw_all(); });
}

int32_t pcb_work::write_parts_bitmap(std::span<const int32_t> pairs, const char* path, double x_res, double y_res,
                                     double& margin, int32_t& width, int32_t& height) {
    geo_rect box = get_visible_extents();
    for (const pcb_part& p : parts) {
        if (!p.package) {
            // Without a package the part's own position stands for it.
            unite_box(box, {p.x, p.y, p.x, p.y});
            continue;
        }
        int32_t pins = 0;
        const geo_rect b = p.package->get_bounds(pins);
        if (b.x1 <= b.x2) unite_box(box, {b.x1 + p.x, b.y1 + p.y, b.x2 + p.x, b.y2 + p.y});
    }
    const std::optional<bitmap_frame> f = frame_bitmap(box, margin, x_res, y_res);
    if (!f || !report(*f, margin, width, height) || !path) return 0;
    return save_picture(*this, *f, path, [this, pairs] {
        draw_layers_for_bitmap();
        draw_parts_in_colours(pairs);
    });
}

void pcb_work::draw_layers_for_bitmap() {
    if (!draw_obj) return;
    std::vector<gbr_layer*> list;
    list_layers_by_kind(list);
    draw_listed(list, nullptr);
}

}  // namespace dova::boardcore
