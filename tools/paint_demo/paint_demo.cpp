// Draws every shape type with every painter into a BMP file, one row per
// painter and draw mode, one column per shape type:
//   paint_demo out.bmp
// or a text in the stroke font with marks, an origin and the dot grid:
//   paint_demo --text "R12 C3 U7" out.bmp
// Rows from the top: line filled, line outline, line centre line, flash
// filled, flash outline, turned flash filled, turned flash outline.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "common/shape_records.h"
#include "draw_object.h"
#include "marks.h"
#include "painters.h"
#include "raster_binding.h"
#include "stroke_text.h"

using namespace dova::paint;

namespace {

// One shape of each type around (cx, cy), sized to fit a one-inch cell.
struct demo_shapes {
    geo_rect rect;
    shape_center_rect crect;
    shape_circle circle;
    shape_track track;
    shape_arc arc;
    std::vector<geo_point> line_pts, poly_pts;
    // The shapes from here on hold raw pointers into the vectors, which therefore must not grow
    // once the constructor has set them.
    shape_polyline polyline;
    shape_polygon polygon;
    std::vector<arc_vertex> path_v, apoly_v;
    shape_arc_polyline path;
    shape_arc_polygon apoly;
    // Points at the members above, so a demo_shapes has to stay where it was built: the entries of
    // a copy would still point into the source.
    std::vector<shape_entry> entries;

    demo_shapes(double cx, double cy) {
        // In the top left cell the centre is (0.5, 6.5), so this runs from (0.15, 6.25) to (0.85,
        // 6.75) and leaves a margin to the next cell.
        rect = {cx - 0.35, cy - 0.25, cx + 0.35, cy + 0.25};
        crect = {cx, cy, 0.6, 0.3};
        circle = {cx, cy, 0.6};
        track = {0.12, 0.0, cx - 0.3, cy - 0.2, cx + 0.3, cy + 0.2, 0, 0};
        arc = {0.1, cx, cy, 0.6, 20, 250};
        line_pts = {{cx - 0.35, cy - 0.3}, {cx - 0.1, cy + 0.3}, {cx + 0.1, cy - 0.3}, {cx + 0.35, cy + 0.3}};
        // The 4 is the length of line_pts; like the 5, 3 and 4 that open the shapes below, it has
        // to change with its vector.
        polyline = {0.08, 0.0, 4, 0, line_pts.data(), 0, 0};
        // The third point is pulled in towards the centre, so the outline has a notch on its right
        // side and a fill must cope with a concave shape.
        poly_pts = {{cx - 0.35, cy - 0.3}, {cx + 0.35, cy - 0.3}, {cx + 0.1, cy}, {cx + 0.35, cy + 0.3},
                    {cx - 0.35, cy + 0.3}};
        polygon = {5, 0, poly_pts.data()};
        path_v = {{0, cx - 0.35, cy - 0.3, 0, 0, 0},
                  {0, cx - 0.1, cy - 0.05, 0.3, 180, 0},
                  {0, cx + 0.35, cy + 0.3, 0, 0, 0}};
        path = {3, 0, 0.06, path_v.data()};
        // Only the third vertex has values other than zero after its position; the other three are
        // plain corners.
        apoly_v = {{0, cx - 0.35, cy - 0.3, 0, 0, 0},
                   {0, cx + 0.35, cy - 0.3, 0, 0, 0},
                   {0, cx + 0.35, cy, 0.6, -90, 90},
                   {0, cx - 0.35, cy + 0.3, 0, 0, 0}};
        apoly = {4, 0, apoly_v.data()};
        // The order here is the order of the columns: draw_shape_page uses the column number, 0 to
        // 8, as the index.
        entries = {{SHAPE_RECT, 0, &rect},         {SHAPE_CENTER_RECT, 0, &crect}, {SHAPE_CIRCLE, 0, &circle},
                   {SHAPE_TRACK, 0, &track},       {SHAPE_ARC, 0, &arc},           {SHAPE_POLYLINE, 0, &polyline},
                   {SHAPE_POLYGON, 0, &polygon},   {SHAPE_ARC_POLYLINE, 0, &path}, {SHAPE_ARC_POLYGON, 0, &apoly}};
    }
};

// One colour for each of the seven rows of draw_shape_page, indexed by row.
constexpr uint32_t row_colours[] = {0x0000ff, 0x00ff00, 0xff8000, 0x00ffff, 0xff00ff, 0x80ff80, 0x4080ff};

// The text large, turned by 30 degrees and mirrored, a mark and an origin
// with labels, the origin cross and the dot grid.
void draw_text_page(draw_object& o, const char* text) {
    const raster_entry_table& r = *o.raster;
    // The positions below are written for this area of 10 by 5, not for the 9 by 7 that main sets
    // for the shapes.
    set_logic_rect(o, 0, 0, 10, 5);
    const stroke_font& font = shared_stroke_font(nullptr);
    // The grid goes first, so that the texts are drawn over its dots.
    r._setC(o.canvas, 0x606060);
    draw_grid_dots(o, 0.5, 0.5);
    r._setC(o.canvas, 0x00ffff);
    draw_stroke_text(o, font, text, {0.5, 3.2}, 2.0, 0, 0);
    r._setC(o.canvas, 0x00ff00);
    draw_stroke_text(o, font, text, {0.5, 0.4}, 1.0, 30, 0);
    r._setC(o.canvas, 0xff8000);
    draw_stroke_text(o, font, text, {5.5, 1.4}, 0.8, 0, 1);
    // Set once for everything that follows: both alphabet lines, the mark, the origin and the
    // cross.
    r._setC(o.canvas, 0xff00ff);
    draw_stroke_text(o, font, "abcdefghijklm nopqrstuvwxyz 0123456789", {5.0, 2.2}, 0.3, 0, 0);
    draw_stroke_text(o, font, "ABCDEFGHIJKLM NOPQRSTUVWXYZ !#$%&*+-/<=>?", {5.0, 2.6}, 0.3, 0, 0);
    const markorg_item mark{"M1", 8.5, 0.8, 0, 0, 0.2};
    draw_markorg(o, font, MARK_ITEM, mark);
    const markorg_item origin{"ORG", 6.0, 0.6, 1, 0, 0};
    draw_markorg(o, font, ORIGIN_ITEM, origin);
    draw_origin_cross(o);
}

}  // namespace

