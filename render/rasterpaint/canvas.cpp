#include "canvas.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace dova::raster {
namespace {

constexpr std::size_t pixel_spare_bytes = 64;  // behind the last row, as the layout has it
constexpr uint32_t white = 0xFFFFFF;
constexpr int max_palette = 255;  // index 255 is never assigned
constexpr uint64_t index_bytes = 0x0101010101010101ull;

void put_u16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }
void put_u32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

void set_palette_entry(raster_canvas& c, int index, uint32_t rgb) {
    put_u32(c.info + raster_palette_offset + 4 * static_cast<std::size_t>(index), rgb);
}

void reset_palette(raster_canvas& c) {
    std::memset(c.info + raster_palette_offset, 0, 4 * raster_palette_entries);
    set_palette_entry(c, 0, c.background);
    set_palette_entry(c, 1, white);
    c.palette_count = 2;
    c.fill_word = index_bytes;
}

std::size_t pixel_bytes(const raster_canvas& c) {
    return static_cast<std::size_t>(c.stride) * static_cast<std::size_t>(c.height);
}

uint8_t** make_row_table(uint8_t* bits, int32_t height, uint16_t stride) {
    auto** rows = static_cast<uint8_t**>(std::malloc(sizeof(uint8_t*) * static_cast<std::size_t>(height)));
    if (!rows) return nullptr;
    for (int32_t y = 0; y < height; ++y) rows[y] = bits + static_cast<std::size_t>(y) * stride;
    return rows;
}

// Creation over a block that the caller (or create_canvas) provides. The
// canvas owns the block once made; on failure (null) the block stays the
// caller's.
raster_canvas* build_canvas(int32_t width, int32_t height, void* block) {
    if (!block) return nullptr;
    const int32_t w = std::max(width, min_canvas_side);
    const int32_t h = std::max(height, min_canvas_side);
    auto* c = static_cast<raster_canvas*>(std::calloc(1, sizeof(raster_canvas)));
    if (!c) return nullptr;
    c->block = block;
    c->info = static_cast<uint8_t*>(block);
    c->bits = c->info + raster_pixels_offset;
    c->width = w;
    c->height = h;
    c->bit_count = 8;
    c->stride = static_cast<uint16_t>(((w * 8 + 31) / 32) * 4);
    c->planes = 1;
    c->row_count = h;
    c->column_count = w;
    c->last_column = w - 1;

    // BITMAPINFOHEADER; the image size is the product of the sizes asked
    // for, before they were raised.
    uint8_t* hdr = c->info;
    std::memset(hdr, 0, raster_info_header_bytes);
    put_u32(hdr + 0, 40);
    put_u32(hdr + 4, static_cast<uint32_t>(w));
    put_u32(hdr + 8, static_cast<uint32_t>(h));
    put_u16(hdr + 12, 1);
    put_u16(hdr + 14, 8);
    put_u32(hdr + 20, static_cast<uint32_t>(static_cast<int64_t>(width) * height));
    reset_palette(*c);
    c->colour = 0;

    // No scratch planes: the even-odd fills keep their spans per thread,
    // in proportion to what they fill (scratch_bits and thread_scratch stay
    // null).
    c->row_table = make_row_table(c->bits, h, c->stride);
    if (!c->row_table) {
        c->block = nullptr;
        destroy_canvas(c);
        return nullptr;
    }
    return c;
}

std::size_t block_bytes(int32_t width, int32_t height) {
    const int64_t w = std::max(width, min_canvas_side);
    const int64_t h = std::max(height, min_canvas_side);
    const int64_t stride = ((w * 8 + 31) / 32) * 4;
    return static_cast<std::size_t>(raster_pixels_offset + stride * h + pixel_spare_bytes);
}

bool within_limits(int32_t width, int32_t height) {
    return width <= max_canvas_columns && height <= max_canvas_rows;
}

// One canvas's part of set_colour.
void select_colour(raster_canvas& c, uint32_t rgb) {
    c.colour = rgb;
    int index = -1;
    for (int i = 0; i < c.palette_count; ++i) {
        if (palette_entry(c, i) == rgb) {
            index = i;
            break;
        }
    }
    if (index < 0 && c.palette_count < max_palette) {
        index = c.palette_count++;
        set_palette_entry(c, index, rgb);
    }
    if (index < 0) {
        // Full palette: the nearest entry in RGB space, leaving out the
        // background, whose index would make the drawing vanish.
        int64_t best = INT64_MAX;
        for (int i = 1; i < c.palette_count; ++i) {
            const uint32_t p = palette_entry(c, i);
            const int64_t dr = static_cast<int64_t>(p >> 16 & 0xFF) - (rgb >> 16 & 0xFF);
            const int64_t dg = static_cast<int64_t>(p >> 8 & 0xFF) - (rgb >> 8 & 0xFF);
            const int64_t db = static_cast<int64_t>(p & 0xFF) - (rgb & 0xFF);
            const int64_t d = dr * dr + dg * dg + db * db;
            if (d < best) {
                best = d;
                index = i;
            }
        }
        c.colour = palette_entry(c, index);
    }
    c.fill_word = index_bytes * static_cast<uint64_t>(index);
}

