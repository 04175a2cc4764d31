// Page layout on a printer of fixed metrics: 8 × 10.5 inches printable at
// 600 dots per inch, the recording printer's.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "dialogs/checks/print_layout.h"
#include "test_support.h"
#include "ui/recording_print_device.h"

using dova::tools::print_frame_point;

namespace {

const print_paper paper = PaperOf(ui::recording_print_device().metrics());

// Every outline is the same box 2 wide and 1 high, its corners joined by
// three segments.
std::vector<std::vector<geo_point>> box_outline(std::u16string_view) { return {{{0, 0}, {2, 0}, {2, 1}, {0, 1}}}; }

// One page rectangle in board inches, y upwards: (x0, y0) is the lower left corner and (x1, y1)
// the upper right.
struct page {
    int32_t number;
    double x0, y0, x1, y1;
};

// The pages of a frame list, checked to have the shape the board view and
// the print job rely on: eight points of the rectangle from the page's
// lower left, then its number's segments.
std::vector<page> pages_of(const std::vector<print_frame_point>& f) {
    // A positive pen marks the first point of a page and carries its number; the other points have
    // pen 0 and are skipped. The size is even because two points make one segment. The check on i
    // + 8 comes before the reads of f[i + 1] to f[i + 7], which would otherwise run past the end
    // of a truncated list.
    std::vector<page> pages;
    EXPECT_EQ(f.size() % 2, 0u);
    for (std::size_t i = 0; i < f.size(); ++i) {
        if (f[i].pen <= 0) continue;
        if (i + 8 > f.size()) {
            ADD_FAILURE() << "page " << f[i].pen << " is cut short";
            break;
        }
        const page p{f[i].pen, f[i].x, f[i].y, f[i + 7].x, f[i + 1].y};
        EXPECT_EQ(f[i + 7].y, p.y0) << "the eighth point is the lower right corner";
        EXPECT_EQ(f[i + 4].x, p.x1);
        EXPECT_EQ(f[i + 4].y, p.y1);
        for (std::size_t k = i + 1; k < i + 8; ++k) EXPECT_EQ(f[k].pen, 0);
        pages.push_back(p);
    }
    return pages;
}

// The scale matters to page_custom; the one-page tests leave it at 1. A margin is taken off both
// sides of the paper before the pages are laid.
print_layout lay(print_page_mode mode, geo_rect board, double scale = 1.0, bool rotate = false, double margin = 0) {
    return LayOutPages({paper, margin, rotate, mode, scale, board}, box_outline);
}

TEST(print_paper, SizeAndMarginInTheDisplayUnit) {
    EXPECT_DOUBLE_EQ(paper.width, 8.0);
    EXPECT_DOUBLE_EQ(paper.height, 10.5);
    EXPECT_FALSE(PaperOf({}).valid());

    struct row {
        const char* name;
        print_paper paper;
        double factor;
        std::u16string expected;
    };
    // The factor converts inches and also picks the decimals: three for inches, one for mm, none
    // for mil. A factor that is none of these units gives an empty text. The trailing space is
    // part of the result.
    const row sizes[] = {
        {"inch", paper, 1.0, u"8.000 X 10.500 "},
        {"mm", {210 / 25.4, 297 / 25.4}, 25.4, u"210.0 X 297.0 "},
        {"mil", paper, 1000.0, u"8000 X 10500 "},
        {"no unit", paper, 3.0, u""},
    };
    for (const row& r : sizes) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(PaperSizeText(r.paper, r.factor), r.expected);
    }

    struct margin_row {
        const char* name;
        print_paper paper;
        double typed;  // [inches]
        double factor;
        std::u16string shown;
    };
    // The limit is a third of what remains after the typed margin is taken off both sides. For 3.0
    // on 8 inches that is (8 - 6) / 3 = 0.667; for 0.9 on a height of 3 it is (3 - 1.8) / 3 =
    // 0.400. The tighter side decides.
    const margin_row margins[] = {
        {"a third of what the width leaves", paper, 3.0, 1.0, u"0.667"},
        {"kept", paper, 0.5, 1.0, u"0.500"},
        {"a third of what the height leaves", {8, 3}, 0.9, 1.0, u"0.400"},
        {"mm", paper, 10 / 25.4, 25.4, u"10.0"},
        {"mil", paper, 0.25, 1000.0, u"250"},
    };
    for (const margin_row& r : margins) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(PrintLengthText(ClampMargin(r.typed, r.paper), r.factor), r.shown);
    }
    // The leading number counts and whatever follows it is ignored; a text that starts with no
    // number reads as 0.
    EXPECT_EQ(PrintNumber(u"3"), 3.0);
    EXPECT_EQ(PrintNumber(u"2.5mm"), 2.5);
    EXPECT_EQ(PrintNumber(u"abc"), 0.0);
    EXPECT_EQ(PrintNumber(u""), 0.0);
}

