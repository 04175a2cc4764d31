// The board view over the fake boardcore and the recording host: the
// picture with the pads-from-image picture underneath, mouse moves into the
// tools, print frame drags, measure lines, and the preview view.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fake_boardcore.h"
#include "fake_canvas.h"
#include "shell/view/board_redraw.h"
#include "shell/view/image_view.h"
#include "shell/view/image_view2.h"
#include "tool_fixture.h"
#include "ui_test_support.h"

namespace {

using dova::test::call_journal;
using dova::test::fake_canvas;
using dova::test::recording_tool;
using dova::tools::tool_id;
using X = boardcore_export;

constexpr QRgb white = 0xFFFFFFFF;

// The view maps a board point to ((10 + 600 x), (20 - 600 y)) pixels: y up
// on the board, down on the screen, as boardcore's view does.
void lp_to_dp_600(void*, geo_point* board, int32_t* device, int32_t n) {
    // Device coordinates are written as x, y pairs in one flat array, so point i fills slots 2i
    // and 2i + 1. The board origin lands on (10, 20), and a point 1/60 right and 1/60 up lands ten
    // pixels right and ten pixels higher, on (20, 10).
    for (int32_t i = 0; i < n; ++i) {
        device[2 * i] = static_cast<int32_t>(10 + board[i].x * 600);
        device[2 * i + 1] = static_cast<int32_t>(20 - board[i].y * 600);
    }
}

class BoardViewTest : public dova::test::tool_fixture {
protected:
    void SetUp() override {
        // The tests compare uncovered pixels with white, so this entry must be white before the
        // first paint.
        settings.EnvColorTable.entries[4] = 0xFFFFFF;  // white background
        links.core = &table;
        links.host = &host;
        links.tools = &manager;
        links.sync_layer_list = [this] { ++syncs; };
        links.frames = &frames;
        // A 40 x 30 view centred in the 64-pixel square starts at bitmap (12, 17), since (64 - 40)
        // / 2 = 12 and (64 - 30) / 2 = 17. The pixel arithmetic of the tests below rests on these
        // two sizes.
        view.SetScreenSide(64);
        host.view = {40, 30};
    }
    // Kept out of SetUp so that a test can first fill in further links, such as the under picture
    // or the caption text.
    void attach() { view.Attach(links); }

    std::vector<std::string> whiteline_calls() const { return fake_calls_named("_dra_whiteline_lp"); }

    // Delivers the move synchronously and straight to the widget, so the view needs neither to be
    // shown nor to have the real cursor over it.
    void move_to(QPoint p, Qt::MouseButtons buttons = Qt::NoButton, Qt::KeyboardModifiers keys = Qt::NoModifier) {
        QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(view.mapToGlobal(p)), Qt::NoButton, buttons, keys);
        QApplication::sendEvent(&view, &e);
    }
    // Keeps only the journal entries that start with the tool's move handler; the journal also
    // records other calls, such as the host's paints.
    std::vector<std::string> tool_moves() const {
        std::vector<std::string> out;
        for (const std::string& l : journal)
            if (l.rfind("recording_tool.OnMouseMove", 0) == 0) out.push_back(l);
        return out;
    }

    // Members are destroyed in reverse order, so the view goes first, while the links and the
    // print frames it was attached to still exist.
    board_view_links links;
    print_frame_drag frames;
    int syncs = 0;
    CImageView view;
};

