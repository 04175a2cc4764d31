// The print dialog offscreen, on recording printers of 8 × 10.5 inches at
// 600 dots per inch, over a board 4 × 3 inches.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <fstream>

#include "dialogs/checks/print_setting.h"
#include "test_support.h"
#include "ui/recording_print_device.h"
#include "ui_test_support.h"

namespace {

using dlg = CDialog_print_setting;
using kind = ui::recording_print_device::op_kind;
using dova::test::click;

// Opens the print dialog over a stub core of two functions, works it through its own controls and
// reads the outcome from control texts, the shared frames list and the operations recorded by the
// printer. The board's extent and the draw count sit at namespace level because the core table
// holds plain function pointers, which can't capture the fixture. Each case calls open() before
// touching the dialog; what open() takes from the fixture at once, such as the default printer, is
// set before it. The lookup here hands back the default text, so the expected strings are the
// dialog's own.
const text_lookup defaults = [](std::u16string_view, std::u16string_view, std::u16string_view d) {
    return std::u16string(d);
};

// A case may change this while the dialog is open; the next layout takes the new size through
// draw_lay_rect.
geo_rect extent{0, 0, 4, 3};
void draw_lay_rect(void*, double* box) {
    box[0] = extent.x1, box[1] = extent.y1, box[2] = extent.x2, box[3] = extent.y2;
}
int draws = 0;
// The callbacks arrive as void pointers, so each cast must match the signature the caller really
// passed, or the call is undefined. The one flash, 0.25 wide, lies at (2, 1.5), the middle of the
// 4 × 3 board.
int32_t bkdraw(void*, int32_t, int32_t, void* colour, void* flash, void*, void*, void* end, void*) {
    ++draws;
    reinterpret_cast<void (*)(int32_t, int32_t)>(colour)(0x0000FF, 0);
    reinterpret_cast<void (*)(double, double, double)>(flash)(2, 1.5, 0.25);
    reinterpret_cast<void (*)()>(end)();
    return 1;
}

// Member order matters: the dialog keeps pointers to core, ini and frames, so d comes last and is
// destroyed first. In the same way box stands before use_box, which refers to it.
struct print_dialog : ::testing::Test {
    dova::platform::temp_folder folder = dova::test::make_test_folder();
    CIni ini;
    BoardcoreExportTable core{};
    std::vector<dova::tools::print_frame_point> frames;
    int redraws = 0;
    bool has_default_printer = true;
    // Factor from inches to the shown unit; the link reads it at each call, so 25.4 turns the
    // fields to millimetres.
    double unit = 1.0;
    dova::test::scripted_box box;
    ui::scoped_message_box use_box{box};
    std::unique_ptr<dlg> d;

