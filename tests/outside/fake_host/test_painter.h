#pragma once

#include <QImage>

#include "fake_host.h"
#include "image_compare.h"

namespace dova::test {

// Paints what the fake host received, in order, black on white without
// antialiasing, over the same window as render_with_gerbv: dark items ink,
// clear items erase. An aperture is its dark primitives minus the clear
// ones that follow them; a trace is its aperture swept along the path
// (round for circles, the swept rectangle for rectangles).
QImage paint_host(const fake_host& host, const render_window& window);

// A window around the host's bounds with a margin, at most max_px on the
// longer side and at most max_dpi.
render_window window_around(const geo_rect& bounds, int max_px = 1600, double max_dpi = 2000);

}  // namespace dova::test
