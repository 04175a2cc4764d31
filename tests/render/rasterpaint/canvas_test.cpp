/*
 * Pins down the raster canvas: its memory layout, palette, temporary layer, thread indices, bitmap
 * export and handling of null arguments. The tests draw through the function table from raster()
 * and then read the canvas fields and pixel bytes directly. Pixels hold palette indices, with 0 as
 * the background, so drawn pixels are counted by index and not by colour. Between tmp_start and
 * tmp_end filled shapes collect in a second canvas, whose non-zero bytes are then copied over the
 * main one, while outlines bypass it. The last test runs a table of entries both directly and
 * through that layer and expects identical bytes.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "fs/fs.h"
#include "raster_api.h"
#include "render/rasterpaint/canvas.h"
#include "test_support.h"

using namespace dova::test;

namespace {

// Copies the bytes instead of casting the pointer, since the offsets read in files and headers
// need not be aligned for a 32-bit load.
uint32_t u32_at(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Entries follow the 40-byte header, four bytes each, and read as 0xRRGGBB, the reverse of the
// COLORREF order that setC takes.
uint32_t palette(const raster_canvas* c, int i) { return u32_at(c->info + 40 + 4 * i); }

}  // namespace

TEST(RasterCanvas, SmallSizesAreRaisedAndTheLayoutFollowsTheWidth) {
    const auto& api = raster();
    // Both sizes are below the minimum of 5 and are raised to it; the stride then rounds 5 up to
    // the next multiple of four, 8.
    test_canvas c(3, 0);
    ASSERT_NE(c.get(), nullptr);
    EXPECT_EQ(c->width, 5);
    EXPECT_EQ(c->height, 5);
    EXPECT_EQ(c->stride, 8);
    EXPECT_EQ(c->row_count, 5);
    EXPECT_EQ(c->column_count, 5);
    EXPECT_EQ(c->last_column, 4);
    EXPECT_EQ(c->bit_count, 8);
    EXPECT_EQ(c->planes, 1);
    EXPECT_EQ(c->block, static_cast<void*>(c->info));
    EXPECT_EQ(c->bits, c->info + 1064);
    for (int y = 0; y < 5; ++y) EXPECT_EQ(c->row_table[y], c->bits + 8 * y);
    // Offsets 0, 4, 8 and 20 of the BITMAPINFOHEADER are its own size, the width, the height and
    // the image size. The last is the product of the requested sizes, 3 * 0 = 0, even though the
    // canvas is 5 by 5.
    EXPECT_EQ(u32_at(c->info), 40u);
    EXPECT_EQ(u32_at(c->info + 4), 5u);
    EXPECT_EQ(u32_at(c->info + 8), 5u);
    EXPECT_EQ(u32_at(c->info + 20), 0u) << "image size is taken from the sizes asked for";
    EXPECT_EQ(palette(c, 0), 0u);
    EXPECT_EQ(palette(c, 1), 0xFFFFFFu);
    EXPECT_EQ(c->palette_count, 2);
    // The current palette index repeated in all eight bytes; a new canvas draws with index 1,
    // white.
    EXPECT_EQ(c->fill_word, 0x0101010101010101ull);
    EXPECT_EQ(api.getWimp(c), c.get());

    test_canvas wide(13, 7);
    EXPECT_EQ(wide->stride, 16);
    // 13 * 7 = 91: neither the stride of 16 nor the padding enters this field.
    EXPECT_EQ(u32_at(wide->info + 20), 91u);
}

TEST(RasterCanvas, SizesBeyondWhatTheFillsHoldAreRefused) {
    const auto& api = raster();
    using dova::raster::max_canvas_columns;
    using dova::raster::max_canvas_rows;
    EXPECT_EQ(api.createObj(max_canvas_columns + 1, 10), nullptr);
    EXPECT_EQ(api.createObj(10, max_canvas_rows + 1), nullptr);
    void* memory = std::malloc(4096);
    EXPECT_EQ(api.createObjex(max_canvas_columns + 1, 10, memory), nullptr);
    std::free(memory);  // a refused canvas leaves the memory with its caller
    raster_canvas* c = api.createObj(max_canvas_columns, 5);
    ASSERT_NE(c, nullptr);
    // The widest canvas needs no padding, so the column limit is itself a multiple of four.
    EXPECT_EQ(c->stride, max_canvas_columns);
    api.desObj(c);
}

TEST(RasterCanvas, CanvasOverCallerMemoryUsesItAsItsBlock) {
    const auto& api = raster();
    // Header and palette, six rows of eight bytes (7 columns rounded up), and 64 bytes to spare.
    const std::size_t size = 1064 + 8 * 6 + 64;
    auto* memory = static_cast<uint8_t*>(std::malloc(size));
    raster_canvas* c = api.createObjex(7, 6, memory);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->block, static_cast<void*>(memory));
    EXPECT_EQ(c->bits, memory + 1064);
    EXPECT_EQ(c->stride, 8);
    api.eraseAll(c);
    api.solidR(c, 0, 0, 6, 5);
    // Both corners belong to the rectangle, so column 6 of row 5, the last visible pixel, carries
    // index 1.
    EXPECT_EQ(memory[1064 + 8 * 5 + 6], 1);
    api.desObj(c);  // releases the memory too
    EXPECT_EQ(api.createObjex(7, 6, nullptr), nullptr);
}

// Walks the palette from its two initial entries to the limit. Red becomes index 2 and the 252
// blues take 3 to 254, which makes 2 + 1 + 252 = 255 entries. From then on a new colour adds
// nothing and the nearest existing entry is drawn instead.
TEST(RasterCanvas, PaletteGrowsToTwoHundredFiftyFiveThenDrawsTheNearestEntry) {
    const auto& api = raster();
    test_canvas c(8, 8);
    api.setC(c, 0x000000);  // the background colour selects index 0
    EXPECT_EQ(c->fill_word, 0u);
    api.setC(c, 0x0000FF);  // COLORREF red is stored as 0xFF0000
    EXPECT_EQ(c->fill_word & 0xFF, 2u);
    EXPECT_EQ(palette(c, 2), 0xFF0000u);
    EXPECT_EQ(api.getC(c), 0x0000FFu);
    api.setC(c, 0xFFFFFFFF);  // only the low 24 bits count: white, index 1
    EXPECT_EQ(c->fill_word & 0xFF, 1u);
    for (uint32_t i = 1; i <= 252; ++i) api.setC(c, i * 0x010000);  // new blues
    EXPECT_EQ(c->palette_count, 255);
    api.setC(c, 0x0000FE);  // nearly red: no room, drawn with red
    EXPECT_EQ(c->palette_count, 255);
    EXPECT_EQ(c->fill_word & 0xFF, 2u);
    EXPECT_EQ(api.getC(c), 0x0000FFu) << "the colour reported is the one drawn";
    api.setC(c, 0x010101);  // nearest to the black background: never index 0
    // An exact match with the background may select index 0, but an approximate one must not: the
    // shape would then be drawn as background and vanish.
    EXPECT_NE(c->fill_word & 0xFF, 0u);

    api.eraseAll(c);
    EXPECT_EQ(c->palette_count, 2);
    EXPECT_EQ(c->fill_word, 0x0101010101010101ull) << "after an erase drawing is white";
    EXPECT_EQ(palette(c, 2), 0u);
}

TEST(RasterCanvas, BackgroundTakesEffectAtTheNextErase) {
    const auto& api = raster();
    test_canvas c(8, 8);
    api.setBkC(c, 0x123456);
    // setBkC leaves entry 0 alone until eraseAll. Then COLORREF 0x123456 (blue 0x12, green 0x34,
    // red 0x56) is stored as 0x563412.
    EXPECT_EQ(palette(c, 0), 0u);
    api.eraseAll(c);
    EXPECT_EQ(palette(c, 0), 0x563412u);
    api.solidR(c, 0, 0, 7, 7);
    api.eraseAll(c);
    EXPECT_EQ(c.count(), 0);
}

// Counts pixels through one group: the fill from 2 to 5 covers 16, the 3 by 3 outline adds 8 at
// once, and the background square takes 4 of the 16 away again before the merge, leaving 20.
TEST(RasterCanvas, TemporaryLayerCollectsFillsAndMergesTheirPixels) {
    const auto& api = raster();
    test_canvas c(20, 20);
    api.tmp_end(c);  // without a start: nothing, and not active
    EXPECT_EQ(c->temp_active, 0);
    api.setC(c, 0x00FF00);
    api.tmp_start(c);
    ASSERT_NE(c->temp_layer, nullptr);
    EXPECT_EQ(c->temp_layer->fill_word, c->fill_word);
    api.solidR(c, 2, 2, 5, 5);
    EXPECT_EQ(c.count(), 0) << "filled primitives wait in the layer";
    api.sideR(c, 10, 10, 12, 12);
    EXPECT_EQ(c.count(), 8) << "outlines go to the canvas at once";
    // The colour changes while the group is open, so fills in the layer must follow the current
    // colour and not just the one copied by tmp_start.
    api.setC(c, 0x000000);  // background index: drawn into the layer, never merged
    api.solidR(c, 2, 2, 3, 3);
    api.tmp_end(c);
    EXPECT_EQ(c->temp_active, 0);
    EXPECT_EQ(c.count(), 8 + 16 - 4);
    EXPECT_EQ(c.at(5, 5), 2);

    api.setC(c, 0x00FF00);
    api.tmp_start(c);  // the layer is cleared for the next group
    api.tmp_end(c);
    EXPECT_EQ(c.count(), 8 + 12);
}

// Every inked byte of the layer, whatever its value and wherever it lies
// (at the end of a block that is not a whole number of words too), and no
// other, reaches the canvas.
TEST(RasterCanvas, TemporaryLayerMergesEveryInkedByteAndNoOther) {
    const auto& api = raster();
    test_canvas c(9, 5);  // 12-byte rows: 60 bytes, the last four after the whole words
    api.tmp_start(c);
    ASSERT_NE(c->temp_layer, nullptr);
    const std::size_t n = static_cast<std::size_t>(c->stride) * c->height;
    ASSERT_NE(n % 8, 0u);
    std::vector<uint8_t> expected(n);
    // Zero means no ink. Values such as 0x01, 0x7F, 0x80 and 0xFF sit at the edges where a test
    // for zero bytes that works on whole words can confuse neighbours.
    const uint8_t inks[] = {0, 1, 0x7F, 0x80, 0xFF, 0, 0x81, 0xFE, 0, 0};
    for (std::size_t i = 0; i < n; ++i) {
        // Canvas bytes stay in 200..206, which no ink value shares, so each result byte tells
        // which side it came from.
        c->bits[i] = static_cast<uint8_t>(200 + i % 7);
        // Stepping by 7 visits each of the ten inks once per ten bytes, and i / 10 shifts the
        // pattern so that values meet different word positions. Byte 0 gets 0 and keeps the canvas
        // value 200; byte 1 gets inks[7], 0xFE.
        c->temp_layer->bits[i] = inks[(i * 7 + i / 10) % 10];
        expected[i] = c->temp_layer->bits[i] != 0 ? c->temp_layer->bits[i] : c->bits[i];
    }
    // Runs after the loop because it overwrites bytes 8 to 15 there; the expected values for that
    // range go back to the canvas bytes.
    std::fill(c->temp_layer->bits + 8, c->temp_layer->bits + 16, uint8_t{0});  // a whole word without ink
    for (std::size_t i = 8; i < 16; ++i) expected[i] = c->bits[i];
    api.tmp_end(c);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), c->bits));
}

TEST(RasterCanvas, ThreadIndicesAreNamedOnceAndBoundThreadEntries) {
    const auto& api = raster();
    test_canvas c(30, 30);
    // Three points in room for four; the last pair is spare.
    int32_t tri[8] = {2, 2, 20, 2, 10, 20};
    api.xxd(0, c, tri, 3);
    EXPECT_EQ(c.count(), 0) << "no planes yet: a thread index names nothing";
    EXPECT_EQ(api.xxa(c, 0), 0);
    EXPECT_EQ(c->scratch_count, 0);
    // The return value is the number granted, capped at 32, so valid thread indices run from 0 to
    // 31. The calls below try both sides of that range, which draw nothing, and then its last
    // index.
    EXPECT_EQ(api.xxa(c, 40), 32);
    EXPECT_EQ(c->scratch_count, 32);
    // The fills keep their state per drawing thread: no canvas-sized plane.
    for (int t = 0; t < 32; ++t) EXPECT_EQ(c->thread_scratch[t].rows, nullptr);
    EXPECT_EQ(c->scratch_rows, nullptr);
    api.xxd(32, c, tri, 3);
    api.xxd(-1, c, tri, 3);
    EXPECT_EQ(c.count(), 0);
    api.xxd(31, c, tri, 3);
    EXPECT_GT(c.count(), 0);
}

TEST(RasterCanvas, SavedBitmapHasTheFixedLayoutAndReadsBackInAnotherDecoder) {
    const auto& api = raster();
    auto folder = make_test_folder();
    const auto path = folder.path() / "small.bmp";
    // Raised to 5 by 5 with a stride of 8, so the pixel block is 40 bytes.
    test_canvas c(3, 3);
    api.setBkC(c, 0x00336699);  // COLORREF: blue 0x33, green 0x66, red 0x99
    api.eraseAll(c);
    api.setC(c, 0x000000FF);
    api.solidR(c, 0, 0, 0, 0);  // bottom-left pixel red
    api.setC(c, 0x00FF0000);
    api.solidR(c, 4, 4, 4, 4);  // top-right pixel blue
    ASSERT_EQ(api.saveBp(c, path.string().c_str()), 1);

    const auto bytes = dova::platform::read_file(path);
    ASSERT_TRUE(bytes);
    // 14 bytes of file header, 1064 of info header and palette and 40 of pixels make 1118; the
    // pixels therefore start at 14 + 1064 = 1078.
    ASSERT_EQ(bytes->size(), 1118u);
    const auto* b = reinterpret_cast<const uint8_t*>(bytes->data());
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(u32_at(b + 2), 1118u);
    EXPECT_EQ(u32_at(b + 10), 1078u);
    EXPECT_EQ(u32_at(b + 14), 40u);
    EXPECT_EQ(u32_at(b + 18), 5u);
    EXPECT_EQ(u32_at(b + 22), 5u);
    // Palette entry 0, the background, lies behind both headers at 14 + 40 = 54.
    EXPECT_EQ(u32_at(b + 54), 0x996633u);
    EXPECT_EQ(std::memcmp(b + 1078, c->bits, 40), 0);

    QImage image(QString::fromStdString(path.string()));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 5);
    EXPECT_EQ(image.height(), 5);
    // The canvas counts rows from the bottom and QImage from the top, so canvas pixel (0, 0) is
    // image pixel (0, 4). The pixel at (2, 2) was not drawn on and shows the background.
    EXPECT_EQ(QColor(image.pixel(0, 4)), QColor(255, 0, 0)) << "row 0 is the bottom row";
    EXPECT_EQ(QColor(image.pixel(4, 0)), QColor(0, 0, 255));
    EXPECT_EQ(QColor(image.pixel(2, 2)), QColor(0x99, 0x66, 0x33));
}

TEST(RasterCanvas, SaveIntoAMissingFolderFailsAndLeavesNoFile) {
    const auto& api = raster();
    auto folder = make_test_folder();
    test_canvas c(5, 5);
    // The folder "no" is not created first, so the file cannot be opened. A null path and a null
    // canvas must also report 0, where a successful save returns 1.
    const auto path = folder.path() / "no" / "such.bmp";
    EXPECT_EQ(api.saveBp(c, path.string().c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(api.saveBp(c, nullptr), 0);
    EXPECT_EQ(api.saveBp(nullptr, path.string().c_str()), 0);
}

// The other arguments are usable, so the null canvas is the one thing each call has to cope with.
// Entries without a result only have to return; getC and xxa answer 0.
TEST(RasterCanvas, EveryEntryIgnoresANullCanvas) {
    const auto& api = raster();
    int32_t p[8] = {0, 0, 3, 3, 0, 3};
    int32_t* polys[1] = {p};
    int32_t counts[1] = {3};
    raster_arc a = arc(5, 5, 4, 0, 90, 3);
    api.desObj(nullptr);
    api.eraseAll(nullptr);
    api.setC(nullptr, 1);
    api.setBkC(nullptr, 1);
    EXPECT_EQ(api.getC(nullptr), 0u);
    api.solidLineC(nullptr, p, 3, 5);
    api.solidLineR(nullptr, p, 3, 5, 5);
    api.colidC(nullptr, 1, 1, 1);
    api.solidR(nullptr, 0, 0, 1, 1);
    api.solidP(nullptr, p, 3);
    api.solidP_s(nullptr, polys, counts, 1);
    api.sideLineC(nullptr, p, 3, 5);
    api.sideLineR(nullptr, p, 3, 5, 5);
    api.sideC(nullptr, 1, 1, 1);
    api.sideR(nullptr, 0, 0, 1, 1);
    api.sideP(nullptr, p, 3);
    api.lineOnly(nullptr, p, 3);
    api.tmp_start(nullptr);
    api.tmp_end(nullptr);
    EXPECT_EQ(api.xxa(nullptr, 4), 0);
    api.xxb(0, nullptr, p, 3, 5);
    api.xxc(0, nullptr, p, 3, 5, 5);
    api.xxd(0, nullptr, p, 3);
    api.xxe(0, nullptr, polys, counts, 1);
    api.lineonlyarc(nullptr, &a, 1, 1);
    api.sideonlyarc(nullptr, &a);
    api.solidonlyarc(nullptr, &a);
    api.solidonlyarc_thread(0, nullptr, &a);
    api.solidarcPol(nullptr, &a, 1);
    api.solidarcPol_thread(0, nullptr, &a, 1);
    EXPECT_NE(api.version(), nullptr);
}

// Every filled entry waits in the temporary layer; every outline entry
// draws on the canvas at once. Either way the merged picture is the one
// drawn directly.
TEST(RasterCanvas, FilledEntriesDrawIntoTheActiveLayerAndOutlinesOnTheCanvas) {
    const auto& api = raster();
    using draw = std::function<void(raster_canvas*)>;
    // One table line: the entry's name for failure output, whether it fills and so waits in the
    // layer, and a callable that paints it on a given canvas.
    struct row {
        const char* name;
        bool filled;
        draw paint;
    };
    // Builds fresh points for each call, so an entry that changed its array could not affect the
    // second painting. The fourth pair is spare; the calls announce three points.
    const auto pts = [] { return std::vector<int32_t>{5, 5, 30, 8, 20, 30, 0, 0}; };
    const std::vector<row> rows = {
        {"_solidLineC", true, [&](raster_canvas* c) { auto p = pts(); api.solidLineC(c, p.data(), 3, 5); }},
        {"_solidLineR", true, [&](raster_canvas* c) { auto p = pts(); api.solidLineR(c, p.data(), 3, 5, 5); }},
        {"_colidC", true, [&](raster_canvas* c) { api.colidC(c, 20, 20, 6); }},
        {"_solidR", true, [&](raster_canvas* c) { api.solidR(c, 3, 3, 9, 9); }},
        {"_solidP", true, [&](raster_canvas* c) { auto p = pts(); api.solidP(c, p.data(), 3); }},
        {"_solidP_s", true, [&](raster_canvas* c) {
             auto p = pts();
             int32_t* s[1] = {p.data()};
             int32_t n[1] = {3};
             api.solidP_s(c, s, n, 1);
         }},
        {"_xxb", true, [&](raster_canvas* c) { auto p = pts(); api.xxb(1, c, p.data(), 3, 5); }},
        {"_xxc", true, [&](raster_canvas* c) { auto p = pts(); api.xxc(1, c, p.data(), 3, 5, 5); }},
        {"_xxd", true, [&](raster_canvas* c) { auto p = pts(); api.xxd(1, c, p.data(), 3); }},
        {"_xxe", true, [&](raster_canvas* c) {
             auto p = pts();
             int32_t* s[1] = {p.data()};
             int32_t n[1] = {3};
             api.xxe(1, c, s, n, 1);
         }},
        {"_solidonlyarc", true, [&](raster_canvas* c) { raster_arc a = arc(20, 20, 20, 0, 200, 5); api.solidonlyarc(c, &a); }},
        {"_solidonlyarc_thread", true,
         [&](raster_canvas* c) { raster_arc a = arc(20, 20, 20, 0, 200, 5); api.solidonlyarc_thread(1, c, &a); }},
        {"_solidarcPol", true, [&](raster_canvas* c) {
             raster_arc p[] = {vertex(5, 5), arc(20, 20, 20, 0, 200)};
             api.solidarcPol(c, p, 2);
         }},
        {"_solidarcPol_thread", true, [&](raster_canvas* c) {
             raster_arc p[] = {vertex(5, 5), arc(20, 20, 20, 0, 200)};
             api.solidarcPol_thread(1, c, p, 2);
         }},
        {"_sideLineC", false, [&](raster_canvas* c) { auto p = pts(); api.sideLineC(c, p.data(), 3, 5); }},
        {"_sideLineR", false, [&](raster_canvas* c) { auto p = pts(); api.sideLineR(c, p.data(), 3, 5, 5); }},
        {"_sideC", false, [&](raster_canvas* c) { api.sideC(c, 20, 20, 6); }},
        {"_sideR", false, [&](raster_canvas* c) { api.sideR(c, 3, 3, 9, 9); }},
        {"_sideP", false, [&](raster_canvas* c) { auto p = pts(); api.sideP(c, p.data(), 3); }},
        {"_lineOnly", false, [&](raster_canvas* c) { auto p = pts(); api.lineOnly(c, p.data(), 3); }},
        {"_lineonlyarc", false, [&](raster_canvas* c) { raster_arc a = arc(20, 20, 20, 0, 200); api.lineonlyarc(c, &a, 1, 0); }},
        {"_sideonlyarc", false, [&](raster_canvas* c) { raster_arc a = arc(20, 20, 20, 0, 200, 5); api.sideonlyarc(c, &a); }},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        test_canvas direct(40, 40), grouped(40, 40);
        // Both canvases need thread index 1, which the threaded rows of the table pass.
        ASSERT_EQ(api.xxa(direct, 2), 2);
        ASSERT_EQ(api.xxa(grouped, 2), 2);
        r.paint(direct);
        api.tmp_start(grouped);
        r.paint(grouped);
        // Checked before tmp_end: a filled entry must have left the canvas empty, and an outline
        // entry must already show on it.
        EXPECT_EQ(grouped.count() == 0, r.filled);
        api.tmp_end(grouped);
        // Guards the comparison below, which two blank canvases would also pass.
        EXPECT_GT(direct.count(), 0);
        EXPECT_EQ(grouped.bytes(), direct.bytes());
    }
}
