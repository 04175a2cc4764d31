/*
 * Repaints the view in steps: stones and grid go through the board core, the host paints the board
 * view, and marks, the current tool's overlay and image markers follow on top. Rebuilding the
 * board picture is a separate step from showing it. RedrawBoard() does both, Redraw() does the
 * second, and a zoom does the first. With the host's repainting off both steps are skipped, though
 * a zoom still changes the view.
 */
#include <charconv>

#include "common/draw_obj_record.h"
#include "services/main_settings.h"
#include "tools/tool_manager.h"

// The repaint of the view with its overlays on top, the grid and game
// backgrounds, zooming at a point and the cursor coordinates.
namespace dova::tools {

namespace {

constexpr uint32_t stone_colour = 255;  // red, 0x00BBGGRR
constexpr int32_t marker_arm_px = 18;
constexpr int32_t selected_marker_arm_px = 30;
constexpr double zoom_in_factor = 0.5;  // multiplies the board length per pixel
constexpr double zoom_out_factor = 2.0;

void draw_cross(overlay_surface& overlay, device_point p, int32_t arm) {
    overlay.DrawRubberLine({p.x - arm, p.y}, {p.x + arm, p.y});
    overlay.DrawRubberLine({p.x, p.y - arm}, {p.x, p.y + arm});
}

}  // namespace

void tool_manager::Redraw() { paint_view(true); }

void tool_manager::paint_view(bool tool_overlay) {
    if (!host_->RepaintEnabled()) return;
    DrawBackground();
    host_->PaintBoardView();
    ++screen_paints;
    host_->UpdateScrollBars();
    DrawMarks();
    if (tool_overlay) current_->DrawOverlay();
    if (host_->ImageModeShown()) draw_image_markers();
}

// Resetting the pen before the selected marker gives it the default pen as well as longer arms. A
// selected index below zero or past the last point draws no second cross.
void tool_manager::draw_image_markers() {
    const image_markers markers = host_->ImageMarkers();
    overlay_->set_pen({markers.colour, raster_mode::copy, 1});
    const std::vector<device_point> points = to_device(markers.points);
    for (device_point p : points) draw_cross(*overlay_, p, marker_arm_px);
    overlay_->set_pen({});
    if (markers.selected >= 0 && static_cast<std::size_t>(markers.selected) < points.size())
        draw_cross(*overlay_, points[static_cast<std::size_t>(markers.selected)], selected_marker_arm_px);
}

void tool_manager::rebuild_picture() {
    void* const w = work();
    boardcore_._clearImage(w);
    host_->ResetSeeThroughCounter();
    boardcore_._draw(w, draw_mode, see_through ? host_->SeeThroughCallback() : nullptr);
}

void tool_manager::RedrawBoard() {
    if (host_->RepaintEnabled()) rebuild_picture();
    Redraw();
    host_->SyncLayerList();
}

// Leaves out the current tool's overlay and the layer list update that RedrawBoard() makes.
void tool_manager::RedrawBoardUnder() {
    if (host_->RepaintEnabled()) rebuild_picture();
    paint_view(false);
}

void tool_manager::DrawBackground() {
    void* const w = work();
    if (gobang_mode) {
        std::vector<draw_obj_record> stones;
        for (const game_stone& s : host_->GobangStones()) {
            draw_obj_record r;
            r.colour = stone_colour;
            r.kind = draw_obj_square;
            r.x1 = s.column * grid_step_x;
            r.y1 = s.row * grid_step_x;
            r.size = grid_step_x;
            stones.push_back(r);
        }
        if (!stones.empty()) boardcore_._draw_objs(w, stones.data(), static_cast<int32_t>(stones.size()));
    }
    // The grid gives way to the Tetris board but not to gobang mode, where stones and grid can
    // appear together.
    if (tetris_mode) host_->DrawTetrisBoard();
    else if (grid_visible) boardcore_._draw_grid_xydis(w, grid_step_x, grid_step_y);
}

void tool_manager::zoom_at(device_point p, double factor) {
    // The bottom side is shown mirrored, so x is flipped first: in a view 800 wide, pixel 100
    // becomes 700.
    const int32_t x = host_->BottomSideView() ? host_->ViewSize().width - p.x : p.x;
    boardcore_._zoom(work(), factor, x, p.y);
    if (host_->RepaintEnabled()) rebuild_picture();
    current_->OnViewChanged();
}

void tool_manager::ZoomInAt(device_point p) { zoom_at(p, zoom_in_factor); }
void tool_manager::ZoomOutAt(device_point p) { zoom_at(p, zoom_out_factor); }

std::u16string CoordinateText(geo_point board, double unit_factor) {
    // Larger factors need fewer decimals: 1000 gives 3, 25.4 gives 4 and 1 gives 5.
    const int decimals = unit_factor > 100 ? 3 : unit_factor > 10 ? 4 : 5;
    char buf[128];
    char* const end = buf + sizeof buf;
    auto r = std::to_chars(buf, end, board.x * unit_factor, std::chars_format::fixed, decimals);
    // A full buffer would leave no room for the comma, so it yields empty text like a failed
    // conversion.
    if (r.ec != std::errc{} || r.ptr == end) return {};
    *r.ptr++ = ',';
    r = std::to_chars(r.ptr, end, board.y * unit_factor, std::chars_format::fixed, decimals);
    if (r.ec != std::errc{}) return {};
    return std::u16string(buf, r.ptr);  // ASCII only
}

}  // namespace dova::tools
