/*
 * Copies bottom-up rows into a top-down picture of pure black and white, set inside a white
 * margin.
 */
#include "qr_picture.h"

#include <algorithm>
#include <cstddef>

namespace qrmaker {

namespace {
constexpr uint8_t black = 0;
constexpr uint8_t white = 255;
}  // namespace

grey_picture picture_from_rows(const uint8_t* last_row, int32_t stride, int32_t height) {
    grey_picture out;
    if (!last_row || stride < 1 || height < 1) return out;
    // Widened before multiplying, as the product of two int32_t values can overflow.
    if (static_cast<int64_t>(stride) * height > max_picture_bytes) return out;
    // The fraction is dropped: 200 by 155 gets a border of 15 and becomes 230 by 185, while a side
    // under 10 gets none.
    const int32_t border = static_cast<int32_t>(border_share * std::min(stride, height));
    out.width = stride + 2 * border;
    out.height = height + 2 * border;
    out.pixels.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height), white);
    for (int32_t r = 0; r < height; ++r) {
        // Top-down row r is stored r rows below the last stored row.
        const uint8_t* from = last_row - static_cast<std::ptrdiff_t>(r) * stride;
        uint8_t* to = out.pixels.data() + static_cast<size_t>(r + border) * out.width + border;
        for (int32_t c = 0; c < stride; ++c) to[c] = from[c] == 0 ? black : white;
    }
    return out;
}

}  // namespace qrmaker
