#pragma once

#include <cstdint>
#include <optional>

#include "common/geo_types.h"

// The board view's scroll bars: their ranges follow how much of the board
// lies on each side of the view centre, in steps of 30 pixels; a scroll
// moves the view by whole steps.

// Device pixels the view moves per scroll unit.
inline constexpr int32_t scroll_step_px = 30;

struct scroll_bar_state {
    int32_t maximum = 0;  // the range is 0 to maximum
    int32_t position = 0;
    friend bool operator==(const scroll_bar_state&, const scroll_bar_state&) = default;
};

// One bar from the board's pixels before the view centre (left or above)
// and after it (right or below).
scroll_bar_state ScrollBarFromExtents(int32_t before, int32_t after);

struct scroll_bars_state {
    scroll_bar_state horizontal;
    scroll_bar_state vertical;
};

// Both bars from the board extents (x1, y1, x2, y2 [inches]) and the board
// points of the view's corners (0, 0) and (width, height). None for an
// empty board (below 1e-4 both ways) or a view of no board width.
std::optional<scroll_bars_state> ScrollBarsFor(const double* extents, geo_point view_first, geo_point view_second,
                                               int32_t view_width);

// What a scroll action asks of a bar.
enum class scroll_action {
    line_back,     // line or page left/up
    line_forward,  // line or page right/down
    thumb_released,
    to_start,
    to_end,
    other,  // thumb tracking, end of scroll: nothing
};

// The bar's new position for an action from position p, clamped into
// 0..maximum; none for actions that leave the bar. The ends are 1 and 100,
// whatever the range.
std::optional<int32_t> ScrollTarget(scroll_action action, int32_t position, int32_t thumb, int32_t maximum);