    // The namespace-level values outlive a case, so they are set back here. The core table starts
    // zeroed, leaving just these two entries callable.
    print_dialog() {
        extent = {0, 0, 4, 3};
        draws = 0;
        core._getPCBDrawLayRect = draw_lay_rect;
        core._bkdraw_pcb = bkdraw;
    }
    void open(const std::string& settings = "") {
        // The temporary stream closes at the end of the statement, so the settings are on disk
        // before Load reads them.
        std::ofstream(folder.path() / "env.ini", std::ios::binary) << settings;
        ini.Load(folder.path() / "env.ini");
        print_dialog_links l;
        l.core = &core;
        l.work = [] { return nullptr; };
        l.settings = &ini;
        l.unit_factor = [this] { return unit; };
        l.project_path = [] { return std::string("/boards/panel.dpf"); };
        l.project_title = [] { return std::string("panel"); };
        l.frames = &frames;
        l.redraw = [this] { ++redraws; };
        // A null device stands for a machine without a default printer.
        l.default_printer = [this](QWidget*) -> std::unique_ptr<ui::print_device> {
            if (!has_default_printer) return nullptr;
            return std::make_unique<ui::recording_print_device>();
        };
        // 4800 × 6000 dots at 600 per inch make 8 × 10 inches, so a chosen printer can be told
        // from the default one with its 10.5.
        l.choose_printer = [](QWidget*) -> std::unique_ptr<ui::print_device> {
            return std::make_unique<ui::recording_print_device>(ui::print_metrics{4800, 6000, 600, 600});
        };
        l.page_number_outline = {};
        d = std::make_unique<dlg>(std::move(l), defaults);
        // As the print command opens it.
        d->set_layout_ready(false);
        // The printer comes before the layout, which divides the board by that printer's paper.
        // With no printer both calls are still made and the frames stay empty.
        d->InitPrinter();
        d->LayoutPages();
        d->show();
        d->set_layout_ready(true);
    }
    QString text(int id) const { return d->text(id); }
    // Setting the text emits Qt's textChanged at once, so the dialog reacts without Enter or a
    // change of focus. The id must be that of a line edit, or the cast gives null.
    void type(int id, const QString& s) { qobject_cast<QLineEdit*>(d->item(id))->setText(s); }
    // Counts the points with a pen above zero, one for each page; the other points of a frame
    // don't count.
    int pages() const {
        int n = 0;
        for (const auto& f : frames) n += f.pen > 0;
        return n;
    }
    // Needs a printer to be present: the result of the cast is dereferenced unchecked.
    const ui::recording_print_device& printer() const {
        return *dynamic_cast<const ui::recording_print_device*>(d->printer());
    }
};

TEST_F(print_dialog, OpensWithTheSettingsAndLaysOutThePages) {
    struct row {
        const char* name;
        std::string settings;
        int checked;
    };
    const row rows[] = {
        {"type 0", "[CDialog_print_setting]\r\npagetype=0\r\n", dlg::id_fitted},
        {"type 1", "[CDialog_print_setting]\r\npagetype=1\r\n", dlg::id_one_to_one},
        {"type 5", "[CDialog_print_setting]\r\npagetype=5\r\nscale=0.5\r\nrotate=0\r\n", dlg::id_custom},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        open(r.settings);
        for (int id : {dlg::id_fitted, dlg::id_one_to_one, dlg::id_custom}) EXPECT_EQ(d->checked(id), id == r.checked);
        EXPECT_EQ(text(dlg::id_paper), "8.000 X 10.500 ");
        // 10 mm shown in inches: 10 / 25.4 = 0.394.
        EXPECT_EQ(text(dlg::id_margin), "0.394");
        EXPECT_EQ(text(dlg::id_note), "/boards/panel.dpf");
        EXPECT_TRUE(d->item(dlg::id_print)->isEnabled());
        EXPECT_FALSE(d->item(dlg::id_paper)->isEnabled());
        EXPECT_GE(pages(), 1);
        EXPECT_GT(redraws, 0);
    }
    // The custom scale 0.5 of the last, upright: pages 3.6 × 4.86 board
    // inches over 4 × 3, two columns.
    EXPECT_EQ(pages(), 2);
    // The stored scale is shown as written, not as 0.500; clicking a page mode is what brings
    // three decimals.
    EXPECT_EQ(text(dlg::id_scale), "0.5");

    unit = 25.4;
    open();
    EXPECT_EQ(text(dlg::id_paper), "203.2 X 266.7 ");
    EXPECT_EQ(text(dlg::id_margin), "10.0");
}

TEST_F(print_dialog, MarginScaleAndPageModes) {
    open("[CDialog_print_setting]\r\nrotate=0\r\n");
    // Three inches a side would leave 2 of the 8 inches of width. The margin is held to 0.667 and
    // the field is rewritten while typing.
    type(dlg::id_margin, "3");
    EXPECT_EQ(text(dlg::id_margin), "0.667");

    click(*d, dlg::id_one_to_one);
    EXPECT_EQ(text(dlg::id_scale), "1.000");
    EXPECT_FALSE(d->item(dlg::id_scale)->isEnabled());
    // Custom takes over the scale of the mode before it and only unlocks the field.
    click(*d, dlg::id_custom);
    EXPECT_TRUE(d->item(dlg::id_scale)->isEnabled());
    EXPECT_EQ(text(dlg::id_scale), "1.000");
    // The scale is board inches per paper inch. The width needs 4 / 6.667 = 0.600 and the height 3
    // / 9.167 = 0.327; the larger is taken, so that both fit.
    click(*d, dlg::id_fitted);
    // Margin 0.667: the page area is 6.667 × 9.167 for a board 4 × 3.
    EXPECT_EQ(text(dlg::id_scale), "0.600");
    EXPECT_FALSE(d->item(dlg::id_scale)->isEnabled());

    // A custom scale that needs more than 50 pages says so and keeps 50.
    click(*d, dlg::id_custom);
    // At 0.1 a page covers 0.667 × 0.917 board inches, so 40 × 30 would need about 60 columns by
    // 33 rows, far over the limit.
    extent = {0, 0, 40, 30};
    type(dlg::id_scale, "0.1");
    EXPECT_EQ(pages(), 50);
    EXPECT_TRUE(d->item(dlg::id_not_covered)->isVisible());
    EXPECT_EQ(text(dlg::id_not_covered), "Only 50 pages: the board is not covered, choose a larger scale");
    dova::test::save_screenshot(*d, "print_dialog_not_covered");
    type(dlg::id_scale, "1");
    EXPECT_LT(pages(), 50);
    EXPECT_FALSE(d->item(dlg::id_not_covered)->isVisible());
    // Below the smallest scale there are no frames, and the view is told.
    const int before = redraws;
    type(dlg::id_scale, "0.01");
    EXPECT_EQ(pages(), 0);
    EXPECT_GT(redraws, before);

    // Rotation lays the pages out again on the turned paper.
    type(dlg::id_scale, "1");
    // Upright, four rows of six or seven pages cover the board; turned, a page is 9.167 × 6.667,
    // which gives five by five. The counts differ, so a layout left as it was would show.
    const int upright = pages();
    click(*d, dlg::id_rotate);
    EXPECT_NE(pages(), upright);
}

TEST_F(print_dialog, WithoutAPrinterNothingIsLaidOutUntilOneIsChosen) {
    has_default_printer = false;
    open();
    EXPECT_EQ(text(dlg::id_paper), "no printer");
    EXPECT_TRUE(frames.empty());
    EXPECT_FALSE(d->item(dlg::id_print)->isEnabled());
    click(*d, dlg::id_printer);
    EXPECT_EQ(text(dlg::id_paper), "8.000 X 10.000 ");
    EXPECT_TRUE(d->item(dlg::id_print)->isEnabled());
    EXPECT_EQ(pages(), 1);
}

TEST_F(print_dialog, PrintStoresPrintsAndClosesEmptyingTheFrames) {
    open("[CDialog_print_setting]\r\npagetype=1\r\nfnadd=0\r\nscaladd=1\r\ncolor=0\r\n");
    type(dlg::id_note, "Rev A");
    // Taken before the print and read after it: the dialog closes but d still owns it, and the
    // device with it.
    const ui::recording_print_device* device = &printer();
    click(*d, dlg::id_print);
    EXPECT_EQ(d->last_result(), print_job_result::printed);
    // The board fits one page at 1:1, so the core is asked to draw once.
    EXPECT_EQ(draws, 1);
    const auto texts = device->of_kind(kind::text);
    ASSERT_EQ(texts.size(), 1u);
    // The field keeps the stored scale until a page mode is clicked.
    EXPECT_EQ(texts[0]->text, u"1   ( 1:1.0 )Rev A");
    // The first recorded operation carries the document's name, which is the project title and not
    // its path.
    EXPECT_EQ(device->ops.front().text, u"panel");
    // The core reported colour 0x0000FF; with colour off the flash is filled with black.
    EXPECT_EQ(device->of_kind(kind::ellipse).at(0)->brush, 0u) << "colour off";
    EXPECT_FALSE(d->isVisible());
    EXPECT_TRUE(frames.empty());
    // A fresh CIni reads the file back, which shows the settings reached the disk and not just the
    // dialog's own copy.
    CIni again;
    again.Load(folder.path() / "env.ini");
    EXPECT_EQ(again.Lookup("CDialog_print_setting", "pagetype"), "1");
    EXPECT_EQ(again.Lookup("CDialog_print_setting", "scale"), "1.0");
    EXPECT_EQ(again.Lookup("CDialog_print_setting", "color"), "0");
}

TEST_F(print_dialog, AFailedPrintSaysSo) {
    open();
    // The device was created non-const, so casting the const away is well defined. It exists only
    // after open(), and the flag has to be set before the click.
    const_cast<ui::recording_print_device&>(printer()).fail_start_doc = true;
    // The answer is scripted before the click, because the message box comes up inside it.
    box.expect(ui::id_ok);
    click(*d, dlg::id_print);
    EXPECT_EQ(d->last_result(), print_job_result::doc_refused);
    ASSERT_EQ(box.texts.size(), 1u);
    EXPECT_TRUE(box.texts[0].contains("nothing was printed")) << box.texts[0].toStdString();
}

TEST_F(print_dialog, EscapeHidesKeepingTheFramesTheCloseBoxEmptiesThem) {
    open();
    ASSERT_EQ(pages(), 1);
    QTest::keyClick(d.get(), Qt::Key_Escape);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(pages(), 1);
    // Shown again so that the close acts on a visible dialog with its page still laid out.
    d->show();
    d->close();
    EXPECT_FALSE(d->isVisible());
    EXPECT_TRUE(frames.empty());
}

}  // namespace
