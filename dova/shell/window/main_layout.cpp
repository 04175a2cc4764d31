/*
 * Turns the client rectangle, the layer count and the toolbar flags into pixel rectangles by
 * arithmetic alone, with no widget and no stored state. LayoutAll starts from LayoutPanels, then
 * replaces its view size with one 20 pixels smaller each way and places the status row again,
 * since the right status text takes its width from that size.
 */
#include "shell/window/main_layout.h"

#include <algorithm>
#include <cmath>

namespace {

int32_t right(const pixel_rect& r) { return r.x + r.width; }
int32_t bottom(const pixel_rect& r) { return r.y + r.height; }

// Boardcore draws in rows of whole 4-pixel groups.
int32_t down_to_four(int32_t v) { return v >= 0 ? v - v % 4 : -((-v + 3) / 4 * 4); }

// Reads p.view_size, so that must be set first.
void place_status_row(const layout_input& in, panel_layout& p) {
    const int32_t ys = bottom(in.client) - 28;
    p.status_top = ys;
    p.unit_button = {236, ys, 48, 28};
    p.status_text_left = {5, ys, 230, 28};
    p.status_text_right = {291, ys, p.view_size.width, 28};
}

}  // namespace

panel_layout LayoutPanels(const layout_input& in) {
    const int32_t L = in.client.x, T = in.client.y, R = right(in.client), B = bottom(in.client);
    const int32_t P = in.panel_width;
    panel_layout p;

    const int32_t rows = std::max(in.layer_count, 5);
    // The rows decide h until it would pass the client height less 82. With T = 0 and three
    // layers, five rows count: 5 * 28 + 58 = 198, which leaves the list window 168.
    const int32_t h = std::min(rows * 28 + T + 58, B - T - 82);
    p.list_area = {R - P, T + 58, P, h};
    p.list_window = {R - P, T + 58, P, h - 30};

    // These stand in the 30 pixels that list_window leaves free at the foot of list_area.
    for (size_t k = 0; k < p.below.size(); ++k)
        p.below[k] = {R - P + 2 + 42 * static_cast<int32_t>(k), T + 58 + h - 28, 30, 26};
    p.above = {pixel_rect{R - P, T + 32, 46, 26}, pixel_rect{R - P + 49, T + 32, 46, 26},
               pixel_rect{R - P + 98, T + 32, 46, 26}, pixel_rect{R - P + 147, T + 32, 62, 26}};

    const int32_t x0 = L + (in.left_buttons ? 31 : 0);
    const int32_t x1 = R - P;
    const int32_t y0 = T + 18 + (in.top_buttons ? 12 : 0);
    const int32_t y1 = B + 7;
    p.view_size = {down_to_four(x1 - x0 - 6), y1 - y0 - 48};

    place_status_row(in, p);
    return p;
}

full_layout LayoutAll(const layout_input& in) {
    const int32_t L = in.client.x, T = in.client.y, R = right(in.client), B = bottom(in.client);
    const int32_t t = in.top_buttons ? 12 : 0;
    full_layout f;

    const int32_t x0 = L + (in.left_buttons ? 31 : 0);
    const int32_t x1 = R - in.panel_width - 20;
    const int32_t y0 = T + 18;
    const int32_t y1 = B - 13;

    f.vertical_scroll = {x1, T + 31, 20, B - T - 74};
    f.horizontal_scroll = {x0, y1 - 32, x1 - x0, 20};
    f.view = {x0, y0 + t, x1 - x0, y1 - (y0 + t) - 42};

    f.panels = LayoutPanels(in);
    // For a client 1000 wide, P = 230 and left buttons this is 750 - 31 - 6 = 713, rounded down to
    // 712.
    f.panels.view_size = {down_to_four(x1 - x0 - 6), y1 - (y0 + t) - 48};
    place_status_row(in, f.panels);
    return f;
}

pixel_rect FirstWindowGeometry(pixel_size screen) {
    if (screen.width < 900 || screen.height < 600) return {0, 0, screen.width, screen.height};
    // Multiplying first loses less to integer division: 1920 × 1080 gives 1280 × 720 at (320,
    // 180).
    const int32_t w = screen.width * 2 / 3;
    const int32_t h = screen.height * 2 / 3;
    return {(screen.width - w) / 2, (screen.height - h) / 2, w, h};
}

const char* UnitButtonText(double unit_factor) {
    if (std::fabs(unit_factor - 1.0) <= 0.1) return "Inch";
    if (std::fabs(unit_factor - 1000.0) <= 0.1) return "mil";
    if (std::fabs(unit_factor - 25.4) <= 0.1) return "mm";
    return "";
}
