#pragma once

#include <cstdint>
#include <vector>

namespace qrmaker {

// A grey picture, top row first, one byte a pixel (0 black, 255 white).
struct grey_picture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;  // width x height
};

// The most bytes of a picture handed in (rows x stride).
inline constexpr int64_t max_picture_bytes = int64_t{64} << 20;
// The white border added around the picture, as a share of its smaller side.
inline constexpr double border_share = 0.1;

// The caller's bottom-up rows (last_row is the top row's first byte, the
// others at lower addresses) as a top-down grey picture inside a white
// border: 0 becomes black, 1 (and any other byte) white. The whole stride
// is taken, the row padding being background. Empty for a null picture, a
// stride or height below 1, or more than max_picture_bytes.
grey_picture picture_from_rows(const uint8_t* last_row, int32_t stride, int32_t height);

}  // namespace qrmaker
