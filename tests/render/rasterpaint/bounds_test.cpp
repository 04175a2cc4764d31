/*
 * Throws random and extreme coordinates, sizes and angles at the raster drawing entries and checks
 * that no byte outside the visible pixels changes. guarded_canvas lays a canvas over its own
 * memory block, fills the row padding and the space behind the pixels with a guard value and keeps
 * a copy of the header and palette. The hostile functions supply the input from a generator with a
 * fixed seed. Each round calls one entry and then asks damage() for stray bytes; one canvas serves
 * a whole test, so checking after each call ties a stray byte to the entry that wrote it.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "raster_api.h"

using namespace dova::test;

namespace {

constexpr int width = 61;  // stride 64: three padding bytes close every row
constexpr int height = 50;
constexpr int stride = 64;
constexpr std::size_t pixel_bytes = std::size_t{stride} * height;
constexpr std::size_t guard_bytes = 4096;
// Differs from the palette index these tests draw with (2, the first colour added after black and
// white), so a stray pixel byte shows.
constexpr uint8_t guard = 0xA5;

// A canvas over memory that carries guard bytes behind the pixels; the
// header, the palette and every row's padding must stay as they were.
class guarded_canvas {
public:
    // The order matters: erasing and choosing a colour both change the palette, so they come
    // before the header and palette are copied into head_.
    explicit guarded_canvas(const raster_api& api) : api_(api) {
        // 1064 bytes are a 40-byte header and 256 palette entries of four bytes; with 3200 pixel
        // bytes and 4096 guard bytes the block is 8360 bytes long.
        memory_ = static_cast<uint8_t*>(std::malloc(1064 + pixel_bytes + guard_bytes));
        c_ = api_.createObjex(width, height, memory_);
        api_.eraseAll(c_);
        api_.setC(c_, 0x0000FF);
        std::memset(memory_ + 1064 + pixel_bytes, guard, guard_bytes);
        for (int y = 0; y < height; ++y) std::memset(c_->row_table[y] + width, guard, stride - width);
        head_.assign(memory_, memory_ + 1064);
    }
    // desObj releases the block handed to createObjex too, so a free() here would release it
    // twice.
    ~guarded_canvas() { api_.desObj(c_); }
    raster_canvas* get() const { return c_; }

    // Empty when intact, else where the first stray byte lies.
    std::string damage() const {
        // The pixels start right behind these 1064 bytes, so a write just before the first row
        // shows up here.
        if (std::memcmp(head_.data(), memory_, 1064) != 0) return "header or palette";
        for (int y = 0; y < height; ++y)
            for (int x = width; x < stride; ++x)
                if (c_->row_table[y][x] != guard) return "padding of row " + std::to_string(y);
        for (std::size_t i = 0; i < guard_bytes; ++i)
            if (memory_[1064 + pixel_bytes + i] != guard) return "behind the pixels";
        return {};
    }

private:
    const raster_api& api_;
    uint8_t* memory_;
    raster_canvas* c_;
    std::vector<uint8_t> head_;
};

// Coordinates near and on the canvas, far off it and at the int32 ends.
int32_t hostile(std::mt19937& rng) {
    static const int32_t extremes[] = {INT_MIN, INT_MIN + 1, -1000000000, -70000, -32768, -1, 0,
                                       60, 61, 62, 49, 50, 32767, 70000, 1000000000, INT_MAX - 1, INT_MAX};
    // A quarter of the draws are extremes, a quarter lie in -200..199 and half in -15..74, which
    // straddles the edges of the 61 by 50 canvas.
    switch (rng() % 4) {
        case 0: return extremes[rng() % std::size(extremes)];
        case 1: return static_cast<int32_t>(rng() % 400) - 200;
        default: return static_cast<int32_t>(rng() % 90) - 15;
    }
}

double hostile_angle(std::mt19937& rng) {
    static const double extremes[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                      -std::numeric_limits<double>::infinity(), 1e300, -1e300, 1e9, -1e9, 3600.5,
                                      -7200.25, 0, 360, 1e-11};
    if (rng() % 3 == 0) return extremes[rng() % std::size(extremes)];
    return std::uniform_real_distribution<double>(-800, 800)(rng);
}

raster_arc hostile_arc(std::mt19937& rng) {
    // About one element in four is a plain vertex. In the arcs, two thirds of the sizes stay in
    // 0..199 and of the widths in 0..39; the rest come from hostile() and may be negative or huge.
    raster_arc a = rng() % 4 == 0 ? vertex(hostile(rng), hostile(rng))
                                  : arc(hostile(rng), hostile(rng), rng() % 3 ? static_cast<int32_t>(rng() % 200) : hostile(rng),
                                        hostile_angle(rng), hostile_angle(rng),
                                        rng() % 3 ? static_cast<int32_t>(rng() % 40) : hostile(rng));
    return a;
}

}  // namespace

TEST(RasterBounds, NoArcEntryWritesOutsideItsCanvas) {
    const auto& api = raster();
    std::mt19937 rng(777);
    guarded_canvas g(api);
    raster_canvas* c = g.get();
    // Makes thread indices 0 and 1 valid; without it the _thread entries would have no index to
    // draw with.
    ASSERT_EQ(api.xxa(c, 2), 2);
    for (int round = 0; round < 3000; ++round) {
        std::vector<raster_arc> path(1 + rng() % 5);
        for (auto& a : path) a = hostile_arc(rng);
        const int32_t n = static_cast<int32_t>(path.size());
        const int entry = round % 6;
        // Each entry gets 500 of the 3000 rounds. Entries 1 to 3 receive no count and are given
        // the path's first element.
        switch (entry) {
            case 0: api.lineonlyarc(c, path.data(), n, static_cast<int32_t>(rng() % 2)); break;
            case 1: api.sideonlyarc(c, path.data()); break;
            case 2: api.solidonlyarc(c, path.data()); break;
            case 3: api.solidonlyarc_thread(1, c, path.data()); break;
            case 4: api.solidarcPol(c, path.data(), n); break;
            case 5: api.solidarcPol_thread(0, c, path.data(), n); break;
        }
        const std::string damage = g.damage();
        ASSERT_TRUE(damage.empty()) << "entry " << entry << " wrote into the " << damage << " with x " << path[0].x
                                    << " y " << path[0].y << " d " << path[0].diameter << " w " << path[0].width
                                    << " angles " << path[0].start << " " << path[0].end;
    }
}

TEST(RasterBounds, NoEntryWritesOutsideItsCanvasForAnyCoordinates) {
    const auto& api = raster();
    std::mt19937 rng(4242);
    guarded_canvas g(api);
    raster_canvas* c = g.get();
    ASSERT_EQ(api.xxa(c, 2), 2);
    for (int round = 0; round < 3000; ++round) {
        // Room for ten points while the counts stop at eight, so at least two points stay spare
        // behind those announced.
        std::vector<int32_t> p(2 * 9 + 2);
        for (auto& v : p) v = hostile(rng);
        const int32_t n = 1 + static_cast<int32_t>(rng() % 8);
        const int32_t w = rng() % 3 == 0 ? hostile(rng) : static_cast<int32_t>(rng() % 30);
        const int32_t h = rng() % 3 == 0 ? hostile(rng) : static_cast<int32_t>(rng() % 30);
        // Copied before the call: q supplies the coordinates for the failure message and doubles
        // as the second polygon of entries 5 and 15, where its count may differ from the first.
        std::vector<int32_t> q = p;
        int32_t* set[2] = {p.data(), q.data()};
        int32_t counts[2] = {n, 1 + static_cast<int32_t>(rng() % 8)};
        const int entry = round % 16;
        switch (entry) {
            case 0: api.solidLineC(c, p.data(), n, w); break;
            case 1: api.solidLineR(c, p.data(), n, w, h); break;
            case 2: api.colidC(c, p[0], p[1], w); break;
            case 3: api.solidR(c, p[0], p[1], p[2], p[3]); break;
            case 4: api.solidP(c, p.data(), n); break;
            case 5: api.solidP_s(c, set, counts, 2); break;
            case 6: api.sideLineC(c, p.data(), n, w); break;
            case 7: api.sideLineR(c, p.data(), n, w, h); break;
            case 8: api.sideC(c, p[0], p[1], w); break;
            case 9: api.sideR(c, p[0], p[1], p[2], p[3]); break;
            case 10: api.sideP(c, p.data(), n); break;
            case 11: api.lineOnly(c, p.data(), n); break;
            case 12: api.xxb(1, c, p.data(), n, w); break;
            case 13: api.xxc(0, c, p.data(), n, w, h); break;
            case 14: api.xxd(1, c, p.data(), n); break;
            case 15: api.xxe(0, c, set, counts, 2); break;
        }
        const std::string damage = g.damage();
        ASSERT_TRUE(damage.empty()) << "entry " << entry << " wrote into the " << damage << " with "
                                    << ::testing::PrintToString(q) << " n " << n << " w " << w << " h " << h;
    }
}
