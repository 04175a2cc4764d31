/*
 * Gives the drawing tools their common steps for adding a shape, prompting and showing a
 * rubber-band figure. The figure is handled in separate draw and erase passes, and a marker
 * carries the outcome of the draw pass to the erase pass. The free functions at the end turn
 * circles, outlines and screen angles into the overlay's arc and line calls.
 */
#include "tools/drawing_tool.h"

#include <cmath>

#include "tools/tool_manager.h"

namespace dova::tools {

namespace {

// Adding to the layer with index n goes as target n + this offset.
constexpr int32_t layer_target_offset = 10;
constexpr double full_turn = 360.0;
constexpr double half_turn = 180.0;

}  // namespace

bool drawing_tool::figure_pass(bool has_figure) const {
    figure_marker& m = marker();
    const tool_manager& t = manager();
    // An erase pass ignores has_figure and leaves the marker as it was; only a draw pass writes
    // it.
    if (overlay_phase == overlay_erase) return m.drawn == 1 && m.manager == &t && m.paint == t.screen_paints;
    m = {has_figure ? 1 : 2, &t, t.screen_paints};
    return has_figure;
}

// The layers are made before SelectedLayerRow is read, so the row is looked up on a board that
// already has them.
void drawing_tool::add_shape(std::span<const geo_point> points, int32_t kind) const {
    tool_manager& t = manager();
    const BoardcoreExportTable& bc = t.boardcore();
    void* const w = t.work();
    t.MakeLayersOfEmptyBoard();
    // A positive kind: every shape is an undo step of its own.
    bc._EDIT_bmp_gbr_add(w, t.host().SelectedLayerRow() + layer_target_offset, points.data(),
                         static_cast<int32_t>(points.size()), kind, t.add_polarity ? 1 : 0);
    t.host().UpdateUndoRedoItems();
}

bool drawing_tool::prompt(std::u16string_view section, std::u16string_view key,
                          std::u16string_view default_text) const {
    if (!manager().tips_on()) return false;
    manager().host().SetInfoText(manager().Text(section, key, default_text));
    return true;
}

void drawing_tool::prompt_and_repaint(std::u16string_view section, std::u16string_view key,
                                      std::u16string_view default_text) const {
    if (prompt(section, key, default_text)) repaint();
}

void drawing_tool::repaint() const {
    manager().Redraw();
    manager().host().SyncLayerList();
}

void drawing_tool::remember_click(geo_point board) const { manager().last_snap_point = board; }

double drawing_tool::line_width() const { return manager().host().ReadToolOptionWidth(); }

int32_t drawing_tool::to_pixels(double length) const {
    return manager().boardcore()._LtoD(manager().work(), length);
}

void drawing_tool::show_width_panel() const { manager().host().ShowToolOptionPanel(true); }

bool drawing_tool::switch_45_mode(uint32_t key, int32_t& mode, device_point cursor, geo_point board) {
    if (key != vk_space) return false;
    mode = mode == 1 ? 0 : 1;
    repaint();
    OnMouseMove(cursor, board, false, false);
    return true;
}

void draw_rubber_circle(overlay_surface& overlay, device_point centre, int32_t radius) {
    overlay.DrawRubberArc(centre, radius, 0.0, half_turn);
    overlay.DrawRubberArc(centre, radius, half_turn, half_turn);
}

void draw_outline(overlay_surface& overlay, std::span<const device_point, 4> c) {
    for (std::size_t i = 0; i < 4; ++i) overlay.DrawRubberLine(c[i], c[(i + 1) % 4]);
}

void draw_screen_arc(overlay_surface& overlay, device_point centre, int32_t radius, double from, double to) {
    // From 350 to 10, to becomes 370: the arc starts at -370 and sweeps 20 degrees. Equal
    // directions give a sweep of 0, not a full circle.
    if (to < from) to += full_turn;
    // The view counts its angles with y down: the screen's from..to is -to..-from there.
    overlay.DrawRubberArc(centre, radius, -to, to - from);
}

// Device y grows downwards, so both y values are negated: (0, 0) to (0, -10), straight up on
// screen, gives 90 degrees.
double ScreenAngleDeg(device_point a, device_point b) { return LineAngleDegInt({a.x, -a.y}, {b.x, -b.y}); }

int32_t pixel_distance(device_point a, device_point b) {
    // Widening to double before subtracting avoids integer overflow. The cast drops the fraction:
    // (0, 0) to (2, 2) is 2.83 and gives 2.
    return static_cast<int32_t>(std::hypot(double(b.x) - a.x, double(b.y) - a.y));
}

}  // namespace dova::tools