TEST(print_layout, OnePageModesAreCentredOnTheBoard) {
    const geo_rect board{1, 1, 5, 3};  // 4 × 2, centre (3, 2)
    struct row {
        const char* name;
        print_page_mode mode;
        bool rotate;
        double margin;
        page expected;
    };
    // Expected rectangles are the page size around (3, 2). One to one, 8 × 10.5 gives x from 3 - 4
    // = -1 to 7 and y from 2 - 5.25 = -3.25 to 7.25. Enlarging the board by k shrinks the page in
    // board inches by k, so fitted pages are the paper size divided by k.
    const row rows[] = {
        // 1:1: the page area itself.
        {"one to one", page_one_to_one, false, 0.0, {1, -1, -3.25, 7, 7.25}},
        {"one to one less margins", page_one_to_one, false, 1.0, {1, 0, -2.25, 6, 6.25}},
        {"one to one rotated", page_one_to_one, true, 0.0, {1, -2.25, -2, 8.25, 6}},
        // Fitted: k = min(8 / 4, 10.5 / 2) = 2, the page is 4 × 5.25.
        {"fitted", page_fitted, false, 0.0, {1, 1, -0.625, 5, 4.625}},
        // Rotated: the page area is 10.5 × 8, k = min(10.5 / 4, 8 / 2) = 2.625.
        {"fitted rotated", page_fitted, true, 0.0, {1, 1, 2 - 8 / 2.625 / 2, 5, 2 + 8 / 2.625 / 2}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const print_layout l = lay(r.mode, board, 1.0, r.rotate, r.margin);
        ASSERT_TRUE(l.laid);
        EXPECT_EQ(l.pages, 1);
        EXPECT_FALSE(l.not_covered);
        const std::vector<page> p = pages_of(l.frames);
        ASSERT_EQ(p.size(), 1u);
        EXPECT_EQ(p[0].number, 1);
        EXPECT_DOUBLE_EQ(p[0].x0, r.expected.x0);
        EXPECT_DOUBLE_EQ(p[0].y0, r.expected.y0);
        EXPECT_DOUBLE_EQ(p[0].x1, r.expected.x1);
        EXPECT_DOUBLE_EQ(p[0].y1, r.expected.y1);
    }
}

TEST(print_layout, CustomPagesGoDownEachColumnFromTheUpperLeft) {
    // Scale 0.25: pages 2 × 2.625 over a board 3 × 4: two columns of two.
    const print_layout l = lay(page_custom, {0, 0, 3, 4}, 0.25);
    const std::vector<page> p = pages_of(l.frames);
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(l.pages, 4);
    const double h = 2.625;
    // Page 1 hangs from the board's top edge at y = 4 and page 2 continues below it down to 4 -
    // 5.25 = -1.25. Page 3 starts at the top again, one page width to the right. The last row and
    // column may reach past the board.
    const page expected[] = {{1, 0, 4 - h, 2, 4}, {2, 0, 4 - 2 * h, 2, 4 - h}, {3, 2, 4 - h, 4, 4}, {4, 2, 4 - 2 * h, 4, 4 - h}};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(p[i].number, expected[i].number);
        EXPECT_DOUBLE_EQ(p[i].x0, expected[i].x0);
        EXPECT_DOUBLE_EQ(p[i].y0, expected[i].y0);
        EXPECT_DOUBLE_EQ(p[i].x1, expected[i].x1);
        EXPECT_DOUBLE_EQ(p[i].y1, expected[i].y1);
    }
}

