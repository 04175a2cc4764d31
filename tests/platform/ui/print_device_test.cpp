// The PDF printer as poppler and qpdf read its files, and the print dialog's
// place behind the modal runner.
#include <gtest/gtest.h>

#include <QDialog>
#include <QImage>
#include <QString>

#include <filesystem>
#include <string>

#include "process/process.h"
#include "test_support.h"
#include "ui/print_device.h"
#include "ui/seams.h"

namespace fs = std::filesystem;
using dova::platform::process_options;
using dova::platform::run_program;

namespace {

std::string run(const std::string& program, const std::vector<std::string>& args) {
    process_options o;
    o.capture_output = true;
    const auto r = run_program(program, args, o);
    EXPECT_TRUE(r.started) << program << " is missing";
    EXPECT_EQ(r.exit_code, 0) << program << ": " << r.output;
    return r.output;
}

// A field of pdfinfo's report, without the blanks that align it.
std::string info_field(const std::string& info, const std::string& name) {
    const std::size_t at = info.find(name + ":");
    if (at == std::string::npos) return {};
    const std::size_t from = info.find_first_not_of(' ', at + name.size() + 1);
    return info.substr(from, info.find('\n', from) - from);
}

struct pdf_printer : ::testing::Test {
    dova::platform::temp_folder folder = dova::test::make_test_folder();
    fs::path file = folder.path() / "print.pdf";
    // Letter paper with quarter-inch margins: 8 × 10.5 inches printable.
    std::unique_ptr<ui::print_device> device =
        ui::open_pdf_printer(QString::fromStdString(file.string()), 215.9, 279.4, 6.35, 600);
};

TEST_F(pdf_printer, MeasuresThePrintableAreaAndWritesEveryPage) {
    const ui::print_metrics m = device->metrics();
    EXPECT_EQ(m.dpi_x, 600);
    EXPECT_EQ(m.dpi_y, 600);
    EXPECT_NEAR(m.horz_res, 4800, 1);
    EXPECT_NEAR(m.vert_res, 6300, 1);

    EXPECT_FALSE(device->start_page()) << "a page outside a document";
    ASSERT_TRUE(device->start_doc(u"board"));
    EXPECT_FALSE(device->start_doc(u"board")) << "a document inside a document";
    for (int page = 0; page < 2; ++page) {
        ASSERT_TRUE(device->start_page());
        device->set_pen({0x0000FF, 40});
        device->set_brush(0x0000FF);
        // A square filled red over the upper left inch, an inch in.
        const ui::print_point square[] = {{600, 600}, {1200, 600}, {1200, 1200}, {600, 1200}};
        device->polygon(square);
        device->set_text_colour(0);
        device->text(600, 3000, page == 0 ? u"first page" : u"second page");
        ASSERT_TRUE(device->end_page());
    }
    ASSERT_TRUE(device->end_doc());

    run("qpdf", {"--check", file.string()});
    const std::string info = run("pdfinfo", {file.string()});
    EXPECT_EQ(info_field(info, "Pages"), "2");
    EXPECT_EQ(info_field(info, "Title"), "board");
    EXPECT_EQ(info_field(info, "Page size").rfind("612 x 792 pts", 0), 0u) << info;
    const std::string text = run("pdftotext", {"-f", "2", "-l", "2", file.string(), "-"});
    EXPECT_NE(text.find("second page"), std::string::npos) << text;

    // The square stands where its pixels say: the quarter-inch margin plus
    // one inch from the paper's corner, at 100 dots per inch.
    run("pdftoppm", {"-png", "-r", "100", "-f", "1", "-l", "1", "-singlefile", file.string(),
                     (folder.path() / "page").string()});
    const QImage page(QString::fromStdString((folder.path() / "page.png").string()));
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(page.pixel(150, 150), qRgb(255, 0, 0));
    EXPECT_EQ(page.pixel(110, 150), qRgb(255, 255, 255));
    EXPECT_EQ(page.pixel(150, 240), qRgb(255, 255, 255));
}

TEST_F(pdf_printer, PolygonsFillByTheEvenOddRule) {
    ASSERT_TRUE(device->start_doc(u"board"));
    ASSERT_TRUE(device->start_page());
    device->set_pen({0x0000FF, 1});
    device->set_brush(0x0000FF);
    // An inch square with a half-inch square inside, one ring: the inner
    // square is crossed twice and stays empty.
    const ui::print_point ring[] = {{0, 0},     {600, 0},   {600, 600}, {0, 600},   {0, 0},
                                    {150, 150}, {450, 150}, {450, 450}, {150, 450}, {150, 150}};
    device->polygon(ring);
    // A filled circle half an inch across, below it.
    device->ellipse(150, 900, 450, 1200);
    ASSERT_TRUE(device->end_doc());
    run("pdftoppm", {"-png", "-r", "100", "-singlefile", file.string(), (folder.path() / "page").string()});
    const QImage page(QString::fromStdString((folder.path() / "page.png").string()));
    ASSERT_FALSE(page.isNull());
    // Paper pixels: the quarter-inch margin is 25 of them.
    EXPECT_EQ(page.pixel(25 + 10, 25 + 50), qRgb(255, 0, 0)) << "the ring";
    EXPECT_EQ(page.pixel(25 + 50, 25 + 50), qRgb(255, 255, 255)) << "the hole";
    EXPECT_EQ(page.pixel(25 + 50, 25 + 175), qRgb(255, 0, 0)) << "the circle";
    EXPECT_EQ(page.pixel(25 + 28, 25 + 152), qRgb(255, 255, 255)) << "outside the circle";
}

TEST_F(pdf_printer, AnAbortedDocumentLeavesNoFile) {
    ASSERT_TRUE(device->start_doc(u"board"));
    ASSERT_TRUE(device->start_page());
    device->line(0, 0, 100, 100);
    device->abort_doc();
    EXPECT_FALSE(device->end_doc());
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(pdf_printer, TextExtentFollowsTheFontInPrinterDots) {
    M_USR_GDI_LIB::font_desc f;
    f.face = u"Arial";
    f.height = -100;
    device->set_font(f);
    const ui::print_size small = device->text_extent(u"1234");
    f.height = -200;
    device->set_font(f);
    const ui::print_size large = device->text_extent(u"1234");
    EXPECT_GT(small.width, 100);
    EXPECT_NEAR(large.width, 2 * small.width, 4);
    EXPECT_NEAR(large.height, 2 * small.height, 4);
}

// The print dialog answers through the modal runner: cancelled, there is no
// printer.
struct cancelling_runner final : ui::modal_runner {
    int runs = 0;
    int run(QDialog&) override {
        ++runs;
        return QDialog::Rejected;
    }
};

TEST(print_dialog, CancelledGivesNoPrinter) {
    cancelling_runner runner;
    ui::scoped_modal_runner use(runner);
    EXPECT_EQ(ui::choose_printer(nullptr), nullptr);
    EXPECT_EQ(runner.runs, 1);

    // The default printer is taken without a question; without one the
    // user is asked.
    runner.runs = 0;
    const std::unique_ptr<ui::print_device> default_printer = ui::open_default_printer(nullptr);
    if (ui::has_default_printer()) {
        EXPECT_NE(default_printer, nullptr);
        EXPECT_EQ(runner.runs, 0);
    } else {
        EXPECT_EQ(default_printer, nullptr);
        EXPECT_EQ(runner.runs, 1);
    }
}

}  // namespace
