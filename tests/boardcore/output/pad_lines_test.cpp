// The pad-lines file: scan lines and strokes read back from the file, the
// bytes the format fixes, polarity, wide boards, and gerbv's picture of the
// strokes against the pads.
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "board_pictures.h"
#include "fixture_board.h"
#include "fs/fs.h"
#include "output/writers/pad_lines_writer.h"
#include "test_support.h"

using namespace dova::boardcore;
using namespace dova::test;
namespace fs = std::filesystem;

namespace {

// Pads stand on the polygon library's grid of 1e-6 in (2.54e-5 mm).
constexpr double grid_mm = 3e-5;

// x1 and x2 are where the pen's centre starts and stops, so the paint reaches half a pen further
// at both ends.
struct stroke_mm {
    double x1, x2, y;
};

// The strokes of a pad-lines file in millimetres, each a D02 move and a
// G01 D01 draw on one height; a line of any other form fails the test.
std::vector<stroke_mm> strokes_of(const std::string& text, int32_t int_digits = 3) {
    // A number has int_digits integer digits and five decimals without a point, the sign not
    // counted: with 3, X01270000 has eight digits and value() reads it as 12.7.
    const std::string n = "(-?\\d{" + std::to_string(int_digits + 5) + "})";
    const std::regex move("X" + n + "Y" + n + "D02\\*"), draw("G01\\*X" + n + "Y" + n + "D01\\*");
    std::vector<stroke_mm> out;
    std::vector<std::string> lines;
    for (size_t at = 0, end; at < text.size(); at = end + 1) {
        end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
    }
    const auto value = [](const std::string& s) { return std::stod(s) / 1e5; };
    for (size_t i = 0; i < lines.size(); ++i) {
        std::smatch m, d;
        if (!std::regex_match(lines[i], m, move)) continue;
        // The length test comes first so that a move on the last line does not read past the
        // vector. EXPECT_TRUE lets the function go on, so the next line has to skip a move without
        // a draw: std::stod would throw on its empty groups.
        EXPECT_TRUE(i + 1 < lines.size() && std::regex_match(lines[i + 1], d, draw)) << lines[i];
        if (d.empty()) continue;
        EXPECT_EQ(m[2].str(), d[2].str()) << "a stroke that is not level";
        out.push_back({value(m[1]), value(d[1]), value(m[2])});
        // Steps over the draw just used; the loop's own step then lands on the line after the
        // pair.
        ++i;
    }
    return out;
}

std::string text_of(const fs::path& file) { return dova::platform::read_file(file).value_or(std::string("no file")); }

// A document whose first layer holds what fill puts there.
template <class Fill>
std::unique_ptr<pcb_work> pads_document(Fill fill) {
    // The layer has to exist before fill runs, as fill gets a reference to layer 0 and puts its
    // items there.
    std::unique_ptr<pcb_work> w = pcb_work::init_detached();
    w->add_layer("top", 11);
    fill(*w->layer(0));
    return w;
}

// A rectangle pad with its lower left corner at the origin [mm].
auto rect_pad_mm(double w, double h) {
    // The lambda copies w and h because it is called after this function has returned. The pad is
    // given by its centre, hence the halves.
    return [=](gbr_layer& l) { add_rect_pad(l, {w / 2 * mm, h / 2 * mm}, w * mm, h * mm); };
}

TEST(PadLines, ScanLinesAndStrokesOfRectanglePads) {
    // Lines start half a pen below the top edge and step down by the pen: 1 - 0.15 = 0.85, then
    // 0.55 and 0.25. That paints down to 0.10, so a last line at half a pen, 0.15, covers the
    // rest. At height 0.9 the third line already stands at 0.15. A pad 0.25 wide would need ends
    // at 0.15 and 0.10, which cross, so it gets none.
    const struct row {
        const char* name;
        double width, height, pen;  // mm
        std::vector<double> lines;  // heights above the bottom edge [mm], top first
        bool strokes;
    } rows[] = {
        {"2 x 1 at 0.3: last line only 0.1 below", 2, 1, 0.3, {0.85, 0.55, 0.25, 0.15}, true},
        {"height a multiple of the pen: no extra line", 2, 0.9, 0.3, {0.75, 0.45, 0.15}, true},
        {"lower than the pen: one line", 2, 0.2, 0.3, {0.15}, true},
        {"narrower than the pen: no stroke", 0.25, 1, 0.3, {}, false},
    };
    const dova::platform::temp_folder folder;
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const auto w = pads_document(rect_pad_mm(r.width, r.height));
        const fs::path file = folder.path() / "pads.pph";
        ASSERT_EQ(w->write_pad_lines_gerber(file.c_str(), r.pen * mm), 1);
        const std::vector<stroke_mm> got = strokes_of(text_of(file));
        if (!r.strokes) {
            EXPECT_TRUE(got.empty());
            continue;
        }
        ASSERT_EQ(got.size(), r.lines.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].y, r.lines[i], grid_mm) << i;
            // The ends are drawn in by half a pen so that the paint stops at the pad's edges: 0.15
            // and 1.85 for the 2 mm pad.
            EXPECT_NEAR(got[i].x1, r.pen / 2, grid_mm) << i;
            EXPECT_NEAR(got[i].x2, r.width - r.pen / 2, grid_mm) << i;
        }
    }
}

