#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "list/calc_shape.h"
#include "frame/outside_libs.h"
#include "list/progress.h"

// Finding the pairs of shapes that touch or come near each other among many
// thousands, without testing every pair: shapes are drawn into gapraster's
// grid and it calls back for pairs whose footprints meet. The callbacks
// repeat the exact tests; a report alone decides nothing. Without gapraster
// the same search runs on the shapes' boxes in buckets, so callers always
// get every pair that could be in contact.
namespace polycalc {

// (context, shape already stored, shape being drawn); the result is ignored.
using contact_callback = int32_t (*)(void* context, calc_shape* stored, calc_shape* drawn);

enum grid_mode : int32_t {
    GRID_STORE_AND_REPORT = 1,
    GRID_REPORT_ONLY = 2,
    GRID_STORE_ONLY = 3,
};

// Box covering the boxes of the shapes; the empty calc_box when there are none.
calc_box shapes_bounds(std::span<calc_shape* const> shapes);

// Wrapper of one gapraster grid: the world-to-cell transform and drawing.
struct raster_grid {
    int32_t origin_x = 0;
    int32_t origin_y = 0;
    double scale = 1.0;  // world units per cell, for widths, radii and distances
    double scale_x = 1.0;
    double scale_y = 1.0;
    int32_t rows = 5;
    int32_t columns = 5;
    int32_t last_column = 4;
    gapraster_api::grid handle = nullptr;
    const gapraster_table* api = nullptr;
    // Scratch for polygon points, converted in place; grows, never shrinks.
    std::vector<geo_point> point_buffer;
    int32_t point_capacity = 0;
    std::vector<int32_t> packed;  // cell coordinates handed to gapraster
};

inline constexpr int32_t raster_grid_min_side = 5;

// False when gapraster gives no grid.
bool raster_grid_create(raster_grid& grid, const gapraster_table& api, int32_t columns, int32_t rows);
void raster_grid_release(raster_grid& grid);
void raster_grid_set_window(raster_grid& grid, double x0, double y0, double width, double height);
// World to cell coordinates in place, rounded half away from zero.
void raster_grid_to_pixels(const raster_grid& grid, std::span<geo_point> points);
// Cells for a width, radius or distance, rounded up by 1.5 cells so nothing
// draws smaller than it is.
int32_t raster_grid_size_px(const raster_grid& grid, double size);
// Makes room for n points in the point buffer.
geo_point* raster_grid_points(raster_grid& grid, size_t n);
void raster_grid_line(raster_grid& grid, uint64_t id, geo_point p1, geo_point p2, double width);
// Bands through the buffer's first n points (converted in place).
void raster_grid_polyline(raster_grid& grid, uint64_t id, size_t n, double width);
void raster_grid_round(raster_grid& grid, uint64_t id, double x, double y, double radius);
void raster_grid_rect(raster_grid& grid, uint64_t id, double x1, double y1, double x2, double y2);
// Fills the polygon of the buffer's first n points (converted in place).
void raster_grid_polygon(raster_grid& grid, uint64_t id, size_t n);
void raster_grid_set_distance(raster_grid& grid, double d);

// A grid laid over a box: square cells for about `target_cells` over the
// box, and `margin` empty cells around it.
struct grid_layout {
    double cell = 0.0;
    int32_t columns = 0;
    int32_t rows = 0;
    double x0 = 0.0, y0 = 0.0, width = 0.0, height = 0.0;
};
// Nothing for an empty or non-finite box. A box without width or height is
// widened first (to a thousandth of its other side, at least 1e-6 inch).
std::optional<grid_layout> layout_grid(calc_box box, double target_cells, int32_t margin);

// One search: shapes drawn in modes, the callback called for candidate
// pairs (stored shape first). On gapraster's grid when it is available,
// else on the shapes' boxes.
class contact_search {
public:
    contact_search(const calc_box& box, double target_cells, int32_t margin, contact_callback callback,
                   void* context, outside_binder& libraries = outside());
    ~contact_search();
    contact_search(const contact_search&) = delete;
    contact_search& operator=(const contact_search&) = delete;

    void set_mode(grid_mode mode);
    // Pairs within this distance [inch] are reported too.
    void set_distance(double d);
    void draw(calc_shape& shape);
    // Draws the shape grown outward by g [inch].
    void draw_grown(calc_shape& shape, double g);

    bool uses_raster() const { return raster_ != nullptr; }
    const std::optional<grid_layout>& layout() const { return layout_; }
    const raster_grid* grid() const { return raster_.get(); }

private:
    class box_buckets;

    static int32_t relay(void* context, uint64_t stored, uint64_t drawn);
    void draw_raster(calc_shape& shape, double grow);

    std::optional<grid_layout> layout_;
    contact_callback callback_;
    void* context_;
    outside_binder& libraries_;
    std::unique_ptr<raster_grid> raster_;
    std::unique_ptr<box_buckets> boxes_;
};

// Three shape sets paired as the gap and overlap queries need: first with
// second, first with third, third with third; never two of first or two of
// second. With a compare distance of 1e-8 or more, shapes within it are
// paired too, and a third-set shape is also offered against itself.
struct raster_search_job {
    std::span<calc_shape* const> first_set;
    std::span<calc_shape* const> second_set;
    std::span<calc_shape* const> third_set;
    void* callback_context = nullptr;
    contact_callback pair_callback = nullptr;
    double compare_distance = 0.0;
    calc_progress_callback progress_callback = nullptr;
};

// The pair search's grid: at least this many cells, and about
// pair_search_cells_per_shape per shape up to the cap. A grid of fixed size
// would grow its cells with the board, and the candidates offered per shape
// with them, so a board ten times larger took some forty times longer.
inline constexpr double pair_search_target_cells = 307200;
inline constexpr double pair_search_cells_per_shape = 32;
inline constexpr double pair_search_max_cells = 4194304;
inline constexpr int32_t pair_search_margin_cells = 8;

double pair_search_cells(size_t shapes);

// Runs the search, reporting progress over all its drawing passes through a
// progress_relay: the percentages only grow. False when the progress
// callback answered stop (the search ended there, some pairs unoffered).
bool raster_pair_search(const raster_search_job& job, outside_binder& libraries = outside());

// Draws the shapes in order, asking report(i, n) before shape i as the
// queries do: when a countdown of n / 200 shapes runs out (so once, first,
// below 200 shapes). Drawing ends, and the answer is false, as soon as
// report answers false.
template <class Report, class Draw>
bool draw_reporting(std::span<calc_shape* const> shapes, Report&& report, Draw&& draw) {
    const int64_t n = static_cast<int64_t>(shapes.size());
    const int64_t step = n / 200;
    int64_t countdown = step;
    for (int64_t i = 0; i < n; ++i) {
        if (countdown == 0) {
            if (!report(i, n)) return false;
            countdown = step;
        }
        draw(*shapes[static_cast<size_t>(i)]);
        --countdown;
    }
    return true;
}

// draw_reporting with progress called with 100 i / n; its answer is not read.
template <class Draw>
void draw_with_progress(std::span<calc_shape* const> shapes, calc_progress_callback progress, Draw&& draw) {
    draw_reporting(
        shapes,
        [progress](int64_t i, int64_t n) {
            if (progress) progress(static_cast<uint32_t>(100 * i / n), static_cast<uint32_t>(100 * i % n), 0);
            return true;
        },
        draw);
}

}  // namespace polycalc
