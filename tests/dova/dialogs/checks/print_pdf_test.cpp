// A board printed 1:1 into a PDF file: qpdf checks the file, pdfinfo and
// pdftotext read it, and poppler's picture of the page is compared with
// gerbv's picture of a Gerber file holding the same figures.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dialogs/checks/print_job.h"
#include "printed_page.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

struct flash {
    double x, y, diameter;
};
struct stroke {
    double x1, y1, x2, y2, width;
};

// A board 2 × 1.5 inches: flashes, strokes crossing them, two outlines and
// a text along the top (the Gerber file has no text, so the pictures are
// compared below it).
const flash flashes[] = {{0.3, 0.3, 0.2}, {1.7, 1.0, 0.15}, {1.0, 0.75, 0.05}, {0.5, 1.1, 0.01}};
const stroke strokes[] = {{0.2, 0.95, 1.2, 1.15, 0.04}, {0.6, 0.1, 1.8, 0.6, 0.02}, {0.1, 0.1, 0.1, 1.1, 0.1}};
const std::vector<std::vector<geo_point>> outlines = {
    {{1.3, 0.1}, {1.9, 0.1}, {1.9, 0.5}, {1.3, 0.5}},
    {{0.3, 0.5}, {0.9, 0.5}, {0.6, 0.9}},
};
const geo_rect board{0, 0, 2, 1.5};

void replay(const print_callbacks& cb) {
    cb.layer_colour(0x0000FF, 0);
    for (const flash& f : flashes) cb.round_flash(f.x, f.y, f.diameter);
    for (const stroke& s : strokes) cb.stroke(s.x1, s.y1, s.x2, s.y2, s.width);
    for (const auto& o : outlines) cb.filled_outline(o.data(), static_cast<int32_t>(o.size()));
    cb.board_text(0.2, 1.3, 1.2, 1.5, "U1 TOP", 0);
    cb.layer_end();
}

std::string coord(double inches) {
    char text[32];
    std::snprintf(text, sizeof text, "%ld", std::lround(inches * 1e6));
    return text;
}

void write_gerber(const fs::path& file) {
    std::ofstream g(file, std::ios::binary);
    g << "%FSLAX36Y36*%\n%MOIN*%\n%LPD*%\n";
    int code = 10;
    for (const flash& f : flashes) {
        g << "%ADD" << code << "C," << f.diameter << "*%\nD" << code << "*\nX" << coord(f.x) << "Y" << coord(f.y)
          << "D03*\n";
        ++code;
    }
    for (const stroke& s : strokes) {
        g << "%ADD" << code << "C," << s.width << "*%\nD" << code << "*\nX" << coord(s.x1) << "Y" << coord(s.y1)
          << "D02*\nX" << coord(s.x2) << "Y" << coord(s.y2) << "D01*\n";
        ++code;
    }
    for (const auto& o : outlines) {
        g << "G36*\nX" << coord(o[0].x) << "Y" << coord(o[0].y) << "D02*\n";
        for (std::size_t i = 1; i <= o.size(); ++i)
            g << "X" << coord(o[i % o.size()].x) << "Y" << coord(o[i % o.size()].y) << "D01*\n";
        g << "G37*\n";
    }
    g << "M02*\n";
}

TEST(print_pdf, OneToOneMatchesGerbvsPictureOfTheSameFigures) {
    const auto folder = dova::test::make_test_folder();
    const fs::path pdf = folder.path() / "board.pdf";
    // Letter paper, a quarter inch of printer margin all round: 8 × 10.5
    // inches printable.
    auto device = ui::open_pdf_printer(QString::fromStdString(pdf.string()), 215.9, 279.4, 6.35, 600);
    print_job_request request;
    request.board = board;
    request.mode = page_one_to_one;
    request.colour = false;
    request.scale = u"1";
    request.scale_in_footer = true;
    request.note = u"Rev A";
    request.min_line_px = 1;
    request.document = u"print from DOVA";
    const print_layout layout =
        LayOutPages({PaperOf(device->metrics()), request.margin, false, page_one_to_one, 1.0, board}, {});
    ASSERT_EQ(PrintPages(*device, layout.frames, request, replay), print_job_result::printed);
    device.reset();

    const std::string info = dova::test::run_tool("pdfinfo", {pdf.string()});
    EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
    EXPECT_NE(info.find("612 x 792 pts"), std::string::npos) << info;
    // pdftotext gives a run of blanks as one.
    const std::string text = dova::test::run_tool("pdftotext", {"-layout", pdf.string(), "-"});
    EXPECT_NE(text.find("\n1 ( 1:1 )Rev A"), std::string::npos) << text;
    EXPECT_NE(text.find("U1 TOP"), std::string::npos) << text;

    // The page centred on the board's middle (1, 0.75) puts board point
    // (-3, -4.5) at the printable area's lower left. The window is the board
    // from (-0.1, -0.1), 2.2 by 1.25 inches, under the text.
    const dova::test::render_window window{300, -0.1, -0.1, 660, 375};
    const QImage ours = dova::test::printed_window(pdf, window, -3, -4.5);
    const fs::path gbr = folder.path() / "board.gbr";
    write_gerber(gbr);
    dova::test::expect_like_gerbv(ours, gbr, window, folder.path(), 20000);
}

}  // namespace
