#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace glyphscan {

// Which pixels carry ink, top row first (1 ink, 0 background).
struct ink_picture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> ink;  // width x height
};

// The largest side a picture may have [px]: the pictures read are 38 px;
// anything far beyond is not one of them.
inline constexpr int32_t max_picture_side = 1024;
// The most bytes a picture file may have.
inline constexpr uintmax_t max_picture_file_bytes = 4u << 20;

// An uncompressed 8-bit palette BMP (bottom-up or top-down) as ink: a pixel
// is ink when its palette colour is not near black (the background of the
// pictures; holes are drawn black too). Nothing for any other or a damaged
// file: every offset, count and size is checked against the bytes there are.
std::optional<ink_picture> read_bmp8(std::string_view bytes);

}  // namespace glyphscan
