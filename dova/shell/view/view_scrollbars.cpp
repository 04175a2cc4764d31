/*
 * Works out the scroll bars from the board's extents and the view's board corners, and a bar's new
 * position from a scroll action. ScrollBarsFor turns the inches on each side of the view centre
 * into pixels, which ScrollBarFromExtents divides into scroll steps. No state is kept between
 * calls.
 */
#include "shell/view/view_scrollbars.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double empty_board_in = 1e-4;
constexpr int32_t start_position = 1;
constexpr int32_t end_position = 100;

}  // namespace

scroll_bar_state ScrollBarFromExtents(int32_t before, int32_t after) {
    if (before <= 0) return {after / scroll_step_px, 0};
    const int32_t position = before / scroll_step_px;
    // The centre is past the board's far edge, so the thumb sits at the end of the range.
    if (after <= 0) return {position, position};
    // In 64 bits: two extents of a huge zoom may pass the int range together.
    const auto sum = static_cast<int64_t>(before) + after;
    // With 600 pixels before and 900 after, the position is 20 and the maximum 50.
    return {static_cast<int32_t>(std::min<int64_t>(sum / scroll_step_px, INT32_MAX)), position};
}

namespace {

// Truncated toward zero and kept in the int range.
int32_t pixels(double v) {
    // The negated test also catches NaN, which gives 0.
    if (!(std::abs(v) < 2e9)) return v > 0 ? INT32_MAX : (v < 0 ? INT32_MIN : 0);
    return static_cast<int32_t>(v);
}

}  // namespace

std::optional<scroll_bars_state> ScrollBarsFor(const double* extents, geo_point view_first, geo_point view_second,
                                               int32_t view_width) {
    const double x1 = extents[0], y1 = extents[1], x2 = extents[2], y2 = extents[3];
    if (x2 - x1 < empty_board_in && y2 - y1 < empty_board_in) return std::nullopt;
    const double board_width = std::abs(view_second.x - view_first.x);
    if (!(board_width > 0.0) || view_width <= 0) return std::nullopt;
    const double s = view_width / board_width;  // [pixels per inch]
    const geo_point c{(view_first.x + view_second.x) / 2, (view_first.y + view_second.y) / 2};
    scroll_bars_state out;
    out.horizontal = ScrollBarFromExtents(pixels((c.x - x1) * s), pixels((x2 - c.x) * s));
    // Board y grows upwards, so the part above the centre, up to y2, counts as before.
    out.vertical = ScrollBarFromExtents(pixels((y2 - c.y) * s), pixels((c.y - y1) * s));
    return out;
}

std::optional<int32_t> ScrollTarget(scroll_action action, int32_t position, int32_t thumb, int32_t maximum) {
    int32_t n = position;
    switch (action) {
    case scroll_action::line_back: n = position - 1; break;
    case scroll_action::line_forward: n = position + 1; break;
    case scroll_action::thumb_released: n = thumb; break;
    case scroll_action::to_start: n = start_position; break;
    case scroll_action::to_end: n = end_position; break;
    case scroll_action::other: return std::nullopt;
    }
    // The inner max keeps the clamp's bounds in order. to_end gives 40 for a maximum of 40, but
    // 100 for 250.
    return std::clamp(n, 0, std::max(maximum, 0));
}
