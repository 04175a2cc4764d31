// The board picture: boardcore's canvas through its palette into the view,
// background, parts-colour passes, caption, hostile canvases and pictures.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "fake_canvas.h"
#include "shell/view/board_picture.h"
#include "shell/view/dib_picture.h"
#include "shell/view/image_memory.h"
#include "ui_test_support.h"

namespace {

using dova::test::fake_canvas;

constexpr QRgb white = 0xFFFFFFFF;
constexpr QRgb black = 0xFF000000;

QRgb rgb(int r, int g, int b) { return qRgb(r, g, b); }

// Palette entries are 0x00RRGGBB as the canvas holds them.
uint32_t entry(QRgb c) { return uint32_t(qRed(c)) << 16 | uint32_t(qGreen(c)) << 8 | uint32_t(qBlue(c)); }

// Six colours, index 0 black; the pattern changes along both axes
// differently, so a swapped, flipped or shifted copy shows.
const QRgb pattern_colours[] = {rgb(0, 0, 0),   rgb(200, 30, 30), rgb(30, 200, 30),
                                rgb(30, 30, 200), rgb(220, 200, 40), rgb(120, 40, 160)};
uint8_t pattern_index(int x, int memory_row) { return uint8_t((x / 3 + 2 * (memory_row / 2) + (x > 40)) % 6); }

// Pixels of the picture other than want(x, y); the first few are named.
template <class Want>
int count_mismatches(const QImage& shown, const Want& want) {
    int n = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixel(x, y) != want(x, y) && ++n < 5) ADD_FAILURE() << "pixel " << x << "," << y;
    return n;
}

void paint_pattern(fake_canvas& c, int w, int h) {
    for (int i = 0; i < 6; ++i) c.set_palette(i, entry(pattern_colours[i]));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) c.set_pixel(x, y, pattern_index(x, y));
}

TEST(BoardPicture, FakeCanvasThroughThePaletteWithBackgroundAndMirror) {
    constexpr int side = 64;
    // A canvas lower than the side, and one narrower: beside and below it
    // the view shows the background.
    const QSize canvases[] = {{64, 48}, {40, 64}};
    for (const QSize size : canvases) {
        const int w = size.width(), h = size.height();
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        fake_canvas canvas(w, h);
        paint_pattern(canvas, w, h);
        board_picture picture(side);
        view_compose_options options;
        options.view = {56, 40};
        options.background = white;
        const QPoint o = VisibleOffset(side, options.view);
        ASSERT_EQ(o, QPoint(4, 12));

        // The colour the view must show at bitmap pixel (c, r): the canvas
        // stores the top row last; outside the canvas the bitmap is empty.
        const auto expected_at = [&](int c, int r) {
            if (r >= h || c >= w) return white;
            const QRgb v = pattern_colours[pattern_index(c, h - 1 - r)];
            return v == rgb(0, 0, 0) ? white : v;
        };
        for (const bool bottom : {false, true}) {
            SCOPED_TRACE(bottom ? "bottom side" : "top side");
            options.bottom_side = bottom;
            const QImage shown = picture.PaintBoardViewBitmap(canvas.get(), false, options);
            ASSERT_EQ(shown.size(), options.view);
            EXPECT_EQ(count_mismatches(shown, [&](int x, int y) {
                          return expected_at(bottom ? side - 1 - (o.x() + x) : o.x() + x, o.y() + y);
                      }),
                      0);
            if (!bottom && w == side) dova::test::save_picture(shown.scaled(shown.size() * 8), "board_view_fake");
        }
        // The bitmap keeps boardcore's colours; the background is the view's.
        EXPECT_EQ(picture.view_bitmap(canvas.get()).pixel(0, h - 1) & 0xFFFFFF, 0u);
        EXPECT_EQ(picture.change_count(), 2u);
    }
}

