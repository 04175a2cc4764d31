#pragma once

#include <QImage>

#include "common/geo_types.h"
#include "image_compare.h"

namespace dova::test {

// The document of the built boardcore.so drawn as the host draws it: the
// view set to the window, the background black, _draw in the filled mode
// through the built boardpaint.so, copied out with _display. The
// document's canvas must be the window's size.

// gerbv's window over the box on a square canvas of side_px, with a margin
// of 5 % (at least 0.02 in) around it, its lower left corner on a whole
// pixel.
render_window window_around(const geo_rect& box, int side_px);

// The logical corner for a window corner k pixels from the origin: a
// quarter pixel inward of the truncation, so that boardpaint's pixel
// offset comes out as exactly -k.
double corner_for(double k, double dpi);

// The canvas as the host sees it, 3 bytes a pixel, top row first.
QImage displayed(void* work, int width_px, int height_px);

// Draws the document's visible layers over the window and gives the ink.
ink_mask draw_view(void* work, const render_window& win);

}  // namespace dova::test
