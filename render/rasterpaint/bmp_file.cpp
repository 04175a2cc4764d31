/*
 * Writes a canvas to disk as one header block followed by the pixel rows just as they lie in
 * memory. Both go to an atomic file that is committed only after the two writes report their full
 * length, so each early return leaves it uncommitted.
 */
#include <cstdio>
#include <cstring>
#include <string>

#include "canvas.h"
#include "fs/fs.h"

namespace dova::raster {
namespace {

constexpr std::size_t file_header_bytes = 14;
constexpr std::size_t headers_bytes = file_header_bytes + raster_info_header_bytes;     // 54
constexpr std::size_t pixel_offset = headers_bytes + 4 * raster_palette_entries;       // 1078

void put_u16(std::string& s, std::size_t at, uint16_t v) { std::memcpy(s.data() + at, &v, 2); }
void put_u32(std::string& s, std::size_t at, uint32_t v) { std::memcpy(s.data() + at, &v, 4); }

}  // namespace

bool save_bmp(const raster_canvas& c, const std::filesystem::path& path) noexcept {
    try {
        const std::size_t pixels = static_cast<std::size_t>(c.stride) * static_cast<std::size_t>(c.row_count);
        std::string head(pixel_offset, '\0');
        head[0] = 'B';
        head[1] = 'M';
        // Size of the whole file: a canvas of 8 x 5 has stride 8, so 40 pixel bytes + 1078 = 1118.
        put_u32(head, 2, static_cast<uint32_t>(pixels + pixel_offset));
        put_u32(head, 10, static_cast<uint32_t>(pixel_offset));
        // Fields not set from here on stay zero from the string's fill; zero in the compression
        // field means uncompressed.
        put_u32(head, 14, 40);
        put_u32(head, 18, static_cast<uint32_t>(c.width));
        // A positive height marks the rows as bottom-up, so row 0 in memory is the lowest row of
        // the picture.
        put_u32(head, 22, static_cast<uint32_t>(c.height));
        put_u16(head, 26, 1);
        put_u16(head, 28, 8);
        // Every palette entry as stored, also those not in use.
        std::memcpy(head.data() + headers_bytes, c.info + raster_palette_offset, 4 * raster_palette_entries);

        platform::atomic_file out(path);
        if (!out.ok()) return false;
        if (std::fwrite(head.data(), 1, head.size(), out.stream()) != head.size()) return false;
        if (std::fwrite(c.bits, 1, pixels, out.stream()) != pixels) return false;
        return out.commit();
    } catch (...) {
        return false;
    }
}

}  // namespace dova::raster
