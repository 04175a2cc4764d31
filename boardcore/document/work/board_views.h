#pragma once

#include <cstdint>
#include <span>

#include "common/boardpaint_api.h"
#include "common/draw_obj_record.h"
#include "document/work/pcb_work.h"

namespace dova::boardcore {

// A small draw object of boardcore's own beside the board view: made at
// the first use, re-made only when another canvas size is asked for, and
// handed back to boardpaint when the library goes.
class view_canvas {
public:
    view_canvas() = default;
    ~view_canvas();
    view_canvas(const view_canvas&) = delete;
    view_canvas& operator=(const view_canvas&) = delete;

    // The object at width x height pixels, cleared, with colour 255 and the
    // filled mode set; null without boardpaint or for a size below one
    // pixel (boardpaint reads some negative widths as other requests).
    boardpaint_api::draw_handle prepare(int32_t width, int32_t height);
    // Copies the canvas into a host buffer of width x height pixels, and
    // only when the canvas has exactly that size (boardpaint makes none
    // smaller than a few pixels), so the copy stays inside the buffer.
    void copy_to(uint8_t* buffer, int32_t passed_on, int32_t step, int32_t stride, int32_t width,
                 int32_t height) const;

private:
    boardpaint_api::draw_handle object_ = nullptr;
};

// The two views of the process: one aperture, and the first layer's selection.
view_canvas& aperture_view();
view_canvas& selection_view();

// The aperture at index in the layer's table, fitted with a quarter of its
// size as margin and drawn at the origin; its width and height, or false
// (nothing drawn) when there is no such layer or aperture.
bool draw_aperture(boardpaint_api::draw_handle view, const pcb_work& work, int32_t layer_index,
                   int32_t aperture_index, double& width, double& height);

// The selection view's step: type 0 fits the first layer's selection box,
// -1 and 1 zoom by 2/3 and 1.5 about the point, 4 pans by its x and y
// pixels, 101 to 199 reorder the first sub-layer's selection about the
// point; then the selection is drawn with running numbers. The box's width
// and height go out (0 without layers or selection).
void step_selection_view(boardpaint_api::draw_handle view, pcb_work& work, int32_t type, int32_t value,
                         int32_t px, int32_t py, double& width, double& height);

// The host's figures: lines, squares, and circles numbered 1, 2, ... in
// their order; the draw mode comes back as it was.
void draw_host_shapes(boardpaint_api::draw_handle o, std::span<const draw_obj_record> records);

// A line of the finest width in centre-line mode; mode and colour come back.
void draw_hairline(boardpaint_api::draw_handle o, geo_point a, geo_point b, uint32_t colour);

}  // namespace dova::boardcore
