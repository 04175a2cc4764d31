// The tools' figures on the board view's screen image: inverted over any
// picture, gone again when drawn twice, the end pixel left out; the snap
// marker's size rule; previews of edit objects painted only where they lie.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "fake_boardcore.h"
#include "fake_canvas.h"
#include "recording_tool_host.h"
#include "services/main_settings.h"
#include "shell/view/image_view.h"
#include "shell/window/unit_value.h"
#include "shell/view/view_overlays.h"
#include "tools/tool_manager.h"

namespace {

using dova::test::fake_boardcore;
using dova::tools::device_point;

constexpr QRgb preview_rgb = 0xFAFAFA;

QImage random_picture(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    std::mt19937 random(1234);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) row[x] = 0xFF000000u | (random() & 0xFFFFFFu);
    }
    return image;
}

// The pixels where two pictures differ, as a box and a count.
struct changes {
    QRect box;
    int count = 0;
    std::vector<QPoint> points;
};
changes changed(const QImage& a, const QImage& b) {
    changes c;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if ((a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF)) {
                c.box |= QRect(x, y, 1, 1);
                ++c.count;
                c.points.emplace_back(x, y);
            }
    return c;
}

void save_screenshot(const QImage& image, const char* name) {
    const std::filesystem::path folder = DOVA_SCREENSHOTS_DIR;
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(image.save(QString::fromStdString((folder / name).string())));
}

// A view of 300 × 200 in a bitmap of side 400, over the recording
// boardcore at 100 pixels per inch (no y flip in the fake's view).
class ViewOverlaysTest : public ::testing::Test {
protected:
    void SetUp() override {
        fake.reset();
        dova::test::fill_boardcore_table(table);
        host.work = &work_token;
        host.view = {300, 200};
        fake.work(&work_token).view = {300, 200, 0.01, 0.0, 0.0};
        manager.attach(host, overlays);
        view.SetScreenSide(400);
        view.resize(300, 200);
        view.links().core = &table;
        view.links().host = &host;
        view.links().tools = &manager;
        overlays.set_tools(&manager);
        view.screen_image() = random_picture(300, 200);
    }
    QImage& screen() { return view.screen_image(); }

    fake_boardcore& fake = fake_boardcore::instance();
    BoardcoreExportTable table;
    main_settings settings;
    int work_token = 0;
    dova::test::recording_tool_host host;
    CImageView view;
    view_overlays overlays{view};
    dova::tools::tool_manager manager{table, settings};
};

TEST_F(ViewOverlaysTest, EveryFigureDrawnTwiceLeavesTheScreenAsItWas) {
    settings.snap_shw_pixs = 1;  // the snap square too
    const device_point p{150, 100};
    const struct row {
        const char* name;
        std::function<void()> draw;
    } rows[] = {
        {"line", [&] { overlays.DrawRubberLine({10, 10}, {200, 150}); }},
        {"rect", [&] { overlays.DrawRubberRect({20, 30}, {120, 90}); }},
        {"small cross", [&] { overlays.DrawSmallCross(p); }},
        {"cursor cross", [&] { overlays.DrawCursorCross(p); }},
        {"snap marker", [&] { overlays.DrawSnapMarker(p); }},
        {"arc", [&] { overlays.DrawRubberArc(p, 40, 30, 250); }},
        {"half circle", [&] { overlays.DrawRubberHalfCircle(p, 25, 45); }},
        {"wide line", [&] {
             dova::tools::overlay_pen_scope wide(overlays, {0xFFFFFF, dova::tools::raster_mode::invert, 3});
             overlays.DrawRubberLine({30, 180}, {280, 20});
         }},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const QImage before = screen().copy();
        r.draw();
        EXPECT_GT(changed(before, screen()).count, 0);
        r.draw();
        // Byte for byte, the unused alpha byte included.
        ASSERT_EQ(screen().sizeInBytes(), before.sizeInBytes());
        EXPECT_EQ(std::memcmp(screen().constBits(), before.constBits(), static_cast<std::size_t>(before.sizeInBytes())), 0);
    }
}

TEST_F(ViewOverlaysTest, ALineLeavesOutItsEndPixel) {
    const QImage before = screen().copy();
    overlays.DrawRubberLine({10, 10}, {20, 10});
    const changes c = changed(before, screen());
    EXPECT_EQ(c.count, 10);
    EXPECT_EQ(c.box, QRect(10, 10, 10, 1));
    // Inverted, whatever the pen's colour.
    EXPECT_EQ(screen().pixel(15, 10) & 0xFFFFFF, ~before.pixel(15, 10) & 0xFFFFFF);
}

TEST_F(ViewOverlaysTest, SnapMarkerHalfSizeStaysWithinItsBounds) {
    const struct row {
        int snap_pixs;
        int half;
    } rows[] = {{20, 18}, {30, 18}, {40, 23}, {60, 22}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.snap_pixs);
        settings.snap_pixs = r.snap_pixs;
        const QImage before = screen().copy();
        overlays.DrawSnapMarker({150, 100});
        const changes c = changed(before, screen());
        EXPECT_EQ(c.box, QRect(150 - r.half, 100 - r.half, 2 * r.half + 1, 2 * r.half + 1));
        overlays.DrawSnapMarker({150, 100});
    }
}

