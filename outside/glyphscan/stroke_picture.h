#pragma once

#include <vector>

#include "ink_picture.h"

namespace glyphscan {

struct stroke_point {
    double x = 0.0;
    double y = 0.0;  // upwards
};
using stroke_path = std::vector<stroke_point>;

// The side of the pictures the character search writes [px], and the
// margin it leaves around a shape's box on every side, as a share of the
// box's side.
inline constexpr int picture_side = 38;
inline constexpr double picture_margin_share = 1.0 / 6.0;

// Strokes drawn with a round pen of the given diameter into a picture
// framed as the character search frames a shape: the inked box widened by
// the margin, scaled (aspect kept) to fit the picture and centred in it.
ink_picture draw_strokes(const std::vector<stroke_path>& strokes, double pen_diameter, int side = picture_side);

}  // namespace glyphscan