TEST(print_layout, ColumnsAndTheFiftyPageLimit) {
    // Scale 0.1 makes pages 0.8 × 1.05.
    struct row {
        const char* name;
        geo_rect board;
        double scale;
        int32_t pages;
        bool not_covered;
    };
    // An exact fit must not gain a page through rounding, while an excess of 0.0001 must. In the
    // sixth row the extra 0.01 needs a sixth column; five columns of ten already use up the fifty
    // pages, so that strip stays uncovered.
    const row rows[] = {
        {"exactly one page wide", {0.3, 0, 0.3 + 0.8, 1.0}, 0.1, 1, false},
        {"a little wider", {0.3, 0, 0.3 + 0.8001, 1.0}, 0.1, 2, false},
        {"exactly three pages wide and two high", {-1.7, 0.1, -1.7 + 2.4, 0.1 + 2.1}, 0.1, 6, false},
        {"exactly fifty pages", {0, 0, 5 * 0.8, 10 * 1.05}, 0.1, 50, false},
        {"fifty-one pages", {0, 0, 5 * 0.8 + 0.01, 10 * 1.05}, 0.1, 50, true},
        {"thousands of pages at the smallest scale", {0, 0, 20, 20}, 0.02, 50, true},
        {"scale below the smallest", {0, 0, 1, 1}, 0.0199, 0, false},
        {"no scale", {0, 0, 1, 1}, 0.0, 0, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const print_layout l = lay(page_custom, r.board, r.scale);
        // laid stays true even where the scale is too small and no page results, so callers have
        // to look at pages as well. It turns false for a board without extent.
        EXPECT_TRUE(l.laid);
        EXPECT_EQ(l.pages, r.pages);
        EXPECT_EQ(l.not_covered, r.not_covered);
        const std::vector<page> p = pages_of(l.frames);
        ASSERT_EQ(p.size(), static_cast<std::size_t>(r.pages));
        for (std::size_t i = 0; i < p.size(); ++i) EXPECT_EQ(p[i].number, static_cast<int32_t>(i + 1));
    }
    // The first column of the smallest scale holds 20 / 0.21 → 96 pages, so
    // the fifty all lie in it.
    const std::vector<page> p = pages_of(lay(page_custom, {0, 0, 20, 20}, 0.02).frames);
    EXPECT_EQ(p.back().x0, 0.0);
}

TEST(print_layout, AnEmptyBoardLaysNothingOut) {
    // One side that is too thin is enough to count as empty, as in 1 × 0.000009. The last
    // rectangle has its corners reversed, so its width and height are negative.
    for (const geo_rect board : {geo_rect{0, 0, 0, 0}, geo_rect{0, 0, 1, 0.000009}, geo_rect{1e200, 1e200, -1e200, -1e200}}) {
        for (print_page_mode mode : {page_fitted, page_one_to_one, page_custom}) {
            const print_layout l = lay(mode, board);
            EXPECT_FALSE(l.laid);
            EXPECT_TRUE(l.frames.empty());
        }
    }
}

TEST(print_layout, PageNumbersFillAtMostHalfThePage) {
    std::vector<print_frame_point> frames;
    // The box outline is 2 × 1: on a page 10 × 4 the height limits, k = 2.
    AddPageNumberOutline(frames, u"7", {5, 5}, 10, 4, box_outline);
    ASSERT_EQ(frames.size(), 6u);
    // Half the page is 5 × 2, so k = min(5 / 2, 2 / 1) = 2 and the box becomes 4 × 2 around (5,
    // 5): x from 3 to 7, y from 4 to 6. Inner corners appear twice, as the end of one segment and
    // the start of the next, and the outline is not closed. Pen 0 keeps these points from being
    // taken for the start of a page.
    const geo_point expected[] = {{3, 4}, {7, 4}, {7, 4}, {7, 6}, {7, 6}, {3, 6}};
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_DOUBLE_EQ(frames[i].x, expected[i].x) << i;
        EXPECT_DOUBLE_EQ(frames[i].y, expected[i].y) << i;
        EXPECT_EQ(frames[i].pen, 0);
    }
    // No outline, or one without extent, adds nothing.
    frames.clear();
    // Both points coincide, so there is no width or height to derive a finite k from.
    AddPageNumberOutline(frames, u"7", {5, 5}, 10, 4, [](std::u16string_view) {
        return std::vector<std::vector<geo_point>>{{{1, 1}, {1, 1}}};
    });
    AddPageNumberOutline(frames, u"7", {5, 5}, 10, 4, {});
    EXPECT_TRUE(frames.empty());
}

TEST(print_settings, ReadWithDefaultsAndKept) {
    const auto folder = dova::test::make_test_folder();
    const std::filesystem::path file = folder.path() / "env.ini";
    struct row {
        const char* name;
        const char* text;
        print_page_mode mode;
        int32_t min_line_px;
    };
    // Least widths below 1 are raised to 1, and a page type of 5 reads as custom. The row without
    // keys has to stay last, because the checks after the loop read the file it leaves behind.
    const row rows[] = {
        {"type 0", "[CDialog_print_setting]\r\npagetype=0\r\n[CDialog_print]\r\nlinewidth_min_pix=0\r\n", page_fitted, 1},
        {"type 1", "[CDialog_print_setting]\r\npagetype=1\r\n[CDialog_print]\r\nlinewidth_min_pix=-4\r\n", page_one_to_one, 1},
        {"type 5", "[CDialog_print_setting]\r\npagetype=5\r\n[CDialog_print]\r\nlinewidth_min_pix=7\r\n", page_custom, 7},
        {"defaults", "", page_one_to_one, 3},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // Load opens the file. Binary mode keeps the \r\n as written.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << r.text;
        CIni ini;
        ini.Load(file);
        print_settings s;
        s.Load(ini);
        EXPECT_EQ(s.mode, r.mode);
        EXPECT_EQ(s.min_line_px, r.min_line_px);
    }
    // The last file had no keys: each default was stored.
    CIni ini;
    // A fresh CIni reads from disk, which shows that loading the settings wrote the defaults into
    // the file and not just into memory.
    ini.Load(file);
    EXPECT_EQ(ini.Lookup("CDialog_print_setting", "scale"), "1.0");
    EXPECT_EQ(ini.Lookup("CDialog_print", "linewidth_min_pix"), "3");

    print_settings s;
    s.mode = page_custom;
    s.margin = 0.25;
    s.scale = u"2";
    s.colour = false;
    // Store writes through to the file ini was loaded from; again and read start empty, so their
    // values can come only from there.
    s.Store(ini);
    CIni again;
    again.Load(file);
    print_settings read;
    read.Load(again);
    EXPECT_EQ(read.mode, page_custom);
    EXPECT_EQ(read.margin, 0.25);
    EXPECT_EQ(read.scale, u"2");
    EXPECT_FALSE(read.colour);
    EXPECT_EQ(again.Lookup("CDialog_print_setting", "pagetype"), "2");
}

}  // namespace