static void draw_shape_page(draw_object& page);

int main(int argc, char** argv) {
    // The text form needs exactly three arguments. With "--text" and one more, argc is 3 and the
    // usage message appears.
    const bool text_page = argc == 4 && std::string(argv[1]) == "--text";
    if (argc != 2 && !text_page) {
        std::fprintf(stderr, "usage: paint_demo [--text TEXT] out.bmp\n");
        return 2;
    }
    // The output path comes last in both forms.
    const char* out_path = argv[argc - 1];
    // The library has to be loaded before the entry table is fetched and called below.
    if (load_raster_library(raster_mode_palette) != 0) {
        std::fprintf(stderr, "paint_demo: rasterpaint.so cannot be loaded from the program folder\n");
        return 1;
    }
    const raster_entry_table& r = shared_raster_table();
    // 1000 / 9 and 780 / 7 are both about 111 pixels per unit, so the one-inch cells of the shape
    // page come out nearly square.
    auto o = make_draw_object(r, 1000, 780);
    if (!o) return 1;
    set_logic_rect(*o, 0, 0, 9, 7);
    // The background colour is set before the erase, so that it is in force when the canvas is
    // cleared.
    r._setBkC(o->canvas, 0x202020);
    r._eraseAll(o->canvas);

    if (text_page) {
        draw_text_page(*o, argv[2]);
    } else {
        draw_shape_page(*o);
    }
    // The result is kept until the draw object is destroyed, so a failed save releases it too.
    const int32_t ok = r._saveBp(o->canvas, out_path);
    destroy_draw_object(std::move(o));
    if (!ok) {
        std::fprintf(stderr, "paint_demo: cannot write %s\n", out_path);
        return 1;
    }
    return 0;
}

static void draw_shape_page(draw_object& page) {
    draw_object* o = &page;
    const raster_entry_table& r = *o->raster;
    // The flash painters take a position, so one set built around (0, 0) serves all their cells.
    // The line painter takes none, so its shapes are built anew around each cell's centre.
    const demo_shapes at_origin(0, 0);
    for (int row = 0; row < 7; ++row) {
        r._setC(o->canvas, row_colours[row]);
        // Row 0 lies at y = 6.5 and row 6 at 0.5.
        const double y = 6.5 - row;
        for (int col = 0; col < 9; ++col) {
            const geo_point pos{col + 0.5, y};
            switch (row) {
            case 0:
            case 1:
            case 2: {
                demo_shapes moved(col + 0.5, y);
                // The row number is the draw mode here, 0 to 2. The flash rows subtract their
                // first row instead: rows 3 and 4 give modes 0 and 1, and so do rows 5 and 6.
                o->draw_mode = row;
                draw_line_shape(*o, moved.entries[col]);
                break;
            }
            case 3:
            case 4:
                o->draw_mode = row - 3;
                draw_flash_shape(*o, at_origin.entries[col], pos);
                break;
            default:
                o->draw_mode = row - 5;
                draw_flash_shape_rotated(*o, at_origin.entries[col], pos, 30.0);
                break;
            }
        }
    }
}
