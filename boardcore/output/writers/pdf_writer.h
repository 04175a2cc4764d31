#pragma once

#include "document/bindings/pdf_context.h"
#include "geometry/shape_list.h"

namespace dova::boardcore {

// The page around the visible board: this much wider and taller than the
// board [in], the board's lower left corner pdf_page_inset in from the
// page's.
inline constexpr double pdf_page_margin = 0.2362204724409449;  // 6 mm
inline constexpr double pdf_page_inset = 0.11811023622047245;  // 3 mm
// Page sides [page units]: a smaller side is refused, a side above the
// largest makes the larger side measure pdf_page_scaled_side.
inline constexpr double pdf_page_min_side = 3.5;
inline constexpr double pdf_page_max_side = 14400.0;
inline constexpr double pdf_page_scaled_side = 14000.0;

// Draws one layer's outline (already moved onto the page) in the
// context's colour, clear shapes in white, reporting from to to percent to
// the host's callback. False when polycalc is missing an entry the drawing
// needs (nothing is drawn then) or once the host asked to stop.
bool pdf_draw_outline(const Tbase_shapeEx& outline, pdf_context& context, int32_t from = 0, int32_t to = 100);

}  // namespace dova::boardcore
