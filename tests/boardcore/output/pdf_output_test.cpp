// PDF output through the built pdfwriter and polycalc: page sizes as
// pdfinfo reads them, qpdf's check, and pdftoppm's picture of the page
// against the board as boardpaint draws it.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cstdio>
#include <string>

#include "board_pictures.h"
#include "fixture_board.h"
#include "fs/fs.h"
#include "output/writers/pdf_writer.h"
#include "process/process.h"
#include "test_support.h"

using namespace dova::boardcore;
using namespace dova::test;
namespace fs = std::filesystem;

namespace {

struct run_result {
    int code = -1;
    std::string output;
};
run_result run(const std::string& program, const std::vector<std::string>& args) {
    dova::platform::process_options o;
    o.capture_output = true;
    const auto r = dova::platform::run_program(program, args, o);
    EXPECT_TRUE(r.started) << program << " is missing";
    return {r.started ? r.exit_code : -1, r.output};
}

// The page size pdfinfo reads [page units]; zeros when it reads none.
std::pair<double, double> page_size(const fs::path& file) {
    const run_result r = run("pdfinfo", {file.string()});
    double w = 0, h = 0;
    const size_t at = r.output.find("Page size:");
    if (at != std::string::npos) std::sscanf(r.output.c_str() + at, "Page size: %lf x %lf", &w, &h);
    return {w, h};
}

// A document with one visible rectangle of w x h inches from the origin
// on "top", and a hidden layer reaching far beyond it.
std::unique_ptr<pcb_work> rectangle_board(double w, double h) {
    std::unique_ptr<pcb_work> doc = pcb_work::init_detached();
    gbr_layer& top = *doc->layer(doc->add_layer("top", 11));
    const geo_point box[] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    top.first_sublayer().add_polygon(polarity_dark, box, 4);
    gbr_layer& hidden = *doc->layer(doc->add_layer("hidden", 15));
    add_flash(hidden, round_dcode(hidden, 0.1), {w + 5, h + 5});
    hidden.visible = 0;
    return doc;
}

TEST(PdfOutput, PageSizesFollowTheVisibleBoard) {
    const dova::platform::temp_folder folder;
    const struct row {
        const char* name;
        double w, h, scale;
        double page_w, page_h;  // 0: refused, no file
    } rows[] = {
        {"2 x 1 in at 96, hidden layer left out", 2, 1, 96, 214.68, 118.68},
        {"200 x 100 in: scaled to 14000 wide", 200, 100, 96, 14000, 14000 * 100.2362204724409449 / 200.2362204724409449},
        {"0.1 in at 10: too small", 0.1, 0.1, 10, 0, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const fs::path file = folder.path() / "page.pdf";
        fs::remove(file);
        const auto doc = rectangle_board(r.w, r.h);
        const int32_t written = doc->write_pdf(file.c_str(), r.scale);
        if (r.page_w == 0) {
            EXPECT_EQ(written, 0);
            EXPECT_FALSE(fs::exists(file));
            continue;
        }
        ASSERT_EQ(written, 1);
        const auto [w, h] = page_size(file);
        EXPECT_NEAR(w, r.page_w, 0.01);
        EXPECT_NEAR(h, r.page_h, 0.01);
        EXPECT_EQ(run("qpdf", {"--check", file.string()}).code, 0);
    }
    // A lone pad of 0.02 in.
    std::unique_ptr<pcb_work> pad = pcb_work::init_detached();
    gbr_layer& top = *pad->layer(pad->add_layer("top", 11));
    add_flash(top, round_dcode(top, 0.02), {1, 1});
    const fs::path file = folder.path() / "pad.pdf";
    ASSERT_EQ(pad->write_pdf(file.c_str(), 96), 1);
    const auto [w, h] = page_size(file);
    EXPECT_NEAR(w, 24.6, 0.01);
    EXPECT_NEAR(h, 24.6, 0.01);
    // Nothing visible: refused.
    top.visible = 0;
    EXPECT_EQ(pad->write_pdf((folder.path() / "none.pdf").c_str(), 96), 0);
    EXPECT_FALSE(fs::exists(folder.path() / "none.pdf"));
}

// pdftoppm at 750 dpi gives 1000 pixels per board inch at scale 96; laid
// over boardpaint's picture at 1000 dpi with the page's top left corner on
// the window's.
TEST(PdfOutput, ThePageDrawsLikeTheBoard) {
    fixture_board board;
    pcb_work& w = *board;
    ASSERT_NE(w.draw_obj, nullptr);
    const dova::platform::temp_folder folder;
    const fs::path file = folder.path() / "board.pdf";
    ASSERT_EQ(w.write_pdf(file.c_str(), 96), 1);
    EXPECT_EQ(run("qpdf", {"--check", file.string()}).code, 0);
    const fs::path stem = folder.path() / "page";
    ASSERT_EQ(run("pdftoppm", {"-r", "750", "-png", "-singlefile", file.string(), stem.string()}).code, 0);
    const QImage page(QString::fromStdString(stem.string() + ".png"));
    ASSERT_FALSE(page.isNull());
    save_screenshot(page, "pdf_page.png");
    ASSERT_LE(page.width(), canvas_px);
    ASSERT_LE(page.height(), canvas_px);
    QImage theirs(canvas_px, canvas_px, QImage::Format_RGB32);
    theirs.fill(Qt::white);
    QPainter(&theirs).drawImage(0, 0, page);

    const geo_rect box = w.get_visible_extents();
    const double page_h = (box.y2 - box.y1 + pdf_page_margin);
    render_window win;
    win.dpi = 1000;
    win.width_px = win.height_px = canvas_px;
    win.origin_x = box.x1 - pdf_page_inset;
    win.origin_y = box.y1 - pdf_page_inset + page_h - canvas_px / win.dpi;
    const QImage ours = board_picture(w, win);
    const image_difference d = compare_masks(mask_of(ours, qRgb(0, 0, 0)), mask_of(theirs, qRgb(255, 255, 255)));
    EXPECT_GT(d.inked, 10000);
    EXPECT_LE(d.share(), 0.01) << d.differing << " of " << d.inked;
    const QPoint hole = pixel_of(win, fixture_places::clear_centre), dark = pixel_of(win, fixture_places::dark_around);
    EXPECT_EQ(theirs.pixel(hole) & 0xffffff, 0xffffffu) << "the clear circle is not white";
    EXPECT_NE(theirs.pixel(dark) & 0xffffff, 0xffffffu) << "the rectangle around the clear circle is not drawn";
    // The hidden layer's pad is not drawn.
    const QPoint hidden = pixel_of(win, {0.5, -0.6});
    EXPECT_EQ(theirs.pixel(hidden) & 0xffffff, 0xffffffu);
}

}  // namespace