TEST(PadLines, TheFileAsTheFormatFixesIt) {
    const dova::platform::temp_folder folder;
    const fs::path file = folder.path() / "pen.pph";
    // A zero, negative or NaN pen is no error: the file is still written, with a pen of 0.00254 mm
    // (0.0001 in).
    for (double pen : {0.0, -1.0, std::nan("")}) {
        const auto w = pads_document(rect_pad_mm(2, 1));
        ASSERT_EQ(w->write_pad_lines_gerber(file.c_str(), pen), 1);
        const std::string text = text_of(file);
        const std::string header =
            "%FSTAX35Y35*%\n%MOMM*%\n%SFA1.000B1.000*%\n%MIA0B0*%\n%IPPOS*%\n%ADD10C,0.00254*%\n"
            "%LNPADS*%\n%LPD*%\nG54D10*\n";
        EXPECT_EQ(text.rfind("G04 ", 0), 0u);
        // The first line is checked only for its G04 start, so the fixed header is compared from
        // behind the first line break.
        EXPECT_EQ(text.compare(text.find('\n') + 1, header.size(), header), 0) << text.substr(0, 200);
        EXPECT_EQ(text.rfind("M02*\n"), text.size() - 5);
        EXPECT_EQ(text.find('\r'), std::string::npos);
    }
    EXPECT_EQ(pad_line_coord_text({0.5, -0.25}, 3), "X01270000Y-00635000");
    // -3e-7 in is -0.762 of the last digit. Rounding would give -1; the expected zeros show that
    // the value is cut off, while its sign stays.
    EXPECT_EQ(pad_line_coord_text({-3e-7, 0.0}, 3), "X-00000000Y00000000");
    EXPECT_EQ(pad_line_coord_text({1.0, 1000.0 / 25.4}, 4), "X002540000Y100000000");
    EXPECT_EQ(pad_lines_int_digits(999.99 * mm), 3);
    EXPECT_EQ(pad_lines_int_digits(1200 * mm), 4);
    EXPECT_EQ(pad_lines_int_digits(999999 * mm), 6);
    // From 3 digits upwards the count follows the largest coordinate; 0 says that none fits.
    EXPECT_EQ(pad_lines_int_digits(1.0001e6 * mm), 0);
}

TEST(PadLines, ARingIsClosedOnce) {
    const std::vector<geo_point> open{{0, 0}, {0.1, 0}, {0.1, 0.05}, {0, 0.05}};
    std::vector<geo_point> closed = open;
    closed.push_back(open.front());
    std::vector<scan_stroke> a, b;
    polygon_scan_strokes(open, 0.01, a);
    polygon_scan_strokes(closed, 0.01, b);
    // The ring is 0.05 high and the pen 0.01, so five lines fill it. The repeated first point must
    // add no crossing, or the two lists would differ.
    ASSERT_EQ(a.size(), 5u);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_DOUBLE_EQ(a[i].x1, b[i].x1);
        EXPECT_DOUBLE_EQ(a[i].x2, b[i].x2);
        EXPECT_DOUBLE_EQ(a[i].y, b[i].y);
    }
}