void erase_one(raster_canvas& c) {
    std::memset(c.bits, 0, pixel_bytes(c));
    reset_palette(c);
}

}  // namespace

raster_canvas* create_canvas(int32_t width, int32_t height) noexcept {
    if (!within_limits(width, height)) return nullptr;
    void* block = std::calloc(1, block_bytes(width, height));
    raster_canvas* c = build_canvas(width, height, block);
    if (!c) std::free(block);
    return c;
}

raster_canvas* create_canvas_over(int32_t width, int32_t height, void* memory) noexcept {
    if (!memory || !within_limits(width, height)) return nullptr;
    return build_canvas(width, height, memory);
}

void destroy_canvas(raster_canvas* c) noexcept {
    if (!c) return;
    std::free(c->block);
    std::free(c->row_table);
    destroy_canvas(c->temp_layer);
    std::free(c);
}

uint32_t palette_entry(const raster_canvas& c, int index) {
    uint32_t v;
    std::memcpy(&v, c.info + raster_palette_offset + 4 * static_cast<std::size_t>(index), 4);
    return v;
}

void set_colour(raster_canvas& c, uint32_t colorref) noexcept {
    const uint32_t rgb = swap_red_blue(colorref);
    select_colour(c, rgb);
    if (c.temp_layer) select_colour(*c.temp_layer, rgb);
}

uint32_t get_colour(const raster_canvas& c) noexcept { return swap_red_blue(c.colour); }

void set_background(raster_canvas& c, uint32_t colorref) noexcept {
    c.background = swap_red_blue(colorref);
    if (c.temp_layer) c.temp_layer->background = c.background;
}

void erase_all(raster_canvas& c) noexcept {
    erase_one(c);
    if (c.temp_layer) erase_one(*c.temp_layer);
}

void temp_layer_start(raster_canvas& c) noexcept {
    // A layer just made comes cleared by the allocator, which writes none of
    // it when the memory is fresh from the system: clearing it again would
    // write every page of it (megabytes) before the first clear item.
    bool cleared = false;
    if (!c.temp_layer) {
        raster_canvas* layer = create_canvas(c.width, c.height);
        if (!layer) return;
        std::memcpy(layer->info + 20, c.info + 20, 4);  // same image-size value
        layer->background = c.background;
        c.temp_layer = layer;
        cleared = true;
    }
    raster_canvas& layer = *c.temp_layer;
    c.temp_active = 1;
    if (!cleared) erase_one(layer);
    layer.background = c.background;
    layer.colour = c.colour;
    layer.palette_count = c.palette_count;
    layer.fill_word = c.fill_word;
    std::memcpy(layer.info + raster_palette_offset, c.info + raster_palette_offset,
                4 * static_cast<std::size_t>(c.palette_count));
}

void temp_layer_end(raster_canvas& c) noexcept {
    if (c.temp_active != 0 && c.temp_layer) {
        const std::size_t n = pixel_bytes(c);
        const uint8_t* src = c.temp_layer->bits;
        uint8_t* dst = c.bits;
        // Eight pixels at a time: the merge runs on the calling thread after
        // the layer's threaded drawing, and byte by byte it took as long as
        // a good part of that drawing.
        std::size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            uint64_t ink;
            std::memcpy(&ink, src + i, 8);
            if (ink == 0) continue;
            uint64_t under;
            std::memcpy(&under, dst + i, 8);
            const uint64_t low7 = 0x7F7F7F7F7F7F7F7Full;
            // 0x80 in each byte that holds ink, then 0xFF there.
            const uint64_t inked = (((ink & low7) + low7) | ink) & ~low7;
            const uint64_t mask = (inked >> 7) * 0xFF;
            under = (under & ~mask) | (ink & mask);
            std::memcpy(dst + i, &under, 8);
        }
        for (; i < n; ++i) {
            if (src[i] != 0) dst[i] = src[i];
        }
    }
    c.temp_active = 0;
}

int32_t make_thread_planes(raster_canvas& c, int32_t n) noexcept {
    if (n < 1) return 0;
    n = std::min(n, raster_thread_planes);
    c.scratch_count = std::max(c.scratch_count, n);
    return n;
}

bool thread_index_made(const raster_canvas& c, int32_t t) noexcept { return t >= 0 && t < c.scratch_count; }

}  // namespace dova::raster