TEST(BoardPicture, EveryViewSizeShowsTheWholeCanvasPartWhateverEarlierPaintsCopied) {
    // A paint copies only the part of the canvas its view reads; views that
    // grow, shrink, have odd margins (mirrored, one more column on the left)
    // or cover the side must still show every pixel, also after the canvas
    // changed between paints.
    constexpr int side = 64;
    fake_canvas canvas(side, side);
    board_picture picture(side);
    view_compose_options options;
    int shift = 0;  // moves the pattern, so a stale copy shows
    const auto paint = [&] {
        for (int i = 0; i < 6; ++i) canvas.set_palette(i, entry(pattern_colours[i]));
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) canvas.set_pixel(x, y, pattern_index(x + shift, y));
    };
    const QSize views[] = {{21, 13}, {55, 39}, {64, 64}, {30, 31}, {63, 64}, {1, 1}};
    for (const QSize view : views)
        for (const bool bottom : {false, true}) {
            SCOPED_TRACE(testing::Message() << view.width() << "x" << view.height() << (bottom ? " bottom" : " top"));
            ++shift;
            paint();
            options.view = view;
            options.bottom_side = bottom;
            const QImage shown = picture.PaintBoardViewBitmap(canvas.get(), false, options);
            const QPoint o = VisibleOffset(side, view);
            const auto mismatches = [&](const QImage& image, bool mirrored) {
                if (image.size() != view) return -1;
                int n = 0;
                for (int y = 0; y < view.height(); ++y)
                    for (int x = 0; x < view.width(); ++x) {
                        const int c = mirrored ? side - 1 - (o.x() + x) : o.x() + x;
                        const QRgb want = pattern_colours[pattern_index(c + shift, side - 1 - (o.y() + y))] | black;
                        if (image.pixel(x, y) != want && ++n < 5) ADD_FAILURE() << "pixel " << x << "," << y;
                    }
                return n;
            };
            EXPECT_EQ(mismatches(shown, bottom), 0);
            // The other side's composition of the same bitmap needs no copy.
            options.bottom_side = !bottom;
            EXPECT_EQ(mismatches(picture.ComposeVisible(picture.view_bitmap(canvas.get()), options), !bottom), 0);
        }
}

TEST(BoardPicture, ComposesInPlaceOnlyOverAnUnsharedPictureOfTheSize) {
    constexpr int side = 32;
    fake_canvas canvas(side, side);
    paint_pattern(canvas, side, side);
    board_picture picture(side);
    view_compose_options options;
    options.view = {24, 20};
    QImage shown = picture.PaintBoardViewBitmap(canvas.get(), false, options);
    options.bottom_side = true;
    const QImage fresh = picture.ComposeVisible(picture.view_bitmap(canvas.get()), options);

    // Every pixel of the reused picture is written again.
    shown.fill(rgb(1, 2, 3));
    const uchar* memory = shown.constBits();
    QImage again = picture.ComposeVisible(picture.view_bitmap(canvas.get()), options, std::move(shown));
    EXPECT_EQ(again.constBits(), memory);
    EXPECT_EQ(again, fresh);

    // A picture someone else holds, or of another size, is not written.
    const QImage held = again;
    const QImage held_pixels = held.copy();
    options.bottom_side = false;
    const QImage other = picture.ComposeVisible(picture.view_bitmap(canvas.get()), options, std::move(again));
    EXPECT_NE(other.constBits(), held.constBits());
    EXPECT_EQ(held, held_pixels);
    QImage small(8, 8, QImage::Format_RGB32);
    EXPECT_EQ(picture.ComposeVisible(picture.view_bitmap(canvas.get()), options, std::move(small)).size(), options.view);

    // A refused bitmap leaves the picture offered for reuse as it was.
    QImage kept = other.copy();
    EXPECT_TRUE(picture.ComposeVisible(QImage(5, 5, QImage::Format_RGB32), options, std::move(kept)).isNull());
    EXPECT_EQ(kept, other);
}

TEST(BoardPicture, HostileCanvasesKeepThePreviousPicture) {
    constexpr int side = 32;
    fake_canvas good(32, 32);
    paint_pattern(good, 32, 32);
    board_picture picture(side);
    view_compose_options options;
    options.view = {24, 20};
    options.background = white;
    const QImage before = picture.PaintBoardViewBitmap(good.get(), false, options);

    struct row {
        const char* name;
        int width, height;
        void (*spoil)(raster_canvas&);
    };
    const row rows[] = {
        {"16 bits", 8, 8, [](raster_canvas& c) { c.bit_count = 16; }},
        {"stride below the width", 8, 8, [](raster_canvas& c) { c.stride = 4; }},
        {"taller than the side", 8, 40, [](raster_canvas&) {}},
        {"wider than the side", 40, 8, [](raster_canvas&) {}},
        {"no pixels", 8, 8, [](raster_canvas& c) { c.bits = nullptr; }},
        {"zero width", 8, 8, [](raster_canvas& c) { c.width = 0; }},
        {"negative height", 8, 8, [](raster_canvas& c) { c.height = -3; }},
    };
    // The view passes the picture it shows for reuse.
    EXPECT_EQ(picture.PaintBoardViewBitmap(nullptr, false, options, QImage(before)), before) << "null canvas";
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        fake_canvas bad(r.width, r.height);
        bad.set_palette(0, 0xFF00FF);  // shows up wherever it is read
        r.spoil(*bad.get());
        EXPECT_FALSE(CanvasUsable(bad.get(), side));
        EXPECT_EQ(picture.PaintBoardViewBitmap(bad.get(), false, options, QImage(before)), before);
        EXPECT_EQ(picture.PaintBoardViewBitmap(bad.get(), true, options, QImage(before)), before);
    }
    // Once asked for, the view bitmap holds the last good board: a paint
    // from it after a bad canvas shows that board, not a stale one.
    picture.view_bitmap(good.get());
    EXPECT_EQ(picture.PaintBoardViewBitmap(nullptr, false, options), before);
}