TEST(PadLines, AClearHoleGetsNoPaste) {
    const geo_point c{1 * mm, 1 * mm};
    const auto w = pads_document([&](gbr_layer& l) {
        // The order matters: the clear flash comes second so that it cuts into the dark one
        // already there.
        add_flash(l, round_dcode(l, 2 * mm), c);
        add_flash(l, round_dcode(l, 1 * mm), c, polarity_clear);
    });
    const dova::platform::temp_folder folder;
    const fs::path file = folder.path() / "ring.pph";
    ASSERT_EQ(w->write_pad_lines_gerber(file.c_str(), 0.05 * mm), 1);
    const std::vector<stroke_mm> got = strokes_of(text_of(file));
    ASSERT_GT(got.size(), 30u);
    int beside_hole = 0;
    for (const stroke_mm& s : got) {
        EXPECT_FALSE(s.x1 < 1.0 && s.x2 > 1.0 && std::abs(s.y - 1.0) < 0.5) << "a stroke over the hole at " << s.y;
        beside_hole += std::abs(s.y - 1.0) < 0.45;
    }
    // Within 0.45 of the centre lie about 18 lines at a pen of 0.05, each cut in two by the hole.
    // One side alone would give about 18 strokes, so more than 20 needs both.
    EXPECT_GT(beside_hole, 20) << "the ring beside the hole got no paste";
}

// gerbv draws the strokes where the pads are: the fixture's pads covered
// within 1 % at 1000 dpi; a pad 1,200 mm out widens the format.
TEST(PadLines, GerbvDrawsTheStrokesOverThePads) {
    fixture_board board;
    pcb_work& w = *board;
    ASSERT_NE(w.draw_obj, nullptr);
    const dova::platform::temp_folder folder;
    const fs::path file = folder.path() / "fixture.pph";
    ASSERT_EQ(w.write_pad_lines_gerber(file.c_str(), 0.0001), 1);
    show_only(w, {0});
    const geo_rect pads = w.layer(0)->get_bounds();
    // The corner lies 0.05 in outside the pads and is rounded down to a whole pixel of 0.001 in,
    // and both pictures use this same window.
    render_window win{1000, std::floor((pads.x1 - 0.05) * 1000) / 1000, std::floor((pads.y1 - 0.05) * 1000) / 1000,
                      canvas_px, canvas_px};
    const QImage ours = board_picture(w, win);
    const fs::path png = folder.path() / "fixture.png";
    std::string error;
    ASSERT_TRUE(render_with_gerbv(file, win, png, &error)) << error;
    const QImage theirs(QString::fromStdString(png.string()));
    save_screenshot(theirs, "pad_lines_gerbv.png");
    const image_difference d = compare_masks(mask_of(ours, qRgb(0, 0, 0)), mask_of(theirs, qRgb(255, 255, 255)));
    // Two blank pictures would also agree, so enough ink is required before the share of differing
    // pixels means anything.
    EXPECT_GT(d.inked, 1000);
    EXPECT_LE(d.share(), 0.01) << d.differing << " of " << d.inked;

    const auto far = pads_document([](gbr_layer& l) { add_rect_pad(l, {1200 * mm, -5 * mm}, 2 * mm, 1 * mm); });
    const fs::path wide = folder.path() / "far.pph";
    ASSERT_EQ(far->write_pad_lines_gerber(wide.c_str(), 0.05 * mm), 1);
    const std::string text = text_of(wide);
    EXPECT_NE(text.find("%FSTAX45Y45*%"), std::string::npos);
    // Four integer digits must be passed here: the default pattern takes eight digits and would
    // match none of these nine-digit numbers.
    const std::vector<stroke_mm> got = strokes_of(text, 4);
    ASSERT_FALSE(got.empty());
    EXPECT_NEAR(got.front().x1, 1199 + 0.025, grid_mm);
    // 160 pixels at 1000 dpi are 4.06 mm, so the pad's centre falls near the middle, while pixel
    // (5, 5) lies well outside the 2 x 1 mm pad.
    render_window there{1000, (1200 - 2) * mm, (-5 - 2) * mm, 160, 160};
    const fs::path far_png = folder.path() / "far.png";
    ASSERT_TRUE(render_with_gerbv(wide, there, far_png, &error)) << error;
    const ink_mask ink = mask_of(QImage(QString::fromStdString(far_png.string())), qRgb(255, 255, 255));
    const QPoint centre = pixel_of(there, {1200 * mm, -5 * mm});
    EXPECT_TRUE(ink.at(centre.x(), centre.y())) << "gerbv drew nothing at the pad";
    EXPECT_FALSE(ink.at(5, 5));
}

}  // namespace