TEST_F(BoardViewTest, PadsFromImagePictureShowsWhereTheBoardLeftTheBackground) {
    raster_canvas* c = fake.make_canvas(&work_token, 64, 64);
    // A red block across the picture's lower right corner (bitmap columns
    // 30..33, rows 34..38; the canvas stores rows bottom-up).
    uint8_t* palette = c->info + raster_palette_offset;
    // Palette entries are four bytes, blue first, so byte 4 + 2 is the red of entry 1. The other
    // entries and pixels are left as the fake made them and are expected to show as background.
    palette[4 + 2] = 255;  // entry 1 red
    // Counting from the top, bitmap row 34 is memory row 63 - 34 = 29.
    for (int r = 34; r <= 38; ++r)
        for (int col = 30; col <= 33; ++col) c->bits[std::size_t(63 - r) * c->stride + std::size_t(col)] = 1;
    table._LPtoDPex = &lp_to_dp_600;

    QImage picture(10, 10, QImage::Format_RGB32);
    // Red grows with the column and green with the row, so each pixel has its own colour and a
    // shifted, flipped or transposed picture fails the comparison.
    for (int u = 0; u < 10; ++u)
        for (int v = 0; v < 10; ++v) picture.setPixel(v, u, qRgb(20 * v, 20 * u, 100));
    const QImage* under = &picture;
    // The lambda captures the pointer by reference, so the test can later switch to an empty
    // picture or to none without attaching again.
    links.under_picture = [&] { return under; };
    attach();

    // Visible offset (12, 17); the picture's corners (10, 20) and (20, 10)
    // land on bitmap (22, 37) and (32, 27): rows 27..36, columns 22..31.
    const auto expected = [&](int x, int y) -> QRgb {
        const int col = x + 12, r = y + 17;
        // The block is tested before the picture because the board covers it where they overlap.
        // View pixel (18, 17) is bitmap (30, 34), which lies in both, and must be red.
        if (col >= 30 && col <= 33 && r >= 34 && r <= 38) return qRgb(255, 0, 0);
        if (r >= 27 && r <= 36 && col >= 22 && col <= 31) return picture.pixel(col - 22, r - 27);
        return white;
    };
    view.paint_now();
    const QImage top = view.screen_image();
    ASSERT_EQ(top.size(), QSize(40, 30));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) ASSERT_EQ(top.pixel(x, y), expected(x, y)) << x << "," << y;
    dova::test::save_picture(top.scaled(top.size() * 8), "board_view_under_picture");

    // Seen from below the whole row turns, the picture with it (the
    // visible part is centred, so it turns in place).
    host.bottom_side = true;
    // The margins are equal, 12 columns on each side, so bitmap columns 12..51 mirror onto
    // themselves and a plain horizontal flip of the earlier image is the exact result.
    view.paint_now();
    EXPECT_EQ(view.screen_image(), top.mirrored(true, false));
    host.bottom_side = false;

    // A picture of no size, or none at all, changes nothing.
    const QImage empty;
    under = &empty;
    view.paint_now();
    const QImage without_picture = view.screen_image();
    under = nullptr;
    view.paint_now();
    EXPECT_EQ(view.screen_image(), without_picture);
    // View pixel (11, 11) is bitmap (23, 28), which the picture covered before, so white here
    // proves that it is gone.
    EXPECT_EQ(without_picture.pixel(11, 11), white);
}

TEST_F(BoardViewTest, CaptionFollowsTheTipsFlagAndTheStatusText) {
    std::u16string status = u"Top 1:1";
    links.caption_text = [&] { return status; };
    view.SetScreenSide(400);
    host.view = {400, 100};
    attach();
    // Samples only the two outermost columns, which the centred text does not reach, and then the
    // first row below the band, so a band that is too tall fails as well.
    const auto band_black = [&] {
        view.paint_now();
        const QImage& s = view.screen_image();
        for (int y = 0; y < caption_band_rows; ++y)
            if (s.pixel(0, y) != 0xFF000000 || s.pixel(399, y) != 0xFF000000) return false;
        return s.pixel(0, caption_band_rows) == white;
    };
    EXPECT_FALSE(band_black()) << "flag clear";
    // Text alone was not enough above; the band needs both the flag and a non-empty text, and both
    // are asked for again at each paint.
    manager.view_tips = true;
    EXPECT_TRUE(band_black());
    status.clear();
    EXPECT_FALSE(band_black()) << "no text";
}

