/*
 * Paints an outline into a raster and hands that canvas, with the same shapes in a polycalc list,
 * to the centre-line cutter. The canvas is sized from the outline's bounds, and colours, mode and
 * logical rectangle are set before draw_into_raster paints. Pieces are read back only after the
 * cutter returns 1, so every earlier exit leaves the caller's pieces alone.
 */
#include "output/centre_line_cuts.h"

#include <cmath>
#include <limits>

#include "document/bindings/boardpaint_binding.h"
#include "document/reading/host_progress.h"
#include "document/bindings/polycalc_binding.h"
#include "output/calc_list_handle.h"
#include "output/calc_outline.h"

namespace dova::boardcore {

namespace {

constexpr uint32_t all_bits_colour = 0xFFFFFFFF;
constexpr int32_t filled_mode = 0;

// The tag list may be shorter than the shape list; a shape past its end gets 1 and so paints as
// inside.
int32_t tag_at(const Tbase_shapeEx& list, int32_t i) {
    const std::vector<int32_t>& tags = list.tags();
    return static_cast<size_t>(i) < tags.size() ? tags[static_cast<size_t>(i)] : 1;
}

// One entry stands for the whole table here, so callers still test each entry they use.
const boardpaint_table& bound_boardpaint() {
    if (!boardpaint_entries().getDrawObj) bind_boardpaint();
    return boardpaint_entries();
}

// A draw object, destroyed with its owner.
class draw_object_handle {
public:
    draw_object_handle(const boardpaint_table& bp, int32_t width, int32_t height)
        : bp_(bp), o_(bp.getDrawObj(width, height)) {}
    ~draw_object_handle() {
        if (o_) bp_.DestroyDrawObj(o_);
    }
    draw_object_handle(const draw_object_handle&) = delete;
    draw_object_handle& operator=(const draw_object_handle&) = delete;
    boardpaint_api::draw_handle get() const { return o_; }

private:
    const boardpaint_table& bp_;
    boardpaint_api::draw_handle o_;
};

// Canvas side [pixels] for a box side of length [in] at the cell size;
// 0 when it does not fit an int.
int32_t canvas_side(double length, double cell) {
    const double side = length / cell + raster_extra_pixels;
    // Written negated so that NaN fails too, and placed before the cast, which is undefined for a
    // double out of int range.
    if (!(side < static_cast<double>(std::numeric_limits<int32_t>::max()))) return 0;
    return static_cast<int32_t>(side);
}

}  // namespace

void draw_into_raster(const Tbase_shapeEx& outline, boardpaint_api::draw_handle o) {
    const boardpaint_table& bp = boardpaint_entries();
    if (!o || !bp.setC || !bp.drawObjLine) return;
    for (int32_t i = 0; i < outline.size(); ++i) {
        bp.setC(o, tag_at(outline, i) > 0 ? raster_inside_colour : raster_outside_colour);
        bp.drawObjLine(o, &outline.entry(i));
    }
}

bool cut_along_centre_lines(Tbase_shapeEx& outline, Tbase_shapeEx& pieces, double distance, double gap) {
    geo_rect box;
    outline.get_bounds(box);
    const double w = box.x2 - box.x1;
    const double h = box.y2 - box.y1;
    // A 2 x 1 box gives a cell of about 0.003125, thus 640 x 320 cells and a canvas near 651 x
    // 331.
    const double cell = std::sqrt(w * h * raster_cell_factor);
    // A box without width or height gives cell 0 and is stopped here, before canvas_side divides
    // by it.
    if (!std::isfinite(cell) || !(cell > 0.0)) return false;
    const int32_t width = canvas_side(w, cell);
    const int32_t height = canvas_side(h, cell);
    if (width <= 0 || height <= 0) return false;

    const boardpaint_table& bp = bound_boardpaint();
    bind_polycalc();
    const polycalc_table& pc = polycalc();
    const auto cutter = reinterpret_cast<polycalc_api::centre_line_cuts_fn>(pc.centre_line_cuts);
    // draw_into_raster returns silently when its entries are missing, so without this test the
    // cutter could receive an unpainted raster.
    if (!bp.getDrawObj || !bp.DestroyDrawObj || !bp.setBkColor || !bp.clearImage || !bp.setC ||
        !bp.setDrawMode || !bp.setLogicRecReal || !bp.drawObjLine || !bp.getWinBmp || !pc.create ||
        !pc.destroy || !cutter)
        return false;

    draw_object_handle o(bp, width, height);
    if (!o.get()) return false;
    // A black background keeps clear shapes on palette index 0, and the
    // first colour drawn after the clear takes index 2, which the cutter
    // reads as inside.
    bp.setBkColor(o.get(), raster_outside_colour);
    bp.clearImage(o.get());
    bp.setC(o.get(), all_bits_colour);
    bp.setDrawMode(o.get(), filled_mode);
    // The exact form: the cutter computes with the unrounded cell size.
    const double margin = raster_margin_pixels * cell;
    bp.setLogicRecReal(o.get(), box.x1 - margin, box.y1 - margin, w + raster_extra_pixels * cell,
                       h + raster_extra_pixels * cell);
    draw_into_raster(outline, o.get());
    const raster_canvas* canvas = bp.getWinBmp(o.get());
    if (!canvas) return false;

    calc_list_handle source(pc);
    calc_list_handle result(pc);
    if (!source.get() || !result.get()) return false;
    int32_t capacity = 0;
    bool has_clear = false;
    // Normalizing can remove shapes from the outline, which is already painted by now; a cut that
    // fails afterwards does not put them back.
    calc_list_add_outline_normalized(outline, source.get(), capacity, has_clear);
    if (cutter(canvas, source.get(), result.get(), forward_progress_to_host, distance, gap) != 1) return false;
    calc_list_read_outline(result.get(), pieces);
    return true;
}

}  // namespace dova::boardcore
