/*
 * Decodes uncompressed 24-bit BMP bytes into an RGB32 image. The header fields are read and
 * checked first, then the size of the pixel data, and only then is the image made and filled row
 * by row. Any failed check gives an empty result.
 */
#include "services/plain_bmp.h"

#include <cstdint>

namespace {

constexpr std::size_t file_header_bytes = 14;
constexpr std::size_t info_header_bytes = 40;
constexpr std::uint16_t plain_bit_count = 24;
constexpr std::uint32_t no_compression = 0;  // BI_RGB
// Far above any picture of a menu or toolbar; keeps the row arithmetic
// within its types.
constexpr std::int32_t max_side_px = 1 << 15;

std::uint32_t u32(std::string_view b, std::size_t at) {
    std::uint32_t v = 0;
    // Going through unsigned char keeps bytes from 0x80 up from being sign-extended over the
    // higher bits. Bytes 36 00 00 00 give 0x36, that is 54.
    for (std::size_t i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + i])) << (8 * i);
    return v;
}

std::uint16_t u16(std::string_view b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

}  // namespace

std::optional<QImage> DecodePlainBmp24(std::string_view bytes) {
    // The length test comes first, as u32 and u16 do not check their offsets.
    if (bytes.size() < file_header_bytes + info_header_bytes || !bytes.starts_with("BM")) return std::nullopt;
    const std::uint32_t pixels_at = u32(bytes, 10);
    const std::size_t info = file_header_bytes;
    const auto width = static_cast<std::int32_t>(u32(bytes, info + 4));
    const auto height = static_cast<std::int32_t>(u32(bytes, info + 8));
    if (u32(bytes, info) != info_header_bytes || u16(bytes, info + 12) != 1 ||
        u16(bytes, info + 14) != plain_bit_count || u32(bytes, info + 16) != no_compression)
        return std::nullopt;
    // Bounded before the sign goes: the most negative height has no positive.
    if (width <= 0 || width > max_side_px || height == 0 || height < -max_side_px || height > max_side_px)
        return std::nullopt;
    const int rows = height < 0 ? -height : height;
    // Rows are padded to whole 4-byte words; a positive height stores the
    // bottom row first.
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
    // The offset is checked against the size before the subtraction, which could otherwise wrap.
    // Width 5 gives 15 bytes padded to a stride of 16, so 3 rows need 48 bytes, the last row's
    // padding included.
    if (pixels_at < file_header_bytes + info_header_bytes || pixels_at > bytes.size() ||
        (bytes.size() - pixels_at) / stride < static_cast<std::size_t>(rows))
        return std::nullopt;

    QImage image(width, rows, QImage::Format_RGB32);
    if (image.isNull()) return std::nullopt;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data()) + pixels_at;
    for (int y = 0; y < rows; ++y) {
        // With 3 rows and a positive height, y = 0 reads stored row 2.
        const unsigned char* in = data + static_cast<std::size_t>(height > 0 ? rows - 1 - y : y) * stride;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        // The file stores blue, green, red.
        for (int x = 0; x < width; ++x, in += 3) out[x] = qRgb(in[2], in[1], in[0]);
    }
    const auto dpm_x = static_cast<std::int32_t>(u32(bytes, info + 24));
    const auto dpm_y = static_cast<std::int32_t>(u32(bytes, info + 28));
    image.setDotsPerMeterX(dpm_x);
    image.setDotsPerMeterY(dpm_y);
    return image;
}