TEST_F(BoardViewTest, HostileCanvasesKeepTheShownPicture) {
    raster_canvas* good = fake.make_canvas(&work_token, 64, 64);
    good->info[raster_palette_offset + 4 + 1] = 200;  // entry 1 green
    // Fills the 20 lowest rows, bitmap rows 44..63. The view shows rows 17..46, so its last three
    // rows are green and the kept picture differs from a plain background.
    std::memset(good->bits, 1, std::size_t(good->stride) * 20);
    attach();
    view.paint_now();
    const QImage before = view.screen_image();
    fake_canvas bad(8, 8);
    // Only the depth is changed; the canvas is otherwise small enough for the view's square.
    bad.get()->bit_count = 16;
    fake.hand_canvas(&work_token, bad.get());
    view.paint_now();
    EXPECT_EQ(view.screen_image(), before);
    fake.hand_canvas(&work_token, nullptr);
    view.paint_now();
    EXPECT_EQ(view.screen_image(), before);
}

TEST_F(BoardViewTest, RepeatedPositionReachesTheToolOnce) {
    manager.replace_tool(tool_id::select, std::make_unique<recording_tool>(manager, journal));
    attach();
    move_to({30, 40});
    move_to({30, 40});
    // The new position reaches the tool with Shift held. The next move differs from it only in the
    // released key and is dropped, so positions alone are compared.
    move_to({31, 40}, Qt::NoButton, Qt::ShiftModifier);
    move_to({31, 40});
    EXPECT_EQ(tool_moves(),
              (std::vector<std::string>{"recording_tool.OnMouseMove(30,40)", "recording_tool.OnMouseMove(31,40)"}));
    EXPECT_EQ(syncs, 0);
}

TEST_F(BoardViewTest, MiddleDragMovesEveryPrintFrameByTheBoardDistance) {
    manager.replace_tool(tool_id::select, std::make_unique<recording_tool>(manager, journal));
    frames.frames = {{1.0, 1.0, 0}, {2.0, 3.0, 1}};
    frames.shown = true;
    // The drag distance is measured from this point, as if the previous move had ended at pixel
    // (40, 50).
    frames.last = board_of(40, 50);
    attach();
    dova::tools::device_point d;
    geo_point to;
    // The expected distance uses the same snapping as the tools, so the test holds whatever the
    // snap does to (60, 90).
    manager.SnapMousePoint(60, 90, d, to);
    move_to({60, 90}, Qt::MiddleButton);
    const double dx = to.x - board_of(40, 50).x, dy = to.y - board_of(40, 50).y;
    EXPECT_DOUBLE_EQ(frames.frames[0].x, 1.0 + dx);
    EXPECT_DOUBLE_EQ(frames.frames[0].y, 1.0 + dy);
    EXPECT_DOUBLE_EQ(frames.frames[1].x, 2.0 + dx);
    EXPECT_DOUBLE_EQ(frames.frames[1].y, 3.0 + dy);
    EXPECT_EQ(frames.frames[1].pen, 1);
    // The last point moves along with the frames, so the next move adds only its own distance and
    // not the whole drag again.
    EXPECT_DOUBLE_EQ(frames.last.x, to.x);
    // Redrawn, the layer list resynchronised, then the tool has the move.
    const std::size_t paint = position(journal, "PaintBoardView()");
    EXPECT_LT(paint, position(journal, "recording_tool.OnMouseMove(60,90)"));
    EXPECT_EQ(syncs, 1);

    // Without shown frames the drag moves nothing.
    frames.shown = false;
    // The second count shows that a middle drag resynchronises the layer list even when there are
    // no frames to move.
    move_to({70, 90}, Qt::MiddleButton);
    EXPECT_DOUBLE_EQ(frames.frames[0].x, 1.0 + dx);
    EXPECT_EQ(syncs, 2);
}