// Three layers drawn one after another, the callback between them, the last
// one still in boardcore's canvas when the view is composed.
TEST(BoardPicture, PartsColourPassesAddUp) {
    fake_canvas canvas(4, 1);
    board_picture picture(4);
    int clears = 0;
    const auto clear = [&] { ++clears; };
    // One pixel per case: {layer 1, layer 2, layer 3} -> shown.
    struct column {
        const char* name;
        QRgb layers[3];
        QRgb shown;
    };
    const column columns[] = {
        {"red then blue in a later pass", {rgb(200, 0, 0), rgb(0, 0, 0), rgb(0, 0, 200)}, rgb(200, 0, 200)},
        {"200 plus 100 saturates", {rgb(200, 0, 0), rgb(100, 0, 0), rgb(0, 0, 0)}, rgb(255, 0, 0)},
        {"a black sum takes the pass", {rgb(0, 0, 0), rgb(10, 20, 30), rgb(0, 0, 0)}, rgb(10, 20, 30)},
        {"black passes change nothing", {rgb(50, 60, 70), rgb(0, 0, 0), rgb(0, 0, 0)}, rgb(50, 60, 70)},
    };
    const auto draw_layer = [&](int layer) {
        for (int x = 0; x < 4; ++x) {
            canvas.set_palette(x, entry(columns[x].layers[layer]));
            canvas.set_pixel(x, 0, uint8_t(x));
        }
    };
    picture.pass_counter = 0;
    draw_layer(0);
    picture.PartColourDrawPass(canvas.get(), clear);
    EXPECT_EQ(picture.pass_counter, 1);
    draw_layer(1);
    picture.PartColourDrawPass(canvas.get(), clear);
    draw_layer(2);
    EXPECT_EQ(clears, 2);
    view_compose_options options;
    options.view = {4, 4};  // the whole bitmap: the canvas is its top row
    options.background = rgb(1, 2, 3);
    const QImage shown = picture.PaintBoardViewBitmap(canvas.get(), true, options);
    for (int x = 0; x < 4; ++x) {
        SCOPED_TRACE(columns[x].name);
        EXPECT_EQ(shown.pixel(x, 0), columns[x].shown | black);
    }

    // A draw whose callback never ran shows boardcore's image alone.
    picture.pass_counter = 0;
    EXPECT_EQ(picture.PaintBoardViewBitmap(canvas.get(), true, options).pixel(0, 0), rgb(0, 0, 200) | black);
    // A negative counter does nothing, not even the clear.
    picture.pass_counter = -1;
    picture.PartColourDrawPass(canvas.get(), clear);
    EXPECT_EQ(clears, 2);
}

TEST(BoardPicture, CaptionBandIsBlackOnlyWithText) {
    QImage visible(400, 100, QImage::Format_RGB32);
    visible.fill(white);
    QImage plain = visible;
    DrawViewCaption(plain, u"");
    EXPECT_EQ(plain, visible);

    DrawViewCaption(visible, u"Bottom");
    dova::test::save_picture(visible, "board_view_caption");
    // Band pixels left and right of the text, never the glyphs.
    for (int y = 0; y < caption_band_rows; ++y)
        for (int x : {0, 1, 60, 339, 398, 399}) ASSERT_EQ(visible.pixel(x, y), black) << x << "," << y;
    for (int x = 0; x < 400; ++x) ASSERT_EQ(visible.pixel(x, caption_band_rows), white) << x;
    // The text is white and centred: its white pixels balance around the middle.
    int64_t sum = 0, count = 0;
    for (int y = 0; y < caption_band_rows; ++y)
        for (int x = 0; x < 400; ++x)
            if (visible.pixel(x, y) == white) sum += x, ++count;
    ASSERT_GT(count, 0);
    EXPECT_NEAR(double(sum) / double(count), 200.0, 12.0);
}