TEST_F(ViewOverlaysTest, ArcRunsCounterClockwiseFromStartPlusSweepToStart) {
    // 0 to 90 degrees in screen terms (y down): right of and below the centre.
    const QImage before = screen().copy();
    overlays.DrawRubberArc({150, 100}, 20, 0, 90);
    const changes c = changed(before, screen());
    ASSERT_GT(c.count, 20);
    EXPECT_GE(c.box.left(), 150);
    EXPECT_GE(c.box.top(), 100);
    EXPECT_LE(c.box.right(), 171);
    EXPECT_LE(c.box.bottom(), 121);
}

TEST_F(ViewOverlaysTest, NothingIsDrawnBeforeTheViewHasAPicture) {
    screen() = QImage();
    overlays.DrawRubberLine({1, 1}, {50, 50});
    overlays.DrawRubberArc({40, 40}, 10, 0, 360);
    EXPECT_TRUE(screen().isNull());
}

host_primitive primitive(int32_t kind, double x1, double y1, double x2 = 0, double y2 = 0, double size = 0) {
    host_primitive p;
    p.kind = kind;
    p.x1 = x1;
    p.y1 = y1;
    p.x2 = x2;
    p.y2 = y2;
    p.size = size;
    return p;
}

TEST_F(ViewOverlaysTest, EditPreviewPaintsEachEntryOnlyWhereItLies) {
    std::vector<geo_point> diamond{{0.6, 1.2}, {0.8, 1.4}, {0.6, 1.6}, {0.4, 1.4}};
    std::vector<geo_point> dots{{1.0, 1.2}, {1.5, 1.4}};
    std::vector<geo_point> thin{{1.8, 1.0}, {1.8, 1.0}, {2.4, 1.1}};
    std::vector<geo_point> triangle{{0.2, 0.2}, {0.3, 0.2}, {0.25, 0.1}};
    std::vector<arc_vertex> curve(2);
    curve[0] = {0.0, 2.5, 0.8, 0.3, 0.0, 180.0};  // half of a circle about (2.5, 0.8)
    curve[1] = {0.0, 2.5, 0.8, 0.0, 0.0, 0.0};    // its centre, a plain node

    struct entry {
        const char* name;
        host_primitive record;
        QRect box;  // in view pixels before the offset; empty: nothing drawn
    };
    std::vector<entry> entries = {
        {"round", primitive(1, 0.5, 0.5, 0, 0, 0.2), QRect(QPoint(40, 40), QPoint(60, 60))},
        {"rectangle", primitive(2, 1.0, 0.3, 1.4, 0.6), QRect(QPoint(100, 30), QPoint(140, 60))},
        {"clear rectangle", primitive(-2, 1.6, 0.1, 1.7, 0.2), QRect(QPoint(160, 10), QPoint(170, 20))},
        {"track", primitive(3, 1.8, 0.5, 2.1, 0.5, 0.1), QRect(QPoint(175, 45), QPoint(215, 55))},
        {"polygon", primitive(4, 0, 0), QRect(QPoint(40, 120), QPoint(80, 160))},
        {"curve", primitive(5, 0, 0), QRect(QPoint(235, 65), QPoint(265, 95))},
        {"dots", primitive(11, 0, 0, 0, 0, 0.06), QRect(QPoint(97, 117), QPoint(153, 143))},
        {"thin line", primitive(11, 0, 0, 0, 0, 0.01), QRect(QPoint(180, 100), QPoint(240, 110))},
        {"triangle", primitive(13, 0, 0), QRect(QPoint(20, 10), QPoint(30, 20))},
        {"other kind", primitive(7, 2.6, 1.6, 2.8, 1.8, 0.1), QRect()},
    };
    entries[4].record.points = diamond.data();
    entries[4].record.count = 4;
    entries[5].record.arcs = curve.data();
    entries[5].record.count = 2;
    entries[6].record.points = dots.data();
    entries[6].record.count = 2;
    entries[7].record.points = thin.data();
    entries[7].record.count = 3;
    entries[8].record.points = triangle.data();
    entries[8].record.count = 3;
    std::vector<host_primitive> records;
    for (const entry& e : entries) records.push_back(e.record);

    const QPoint offset(5, -3);
    overlays.DrawEditPreviewShapes({270, 180}, records, {0.0, 0.0}, {offset.x(), offset.y()});
    save_screenshot(screen(), "view_edit_preview.png");

    std::vector<int> hits(entries.size(), 0);
    int strays = 0;
    for (int y = 0; y < screen().height(); ++y)
        for (int x = 0; x < screen().width(); ++x) {
            if ((screen().pixel(x, y) & 0xFFFFFF) != preview_rgb) continue;
            bool placed = false;
            for (std::size_t k = 0; k < entries.size(); ++k)
                if (!entries[k].box.isNull() &&
                    entries[k].box.translated(offset).adjusted(-1, -1, 1, 1).contains(x, y)) {
                    ++hits[k];
                    placed = true;
                }
            if (!placed) ++strays;
        }
    EXPECT_EQ(strays, 0);
    for (std::size_t k = 0; k < entries.size(); ++k)
        if (!entries[k].box.isNull()) {
            EXPECT_GT(hits[k], 0) << entries[k].name;
        }
    // The filled triangle is filled.
    EXPECT_EQ(screen().pixel(QPoint(25, 17) + offset) & 0xFFFFFF, preview_rgb);
    // The preview replaced the picture: the random pixels are gone.
    EXPECT_EQ(screen().pixel(1, 1), view.screen_image().pixel(2, 2));
}

