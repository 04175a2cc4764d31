/*
 * Sets up a pixel-exact window on a document, draws it and turns the canvas into an ink mask. The
 * window's corner is kept on a whole pixel, so that the same window can be rendered elsewhere and
 * compared pixel by pixel.
 */
#include "built_view.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "built_boardcore.h"

namespace dova::test {

render_window window_around(const geo_rect& b, int side_px) {
    constexpr double margin_share = 0.05;
    constexpr double least_margin = 0.02;  // [in]
    // For a box of 2 by 1 in and 1200 px, the margins are 0.1 and 0.05, the longer side is 2.2 in,
    // and 545.45 is floored to 545 dpi.
    const double mx = std::max(least_margin, (b.x2 - b.x1) * margin_share);
    const double my = std::max(least_margin, (b.y2 - b.y1) * margin_share);
    render_window win;
    win.dpi = std::max(1.0, std::floor(side_px / std::max(b.x2 - b.x1 + 2 * mx, b.y2 - b.y1 + 2 * my)));
    win.origin_x = std::floor((b.x1 - mx) * win.dpi) / win.dpi;
    win.origin_y = std::floor((b.y1 - my) * win.dpi) / win.dpi;
    win.width_px = win.height_px = side_px;
    return win;
}

// At 400 dpi, k = 100 gives 100.25 / 400 = 0.250625. Scaled back and truncated it is 100 again,
// even with a small rounding error.
double corner_for(double k, double dpi) { return (k + (k > 0 ? 0.25 : -0.25)) / dpi; }

QImage displayed(void* work, int width_px, int height_px) {
    QImage image(width_px, height_px, QImage::Format_RGB888);
    const std::size_t row_bytes = static_cast<std::size_t>(width_px) * 3;
    std::vector<uint8_t> buffer(row_bytes * static_cast<std::size_t>(height_px));
    built_library().entry<boardcore_export::_display>()(work, buffer.data(), nullptr, 3,
                                                         static_cast<int32_t>(row_bytes));
    for (int y = 0; y < height_px; ++y)
        for (int x = 0; x < width_px; ++x) {
            // Copied by pixel because QImage pads its rows to four bytes, while the buffer's rows
            // are packed.
            const uint8_t* p = &buffer[static_cast<std::size_t>(y) * row_bytes + static_cast<std::size_t>(x) * 3];
            image.setPixel(x, y, qRgb(p[2], p[1], p[0]));  // blue, green, red in the buffer
        }
    return image;
}

ink_mask draw_view(void* work, const render_window& win) {
    const built_boardcore& lib = built_library();
    // The origin is a whole pixel divided by dpi; rounding removes the error of that division.
    const double kx = std::round(win.origin_x * win.dpi), ky = std::round(win.origin_y * win.dpi);
    const double x = corner_for(kx, win.dpi), y = corner_for(ky, win.dpi);
    const double box[] = {x, y, x + win.width_px / win.dpi, y + win.height_px / win.dpi};
    lib.entry<boardcore_export::_zoom_areas>()(work, box);
    lib.entry<boardcore_export::_setBackColor>()(work, 0);
    lib.entry<boardcore_export::_clearImage>()(work);
    lib.entry<boardcore_export::_draw>()(work, 0, nullptr);
    return mask_of(displayed(work, win.width_px, win.height_px), qRgb(0, 0, 0));
}

}  // namespace dova::test