// Picture records as the preview views read them.
struct dib_bytes {
    std::vector<uint8_t> header;
    std::vector<uint8_t> bits;
    dib_picture record(int32_t w, int32_t h) const { return {header, bits, w, h}; }
};

void put32(std::vector<uint8_t>& v, std::size_t at, int32_t x) { std::memcpy(v.data() + at, &x, 4); }

dib_bytes make_dib(int32_t w, int32_t h, uint16_t bits_per_pixel) {
    dib_bytes d;
    d.header.assign(40 + (bits_per_pixel == 8 ? 1024 : 0), 0);
    put32(d.header, 0, 40);
    put32(d.header, 4, w);
    put32(d.header, 8, h);
    std::memcpy(d.header.data() + 14, &bits_per_pixel, 2);
    const std::size_t stride = (std::size_t(w) * bits_per_pixel + 31) / 32 * 4;
    d.bits.assign(stride * std::size_t(h), 0);
    // Bottom-up rows: the top row's first pixel is red, the bottom row's blue.
    const std::size_t px = bits_per_pixel / 8;
    uint8_t* top = d.bits.data() + stride * std::size_t(h - 1);
    uint8_t* bottom = d.bits.data();
    if (bits_per_pixel == 8) {
        d.header[40 + 4 + 2] = 255;  // entry 1 red (B, G, R, 0)
        d.header[40 + 8 + 0] = 255;  // entry 2 blue
        top[0] = 1;
        bottom[0] = 2;
    } else {
        top[2] = 255;
        bottom[0] = 255;
    }
    (void)px;
    return d;
}

TEST(PreviewPicture, DecodedByTheBitCountAndRefusedWhenTheSizesDisagree) {
    for (const uint16_t bpp : {uint16_t(8), uint16_t(24), uint16_t(32)}) {
        SCOPED_TRACE(bpp);
        const dib_bytes d = make_dib(5, 3, bpp);
        const QImage img = DecodePicture(d.record(5, 3));
        ASSERT_EQ(img.size(), QSize(5, 3));
        EXPECT_EQ(img.pixel(0, 0), qRgb(255, 0, 0));
        EXPECT_EQ(img.pixel(0, 2), qRgb(0, 0, 255));
        EXPECT_EQ(img.pixel(4, 1), qRgb(0, 0, 0));
    }
    struct row {
        const char* name;
        dib_bytes bytes;
        int32_t w, h;
    };
    dib_bytes short_bits = make_dib(5, 3, 24);
    short_bits.bits.pop_back();
    dib_bytes short_palette = make_dib(5, 3, 8);
    short_palette.header.resize(40 + 100);
    const row rows[] = {
        {"16 bits", make_dib(5, 3, 16), 5, 3},
        {"1 bit", make_dib(5, 3, 1), 5, 3},
        {"width disagrees", make_dib(5, 3, 24), 6, 3},
        {"height disagrees", make_dib(5, 3, 24), 5, 4},
        {"bits one byte short", short_bits, 5, 3},
        {"palette cut short", short_palette, 5, 3},
        {"top-down height", make_dib(5, 3, 24), 5, -3},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_TRUE(DecodePicture(r.bytes.record(r.w, r.h)).isNull());
    }
    EXPECT_TRUE(DecodePicture({}).isNull());
}

}  // namespace

TEST(ImageMemory, ZeroedImagesAreBlackWritableAndOwnTheirMemory) {
    // Larger than a large page, with rows that are not a whole number of
    // pages, in two formats of different depth.
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_Grayscale8}) {
        QImage image = ZeroedImage({1283, 1031}, format);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(1283, 1031));
        EXPECT_EQ(image.format(), format);
        const uchar* bits = image.constBits();
        EXPECT_EQ(std::count(bits, bits + image.sizeInBytes(), uchar(0)), image.sizeInBytes());
        const QRgb mark = format == QImage::Format_RGB32 ? qRgb(0, 255, 0) : qRgb(7, 7, 7);
        image.setPixel(1282, 1030, mark);
        const QImage copy = image.copy();  // outlives the mapping
        image = QImage();
        EXPECT_EQ(copy.pixel(1282, 1030), mark);
    }
    EXPECT_TRUE(ZeroedImage({0, 5}, QImage::Format_RGB32).isNull());
    EXPECT_TRUE(ZeroedImage({5, 5}, QImage::Format_Invalid).isNull());
}