TEST_F(ViewOverlaysTest, SeenFromBelowAPreviewLiesMirroredWithTheBoard) {
    // The board is shown with every row reversed; the preview is drawn in
    // boardcore's unmirrored pixels and shown the same way, so it stays on
    // the object it previews: view column x shows unmirrored column 299 - x.
    host.bottom_side = true;
    const host_primitive rectangle[] = {primitive(2, 1.0, 0.3, 1.4, 0.6)};  // columns 100-140, rows 30-60
    overlays.DrawEditPreviewShapes({150, 100}, rectangle, {0.0, 0.0}, {0, 0});
    const QRect mirrored = QRect(QPoint(299 - 140, 30), QPoint(299 - 100, 60)).adjusted(-1, -1, 1, 1);
    int inside = 0, outside = 0;
    for (int y = 0; y < screen().height(); ++y)
        for (int x = 0; x < screen().width(); ++x)
            if ((screen().pixel(x, y) & 0xFFFFFF) == preview_rgb) ++(mirrored.contains(x, y) ? inside : outside);
    EXPECT_GT(inside, 0);
    EXPECT_EQ(outside, 0);
}

TEST_F(ViewOverlaysTest, WideLinePreviewDrawsTheRunAndTheMarks) {
    const std::vector<geo_point> points{{0.5, 0.5}, {1.5, 0.5}};
    host.clear_log();
    overlays.DrawWideLinePreview(points, {1.5, 1.5}, {150, 150});
    // Without the option panel the width is 0: plain lines, each end pixel left out.
    EXPECT_EQ(screen().pixel(100, 50) & 0xFFFFFF, preview_rgb);
    EXPECT_EQ(screen().pixel(150, 100) & 0xFFFFFF, preview_rgb);
    EXPECT_NE(screen().pixel(100, 100) & 0xFFFFFF, preview_rgb);
    // The marks come over the preview.
    const auto& log = host.log();
    EXPECT_NE(std::find(log.begin(), log.end(), "DrawEditCentreObjects()"), log.end());
}

TEST_F(ViewOverlaysTest, FiguresShowOverTheBoardPicture) {
    // Copper blocks on boardcore's canvas, shown as the view shows a board.
    dova::test::fake_canvas canvas(400, 400);
    constexpr uint32_t copper = 0xC89628;
    canvas.set_palette(1, copper);
    for (int y = 100; y < 300; ++y)
        for (int x = 50; x < 350; ++x)
            if ((x / 40 + y / 40) % 2 == 0) canvas.set_pixel(x, y, 1);
    fake.hand_canvas(&work_token, canvas.get());
    view.paint_now();
    const QImage board = screen().copy();
    ASSERT_EQ(board.size(), QSize(300, 200));

    // A moved object's preview, then the rubber figures over it.
    const host_primitive moved[] = {primitive(2, 0.3, 0.3, 1.1, 0.9), primitive(1, 1.6, 1.0, 0, 0, 0.5)};
    overlays.DrawEditPreviewShapes({150, 100}, moved, {0.0, 0.0}, {0, 0});
    overlays.DrawRubberRect({40, 140}, {260, 180});
    overlays.DrawSnapMarker({200, 60});
    overlays.DrawRubberArc({240, 60}, 30, 0, 270);
    save_screenshot(screen(), "view_overlays.png");

    // The preview lies over copper and background alike; the rubber band
    // inverts whatever it crosses.
    EXPECT_EQ(screen().pixel(30, 60) & 0xFFFFFF, preview_rgb);
    for (int x : {60, 100, 140}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(screen().pixel(x, 140) & 0xFFFFFF, ~board.pixel(x, 140) & 0xFFFFFF);
    }
    EXPECT_NE(changed(board, screen()).count, 0);
}

TEST(FormatUnitValue, DecimalsFollowTheDisplayUnit) {
    EXPECT_EQ(FormatUnitValue(1.5, 1000.0), "1.50");
    EXPECT_EQ(FormatUnitValue(1.5, 25.4), "1.5000");
    EXPECT_EQ(FormatUnitValue(1.5, 1.0), "1.50000");
    EXPECT_EQ(FormatUnitValue(-0.000004, 1.0), "-0.00000");
    // The largest doubles are written out whole.
    EXPECT_EQ(FormatUnitValue(1e300, 1000.0).size(), 304u);
}

}  // namespace