TEST_F(BoardViewTest, AViewThatCannotBeSeenComposesAtItsFirstPaintOrReader) {
    raster_canvas* c = fake.make_canvas(&work_token, 64, 64);
    c->info[raster_palette_offset + 4 + 2] = 255;  // entry 1 red
    attach();
    // Each composition takes boardcore's image once, so the number of these calls counts the
    // compositions.
    const auto takes = [&] { return fake_calls_named("_getBmpPtr").size(); };
    const QPoint o = VisibleOffset(64, {40, 30});

    fake.clear_log();
    view.paint_now();
    EXPECT_EQ(takes(), 0u) << "hidden: nothing would show the picture";
    // The picture read later is boardcore's image as it is then.
    c->bits[std::size_t(63 - o.y()) * c->stride + std::size_t(o.x())] = 1;
    EXPECT_EQ(view.screen_image().pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(takes(), 1u);
    view.screen_image();
    EXPECT_EQ(takes(), 1u) << "composed once";

    // Overlays drawn while a composition waits land on that composition, in
    // order; a later paint_now() drops them, as its composition would.
    const auto dot = [](QPoint p, QRgb c) { return [=](QImage& image) { image.setPixel(p, c); }; };
    view.paint_now();
    // Drawing returns true while the composition is still pending and does not force it: the count
    // of takes stays at 1 until the picture is read.
    EXPECT_TRUE(view.DrawOnScreenImage(dot({1, 1}, qRgb(0, 0, 255))));
    EXPECT_TRUE(view.DrawOnScreenImage(dot({1, 1}, qRgb(0, 255, 0))));
    EXPECT_TRUE(view.DrawOnScreenImage(dot({2, 2}, qRgb(0, 0, 255))));
    EXPECT_EQ(takes(), 1u);
    EXPECT_EQ(view.screen_image().pixel(1, 1), qRgb(0, 255, 0));
    EXPECT_EQ(view.screen_image().pixel(2, 2), qRgb(0, 0, 255));
    view.paint_now();
    EXPECT_TRUE(view.DrawOnScreenImage(dot({3, 3}, qRgb(0, 0, 255))));
    view.paint_now();
    // The dot at (3, 3) was queued before the second paint_now() and is dropped. The dot at (2, 2)
    // had been drawn into the earlier composition, which the new one replaces.
    EXPECT_EQ(view.screen_image().pixel(3, 3), white);
    EXPECT_EQ(view.screen_image().pixel(2, 2), white);

    view.resize(40, 30);
    view.show();
    // Exposure arrives asynchronously from the window system, so this waits up to about a second,
    // in steps of 10 ms, before the assertion decides.
    for (int i = 0; i < 100 && !(view.windowHandle() && view.windowHandle()->isExposed()); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(view.windowHandle() && view.windowHandle()->isExposed());
    // Lets the paints caused by showing the window finish, so that the log cleared next counts
    // only the explicit paint_now().
    QCoreApplication::processEvents();
    fake.clear_log();
    view.paint_now();
    EXPECT_EQ(takes(), 1u) << "shown: composed at once";
    view.hide();
}

TEST_F(BoardViewTest, OddMeasurePointsDrawOnlyCompletePairs) {
    // Five points make two segments; the fifth, (9, 9), has no partner and must not reach
    // boardcore.
    manager.measure_segments = {{0.5, 0.25}, {1, 2}, {-1, 0.125}, {3, 4}, {9, 9}};
    attach();
    view.paint_now();
    view.screen_image();  // the hidden view composes when its picture is read
    EXPECT_EQ(whiteline_calls(), (std::vector<std::string>{"_dra_whiteline_lp(ptr,0.5,0.25,1,2,-1)",
                                                            "_dra_whiteline_lp(ptr,-1,0.125,3,4,-1)"}));
    // The lines go into boardcore's image before it is taken.
    const auto& log = fake.log();
    const auto last_line = std::find(log.rbegin(), log.rend(), "_dra_whiteline_lp(ptr,-1,0.125,3,4,-1)");
    const auto take = std::find_if(log.rbegin(), log.rend(), [](const std::string& l) { return l.rfind("_getBmpPtr", 0) == 0; });
    // Both searches run from the end of the log, so the smaller reverse iterator is the later
    // call: the image was taken after the last line was drawn.
    EXPECT_LT(take, last_line);
}

// A 24-bit picture record, bottom-up, with its size.
struct stored_dib {
    std::vector<uint8_t> header = std::vector<uint8_t>(40, 0);
    std::vector<uint8_t> bits;
    dib_picture record{};
    stored_dib(int32_t w, int32_t h) {
        const int32_t size = 40;
        const uint16_t bpp = 24;
        std::memcpy(header.data(), &size, 4);
        std::memcpy(header.data() + 4, &w, 4);
        std::memcpy(header.data() + 8, &h, 4);
        std::memcpy(header.data() + 14, &bpp, 2);
        // DIB rows are padded to a multiple of four bytes: 30 pixels need 90 bytes and take 92.
        const std::size_t stride = (std::size_t(w) * 3 + 3) / 4 * 4;
        bits.assign(stride * std::size_t(h), 0);
        for (int32_t y = 0; y < h; ++y)  // row y from the top
            for (int32_t x = 0; x < w; ++x) {
                // Rows are stored bottom-up, so row 0 from the top goes to the end of the buffer.
                uint8_t* p = bits.data() + std::size_t(h - 1 - y) * stride + std::size_t(x) * 3;
                p[0] = uint8_t(100);     // B
                p[1] = uint8_t(8 * y);   // G
                p[2] = uint8_t(8 * x);   // R
            }
        // Built last, once both buffers have their final size and contents.
        record = {header, bits, w, h};
    }
};

class PreviewViewTest : public BoardViewTest {
protected:
    // Grabbing renders the widget at once without showing it. The conversion to RGB32 gives opaque
    // pixels that compare directly with qRgb values.
    QImage shown(CImageView2& v) {
        v.resize(12, 10);
        return v.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    named_preview_selection selection;
};

TEST_F(PreviewViewTest, NegativeIndexAsksNothingAndStoredPictureShowsWhateverTheIndex) {
    CImageView2 v(&table, &host, nullptr, &selection);
    v.area_width = 12;
    v.area_height = 10;
    selection.index = -1;
    fake.clear_log();
    (void)shown(v);
    EXPECT_TRUE(v.last_picture().isNull());
    EXPECT_TRUE(fake_calls_named("_select_Named").empty());
    v.mode = CImageView2::mode_named_part;
    (void)shown(v);
    EXPECT_TRUE(fake_calls_named("_select_Named_Part").empty());

    // Mode 3: a picture larger than the view shows its top left part.
    const stored_dib big(30, 20);
    selection.stored = &big.record;
    // A negative index stopped both named modes above; the stored picture must appear in spite of
    // it.
    selection.index = -7;
    v.mode = CImageView2::mode_stored_picture;
    const QImage img = shown(v);
    dova::test::save_picture(img.scaled(img.size() * 8), "preview_view_stored");
    // The picture is neither scaled nor centred: view pixel (x, y) is picture pixel (x, y), whose
    // red is 8x and green 8y.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x) ASSERT_EQ(img.pixel(x, y), qRgb(8 * x, 8 * y, 100)) << x << "," << y;
    EXPECT_TRUE(fake_calls_named("_select_Named").empty());
}

TEST_F(PreviewViewTest, NamedObjectAndPartPicturesComeFromBoardcoreAtTheAreaSize) {
    CImageView2 v(&table, &host, nullptr, &selection);
    v.area_width = 12;
    v.area_height = 10;
    selection.index = 2;
    fake_canvas canvas(6, 4);
    canvas.set_palette(1, 0xFF8000);  // orange
    canvas.set_pixel(0, 3, 1);        // top left: the canvas stores the top row last
    // The export returns the canvas address as a 64-bit integer, so the script hands over the
    // pointer in that form.
    fake.script<X::_select_Named>(static_cast<int64_t>(reinterpret_cast<intptr_t>(canvas.get())));
    fake.script<X::_select_Named_Part>(static_cast<int64_t>(reinterpret_cast<intptr_t>(canvas.get())));
    fake.clear_log();
    QImage img = shown(v);
    EXPECT_EQ(fake_calls_named("_select_Named"), (std::vector<std::string>{"_select_Named(ptr,3,2,12,10,null,null)"}));
    EXPECT_EQ(img.pixel(0, 0), qRgb(255, 128, 0));
    // The area size is only what boardcore is asked for; the picture keeps the size of the canvas
    // that came back.
    EXPECT_EQ(v.last_picture().size(), QSize(6, 4));

    v.mode = CImageView2::mode_named_part;
    img = shown(v);
    EXPECT_EQ(fake_calls_named("_select_Named_Part"),
              (std::vector<std::string>{"_select_Named_Part(ptr,3,2,12,10,0,0,null,null,null,null,null)"}));
    EXPECT_EQ(img.pixel(0, 0), qRgb(255, 128, 0));

    // Other modes draw nothing; a canvas boardcore did not give draws nothing.
    v.mode = 2;
    (void)shown(v);
    // The earlier part picture is dropped, unlike in the board view, which keeps its last picture
    // when a canvas is unusable.
    EXPECT_TRUE(v.last_picture().isNull());
    v.mode = CImageView2::mode_named_object;
    fake.script<X::_select_Named>(0);
    (void)shown(v);
    EXPECT_TRUE(v.last_picture().isNull());
}

TEST_F(BoardViewTest, SyncLayerListRepaintsOnlyWhenACountChanged) {
    int repaints = 0;
    const auto repaint = [&] { ++repaints; };
    EXPECT_FALSE(SyncLayerList(table, &work_token, {}, repaint));

    fake.work(&work_token).layers = {{"top", 1}, {"bottom", 1}};
    fake.work(&work_token).layers[0].item_count = 5;
    std::vector<layer_para_ex> records(2);
    // The records serve as the memory of the last sync: differing counts are copied into them and
    // one repaint follows, so the same call repeated finds no difference and returns false.
    EXPECT_TRUE(SyncLayerList(table, &work_token, records, repaint));
    EXPECT_EQ(repaints, 1);
    EXPECT_EQ(records[0].item_count, 5);
    EXPECT_FALSE(SyncLayerList(table, &work_token, records, repaint));
    EXPECT_EQ(repaints, 1);
    fake.work(&work_token).layers[1].selected_count = 2;
    EXPECT_TRUE(SyncLayerList(table, &work_token, records, repaint));
    EXPECT_EQ(records[1].selected_count, 2);
    EXPECT_EQ(repaints, 2);
}

TEST_F(BoardViewTest, PartColourCallbackWorksOnTheBoundViewAndIsInertUnbound) {
    fake_canvas canvas(4, 4);
    canvas.set_palette(1, 0x00C800);
    canvas.set_pixel(0, 3, 1);
    fake.hand_canvas(&work_token, canvas.get());
    attach();
    // The square and the view are both 4 x 4, matching the canvas.
    view.SetScreenSide(4);
    host.view = {4, 4};
    board_picture& picture = view.picture();
    picture.pass_counter = 0;
    fake.clear_log();
    // The callback takes no arguments, so it reaches the picture and boardcore through the binding
    // made when the view was attached. One run counts one pass and clears boardcore's image once
    // for the next layer.
    PartColourDrawCallback();
    EXPECT_EQ(picture.pass_counter, 1);
    EXPECT_EQ(fake_calls_named("_clearImage").size(), 1u);

    BindPartColourCallback(nullptr, nullptr, nullptr);
    PartColourDrawCallback();
    // Still one clear in total: the unbound callback returned without touching boardcore.
    EXPECT_EQ(fake_calls_named("_clearImage").size(), 1u);
}

}  // namespace
