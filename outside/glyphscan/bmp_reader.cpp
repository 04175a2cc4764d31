// The bounded reader of 8-bit palette BMP files.
#include <array>
#include <cstring>

#include "ink_picture.h"

namespace glyphscan {

namespace {

// The info header starts right after these 14 bytes, so the fixed field offsets from 14 onwards in
// read_bmp8 lie inside it.
constexpr size_t file_header_bytes = 14;
constexpr uint32_t least_info_header_bytes = 40;
constexpr uint16_t palette_bits = 8;
constexpr uint32_t uncompressed = 0;
constexpr uint32_t palette_max_entries = 256;
// A colour whose channels add up to less than this is background [0..765].
constexpr int ink_least_channel_sum = 96;

// Testing at against the size first keeps the unsigned subtraction from wrapping. The copy by
// memcpy allows unaligned offsets such as 10.
bool get_u16(std::string_view b, size_t at, uint16_t& v) {
    if (at > b.size() || b.size() - at < 2) return false;
    std::memcpy(&v, b.data() + at, 2);
    return true;
}
bool get_u32(std::string_view b, size_t at, uint32_t& v) {
    if (at > b.size() || b.size() - at < 4) return false;
    std::memcpy(&v, b.data() + at, 4);
    return true;
}

}  // namespace

std::optional<ink_picture> read_bmp8(std::string_view b) {
    // At least 54 bytes must be there, which also keeps the subtraction in the info header check
    // from wrapping.
    if (b.size() < file_header_bytes + least_info_header_bytes || b[0] != 'B' || b[1] != 'M') return std::nullopt;
    uint32_t pixel_offset = 0, info_bytes = 0, raw_width = 0, raw_height = 0, compression = 0, colours = 0;
    uint16_t planes = 0, bits = 0;
    if (!get_u32(b, 10, pixel_offset) || !get_u32(b, 14, info_bytes) || !get_u32(b, 18, raw_width) ||
        !get_u32(b, 22, raw_height) || !get_u16(b, 26, planes) || !get_u16(b, 28, bits) ||
        !get_u32(b, 30, compression) || !get_u32(b, 46, colours))
        return std::nullopt;
    // Longer info headers are accepted; the palette is then looked for after their full length.
    if (info_bytes < least_info_header_bytes || info_bytes > b.size() - file_header_bytes) return std::nullopt;
    if (planes != 1 || bits != palette_bits || compression != uncompressed) return std::nullopt;
    int32_t width = 0, height = 0;
    std::memcpy(&width, &raw_width, 4);
    std::memcpy(&height, &raw_height, 4);
    const bool top_down = height < 0;
    // The most negative height has no positive partner.
    if (height == INT32_MIN) return std::nullopt;
    if (top_down) height = -height;
    // With both sides held to 1..1024, the size products below cannot overflow.
    if (width < 1 || height < 1 || width > max_picture_side || height > max_picture_side) return std::nullopt;

    // A count of 0 stands for the full palette of 256 entries.
    if (colours == 0) colours = palette_max_entries;
    if (colours > palette_max_entries) return std::nullopt;
    const size_t palette_at = file_header_bytes + info_bytes;
    // Dividing the bytes left by the 4 bytes of an entry avoids multiplying a count taken from the
    // file.
    if (palette_at > b.size() || (b.size() - palette_at) / 4 < colours) return std::nullopt;
    // A gap between palette and pixels is allowed, an overlap is not.
    if (pixel_offset < palette_at + 4 * size_t{colours}) return std::nullopt;

    // Stored rows are padded to a multiple of 4 bytes: a width of 38 gives 41 with the low two
    // bits cleared, so 40.
    const size_t stride = (static_cast<size_t>(width) + 3) & ~size_t{3};
    const size_t pixel_bytes = stride * static_cast<size_t>(height);
    if (pixel_offset > b.size() || b.size() - pixel_offset < pixel_bytes) return std::nullopt;

    // Entries beyond the palette read as background.
    std::array<uint8_t, palette_max_entries> is_ink{};
    for (uint32_t i = 0; i < colours; ++i) {
        const auto* e = reinterpret_cast<const uint8_t*>(b.data() + palette_at + 4 * size_t{i});
        // The fourth byte of an entry is ignored. Channels 32, 32, 32 add up to 96 and are ink;
        // 31, 32, 32 give 95 and are background.
        is_ink[i] = (int{e[0]} + e[1] + e[2]) >= ink_least_channel_sum ? 1 : 0;
    }
    ink_picture p;
    p.width = width;
    p.height = height;
    p.ink.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int32_t row = 0; row < height; ++row) {
        // A bottom-up file stores its last row first: with height 38, row 0 of the picture is
        // stored row 37.
        const size_t stored = static_cast<size_t>(top_down ? row : height - 1 - row);
        const auto* src = reinterpret_cast<const uint8_t*>(b.data() + pixel_offset + stored * stride);
        uint8_t* dst = p.ink.data() + static_cast<size_t>(row) * static_cast<size_t>(width);
        // Any byte is a valid index, as the table has 256 entries. Only width bytes are copied, so
        // the padding is dropped.
        for (int32_t x = 0; x < width; ++x) dst[x] = is_ink[src[x]];
    }
    return p;
}

}  // namespace glyphscan
