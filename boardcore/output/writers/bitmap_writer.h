#pragma once

#include <cstdint>
#include <optional>

#include "common/geo_types.h"

namespace dova::boardcore {

// rasterpaint's canvas limits: a picture wider or taller cannot be drawn.
inline constexpr int64_t bitmap_max_columns = 32760;
inline constexpr int64_t bitmap_max_rows = 40960;
// Pictures narrower or lower than this are refused [px].
inline constexpr int64_t bitmap_min_side = 5;
// Boxes narrower or lower than this are no picture [in].
inline constexpr double bitmap_min_box_side = 0.01;

// Where a picture lies and how large it is: the board's box grown by the
// margin, the margin after clamping, and the size in pixels, computed in
// 64 bits (a large board at a fine resolution overflows an int).
struct bitmap_frame {
    geo_rect box;        // image box [in], margin included
    double margin = 0;   // [in]
    int64_t width = 0;   // [px]
    int64_t height = 0;  // [px]

    // Whether a canvas of this size can be made and is large enough.
    bool drawable() const {
        return width >= bitmap_min_side && height >= bitmap_min_side && width <= bitmap_max_columns &&
               height <= bitmap_max_rows;
    }
};

// The frame of a picture of the board box at x_res by y_res pixels per
// inch: the margin cut to a quarter of the box's smaller side and raised
// to 0, the size int(side x resolution + 0.5). Nothing for a box narrower
// or lower than bitmap_min_side or a resolution that is not positive and
// finite.
std::optional<bitmap_frame> frame_bitmap(const geo_rect& board, double margin, double x_res, double y_res);

}  // namespace dova::boardcore
