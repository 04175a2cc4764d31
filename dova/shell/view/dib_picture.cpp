/*
 * Turns picture memory that boardcore or a dialog holds into an image of its own in two steps. The
 * first wraps a canvas in a record that merely points at the canvas's memory, so the record must
 * not outlive it. The second tests the record's header, size and byte count before it reads a
 * pixel, then copies row by row into a new image that no longer needs the source. Failure travels
 * as a value: a refused canvas gives an empty record, which decodes to a null image.
 */
#include "shell/view/dib_picture.h"

#include <cstring>
#include <limits>

namespace {

constexpr std::size_t info_header_bytes = 40;
constexpr std::size_t palette_entry_bytes = 4;
constexpr std::size_t max_palette_entries = 256;

// Copied bytewise because the span need not be aligned for an int32_t. There is no bounds check
// here, so the caller must have tested the size first.
int32_t i32_at(std::span<const uint8_t> s, std::size_t at) {
    int32_t v = 0;
    std::memcpy(&v, s.data() + at, sizeof v);
    return v;
}
uint16_t u16_at(std::span<const uint8_t> s, std::size_t at) {
    uint16_t v = 0;
    std::memcpy(&v, s.data() + at, sizeof v);
    return v;
}

}  // namespace

dib_picture PictureOfCanvas(const raster_canvas* canvas) {
    if (canvas == nullptr || canvas->info == nullptr || canvas->bits == nullptr || canvas->height < 1) return {};
    dib_picture p;
    p.header = {canvas->info, raster_pixels_offset};
    p.bits = {canvas->bits, std::size_t(canvas->stride) * std::size_t(canvas->height)};
    p.width = canvas->width;
    p.height = canvas->height;
    return p;
}

QImage DecodePicture(const dib_picture& picture) {
    const std::span<const uint8_t> h = picture.header;
    if (h.size() < info_header_bytes || picture.width < 1 || picture.height < 1) return {};
    // Read as unsigned, so a negative size becomes huge and fails the test against the span.
    const auto header_size = static_cast<uint32_t>(i32_at(h, 0));
    if (header_size < info_header_bytes || header_size > h.size()) return {};
    const int32_t width = i32_at(h, 4);
    const int32_t height = i32_at(h, 8);
    const uint16_t bit_count = u16_at(h, 14);
    if (width != picture.width || height != picture.height) return {};
    if (bit_count != 8 && bit_count != 24 && bit_count != 32) return {};

    // Rows are rounded up to 4 bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 * 4 = 12
    // bytes, 3 of them padding.
    const std::size_t stride = (std::size_t(width) * bit_count + 31) / 32 * 4;
    if (stride > std::numeric_limits<std::size_t>::max() / std::size_t(height)) return {};
    if (picture.bits.size() < stride * std::size_t(height)) return {};

    QRgb palette[max_palette_entries] = {};
    if (bit_count == 8) {
        const auto used = static_cast<uint32_t>(i32_at(h, 32));
        // A count of 0 stands for the full 256. A shorter palette leaves its other entries zero,
        // so a pixel byte beyond it still indexes inside the array.
        const std::size_t entries = used == 0 || used > max_palette_entries ? max_palette_entries : used;
        if (h.size() - header_size < entries * palette_entry_bytes) return {};
        for (std::size_t i = 0; i < entries; ++i) {
            const uint8_t* e = h.data() + header_size + i * palette_entry_bytes;
            palette[i] = qRgb(e[2], e[1], e[0]);
        }
    }
    QImage out(width, height, QImage::Format_RGB32);
    const std::size_t pixel_bytes = bit_count / 8;
    for (int32_t y = 0; y < height; ++y) {
        // The top row is stored last.
        const uint8_t* src = picture.bits.data() + std::size_t(height - 1 - y) * stride;
        auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t* px = src + std::size_t(x) * pixel_bytes;
            dst[x] = bit_count == 8 ? palette[*px] : qRgb(px[2], px[1], px[0]);
        }
    }
    return out;
}
