#pragma once

#include <array>
#include <cstdint>

// Pixel rules that place the main window's areas. The window has no layout
// resource: every size change and every change of the layer list places the
// scroll bars, the board view, the layer panel and the status row again by
// these numbers, all in client pixels.
struct pixel_rect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    friend bool operator==(const pixel_rect&, const pixel_rect&) = default;
};

struct pixel_size {
    int32_t width = 0;
    int32_t height = 0;
    friend bool operator==(const pixel_size&, const pixel_size&) = default;
};

struct layout_input {
    pixel_rect client;           // L = x, T = y, R = x + width, B = y + height
    int32_t panel_width = 230;   // the layer panel width P
    bool left_buttons = false;   // the left toolbar's first record has a command
    bool top_buttons = false;    // the same test on the top toolbar
    int32_t layer_count = 0;
};

// The panel buttons by command id, in the order their rules place them.
inline constexpr std::array<int32_t, 5> buttons_below_list{60071, 60069, 60070, 60083, 60084};
inline constexpr std::array<int32_t, 4> buttons_above_list{60072, 60073, 60074, 30004};

struct panel_layout {
    pixel_rect list_area;     // the stored list rectangle, full height h
    pixel_rect list_window;   // the list control itself, 30 pixels shorter
    std::array<pixel_rect, 5> below{};
    std::array<pixel_rect, 4> above{};
    pixel_size view_size;     // what boardcore is told by the panel rules
    int32_t status_top = 0;
    pixel_rect unit_button;
    pixel_rect status_text_left;   // control 1072
    pixel_rect status_text_right;  // control 1073, as wide as the view
};

struct full_layout {
    pixel_rect vertical_scroll;
    pixel_rect horizontal_scroll;
    pixel_rect view;
    panel_layout panels;  // its view size and status row are the full layout's
};

// The layer panel, the view size and the status row only. The view size here
// does not leave out the scroll bar strips.
panel_layout LayoutPanels(const layout_input& in);

// Everything, with the view size that leaves out the scroll bars.
full_layout LayoutAll(const layout_input& in);

// The window's first normal geometry on a screen of the given size: two
// thirds each way, centred; the whole screen when it is under 900 × 600.
pixel_rect FirstWindowGeometry(pixel_size screen);

// "Inch", "mil" or "mm" for a display unit factor; empty when none is near.
const char* UnitButtonText(double unit_factor);
