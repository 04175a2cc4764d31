/*
 * Tests the settings dialog from opening to the stored file, and the text parsing behind it.
 * open() builds the dialog on the program's settings and a temporary ini file; tests change fields
 * and press OK (1) or Cancel (2), then compare the settings, the number of writes and the file's
 * contents. Message boxes and nested dialogs are answered by scripts queued before the click that
 * opens them. settings_edit, which turns texts into settings, is also tested without a window.
 * Colours behave differently from the other fields: a pick changes the settings at once.
 */
#include <QColorDialog>
#include <QComboBox>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "fs/fs.h"
#include "recorded_lookup.h"
#include "services/color_list_own.h"
#include "services/icon_combo.h"
#include "dialogs/layers/select_color_dlg.h"
#include "services/settings_dialog.h"
#include "test_support.h"
#include "ui/main_window.h"
#include "ui_test_support.h"

namespace fs = std::filesystem;
using dova::test::click;
using dlg = CDialog_setting;

namespace {

constexpr double mm = 25.4;  // display units per inch

class SettingsDialog : public testing::Test {
protected:
    dova::platform::temp_folder folder = dova::test::make_test_folder();
    fs::path env_path = folder.path() / "userfiles" / "env_dova.ini";
    fs::path order_path = folder.path() / "userfiles" / "init_shape_order.dll";
    // The colour list draws the program's colours: the dialog edits those.
    main_settings& settings = MainSettings();
    // A copy, whereas settings above it is a reference to the program's own. SetUp resets those to
    // their defaults and TearDown puts this copy back.
    main_settings saved = MainSettings();
    CIni env;
    int writes = 0;
    dova::test::scripted_runner runner;
    dova::test::scripted_box boxes;
    // The two seams refer to the runner and the box above. Members are destroyed in reverse order,
    // so the seams go first and do not outlast what they point to.
    ui::scoped_modal_runner runner_seam{runner};
    ui::scoped_message_box box_seam{boxes};
    dova::test::recorded_lookup lookups;

    void SetUp() override {
        settings = main_settings{};
        fs::create_directories(env_path.parent_path());
        ASSERT_TRUE(dova::platform::save_file_atomically(env_path, ""));
        ASSERT_TRUE(env.Load(env_path));
        // Counts the writes and still performs them, so a test can check both how often the file
        // was written and what it holds.
        env.SetWriter([this](const fs::path& path, std::string_view bytes) {
            ++writes;
            return dova::platform::save_file_atomically(path, bytes);
        });
    }
    void TearDown() override {
        settings = saved;
        // Fails a test whose queued dialog was not opened.
        EXPECT_TRUE(runner.done());
    }

    std::unique_ptr<dlg> open() {
        auto d = std::make_unique<dlg>(settings, env);
        // Lookup, picture folder and order file are replaced before the dialog is shown, so that
        // it is filled from the test's folder and each text it asks for is recorded.
        d->lookup = lookups.fn();
        d->picture_folder = folder.path();
        d->shape_order_file = order_path;
        d->show();
        QCoreApplication::processEvents();
        return d;
    }

    std::optional<std::string> stored(std::string_view section, std::string_view key) const {
        // Reads the file from disk again and not the dialog's CIni, so a value counts as stored
        // only once it has been written.
        CIni file;
        EXPECT_TRUE(file.Load(env_path));
        return file.Lookup(section, key);
    }
};

QString text_of(const dlg& d, int id) { return d.text(id); }
// The result is dereferenced unchecked: the id must belong to an existing combo box.
QComboBox& combo(const dlg& d, int id) { return *qobject_cast<QComboBox*>(d.item(id)); }

TEST_F(SettingsDialog, ShowsTheSettingsAndOkStoresThemInOneWrite) {
    settings.snap_pixs = 25;  // not an item: shown as the first
    settings.pol_ofset_type = 2;
    // Steps are kept in inches: 1 / 25.4 inch is 1 mm and is shown as 1.0000.
    settings.grid_step_x = 1 / mm;
    settings.grid_step_y = 2 / mm;
    settings.g_show_dotip = 1;
    auto d = open();
    EXPECT_EQ(text_of(*d, dlg::id_snap), "10");
    EXPECT_EQ(text_of(*d, dlg::id_unit), "mm");
    EXPECT_EQ(text_of(*d, dlg::id_grid), "1.0000:2.0000");
    EXPECT_EQ(text_of(*d, dlg::id_lines_to_arc), "0.02000");
    EXPECT_EQ(text_of(*d, dlg::id_thickness), "0.150");
    EXPECT_EQ(text_of(*d, dlg::id_text_height), "0.500");
    EXPECT_EQ(text_of(*d, dlg::id_right_button), "100");
    EXPECT_TRUE(d->checked(dlg::id_show_tips));
    EXPECT_EQ(combo(*d, dlg::id_corner).currentText(), QString::fromUtf8("斜接"));  // simplified Chinese, miter
    EXPECT_FALSE(d->item(dlg::id_corner)->isVisible());
    EXPECT_EQ(lookups.keys(u"CDialog_setting"), dova::test::template_keys(25, 6));

    click(*d, 1);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(d->result(), 1);
    EXPECT_EQ(settings.snap_pixs, 10);
    // The 2 set above is not kept: the hidden corner combo shows its miter entry, and OK stores 0
    // for it.
    EXPECT_EQ(settings.pol_ofset_type, 0);
    EXPECT_EQ(settings.grid_step_x, 1 / mm);  // the shown text was left alone: exact
    EXPECT_EQ(settings.grid_step_y, 2 / mm);
    EXPECT_EQ(settings.g_show_dotip, 1);
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(stored("DOVA_MAIN", "snap_pixs"), "10");
    EXPECT_EQ(stored("DOVA_MAIN", "pol_ofset_type"), "0");
    // Closing the dialog stores its position as well, within the one write counted above.
    EXPECT_TRUE(stored("all_win_pos", "CDialog_setting_L").has_value());
}

TEST(SettingsEdit, GridTextsReadInTheUnit) {
    // Numbers are divided by the units per inch: 1 for UNIT 0, 1000 for 1 and 25.4 for 2. A
    // missing number counts as 0.00001 in the typed unit, so "1" in mil gives 1 / 1000 and 0.00001
    // / 1000. In "1.5e2 x" the first value is 150, while the search for the second stops at the e
    // and goes on to find the 2.
    struct row {
        const char* name;
        int unit;
        std::u16string text;
        double x, y;  // [inch]
    } rows[] = {
        {"steps below the floor are raised before the division", 2, u"0.00005:0.00005", 0.00001 / mm,
         0.00001 / mm},
        {"steps above it stay", 2, u"0.05:0.05", 0.05 / mm, 0.05 / mm},
        {"one number, inch", 0, u"1", 1.0, 0.00001},
        {"one number, mm", 2, u"1", 1 / mm, 0.00001 / mm},
        {"one number, mil", 1, u"1", 1 / 1000.0, 0.00001 / 1000.0},
        {"signs are separators", 0, u"-2:-0.5", 2.0, 0.5},
        {"no number at all", 0, u"abc", 0.00001, 0.00001},
        {"points start numbers", 0, u"x.5;;.25", 0.5, 0.25},
        {"atof takes an exponent, the scan does not", 0, u"1.5e2 x", 150.0, 2.0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        main_settings s;
        s.UNIT = r.unit;
        // apply() compares with what from() showed, so the edit starts from the settings and only
        // then gets its new text.
        settings_edit e = settings_edit::from(s);
        e.grid_text = r.text;
        e.apply(s);
        // Compared exactly, which is why the table writes the values as divisions and not as
        // rounded decimals.
        EXPECT_EQ(s.grid_step_x, r.x);
        EXPECT_EQ(s.grid_step_y, r.y);
    }
}

TEST(SettingsEdit, SnapWidthsAndWholeNumbers) {
    // The widths 10 to 60 in steps of ten have the indexes 0 to 5, so 50 gives 4. Any other width
    // gives 0: 25 is not rounded to a neighbour and 70 is not held at the last item.
    const std::pair<int, int> snaps[] = {{25, 0}, {10, 0}, {20, 1}, {50, 4}, {60, 5}, {70, 0}, {0, 0}, {-10, 0}};
    for (const auto& [pixels, index] : snaps) EXPECT_EQ(snap_index_of(pixels), index) << pixels;
    EXPECT_EQ(snap_pixels_of(5), 60);

    // Spaces and tabs around a number are allowed, and so is one sign; anything else left over
    // rejects the text. The integer form also rejects 0.5 and 99999999999, which does not fit an
    // int, while 1e999 is too large even for a double.
    struct row {
        std::u16string text;
        std::optional<double> number;
        std::optional<int> integer;
    } rows[] = {
        {u"5", 5.0, 5},       {u" 0.5\t", 0.5, std::nullopt}, {u"+2", 2.0, 2},  {u"-3", -3.0, -3},
        {u"abc", {}, {}},     {u"5mm", {}, {}},               {u"", {}, {}},    {u"  ", {}, {}},
        {u"1e999", {}, {}},   {u"１", {}, {}},                 {u"+-1", {}, {}}, {u"99999999999", 99999999999.0, {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(QString::fromStdU16String(r.text).toStdString());
        EXPECT_EQ(whole_number(r.text), r.number);
        EXPECT_EQ(whole_int(r.text), r.integer);
    }
}

// Changing the unit shows both unit texts in the new unit at once; a text
// left as shown stores the exact value it was made from, an edited one its
// numbers read in the unit it was typed in.
TEST_F(SettingsDialog, UnitChangeShowsTheTextsInTheNewUnit) {
    settings.grid_step_x = settings.grid_step_y = 1 / mm;
    settings.g_linestoarc_spc = 0.02 / mm;
    auto d = open();
    EXPECT_EQ(text_of(*d, dlg::id_grid), "1.0000:1.0000");
    QTest::keyClick(d->item(dlg::id_unit), Qt::Key_Home);  // to "Inch"
    EXPECT_EQ(text_of(*d, dlg::id_unit), "Inch");
    // 1 mm is 0.03937 inch, shown with four decimals; the 0.02 mm below is 0.000787 inch, shown
    // with five.
    EXPECT_EQ(text_of(*d, dlg::id_grid), "0.0394:0.0394");
    EXPECT_EQ(text_of(*d, dlg::id_lines_to_arc), "0.00079");
    click(*d, 1);
    EXPECT_EQ(settings.UNIT, 0);
    EXPECT_EQ(settings.DisplayUnitFactor, 1.0);
    // Reading the shown 0.0394 back would give a different step. The exact equality proves that
    // the value behind the text is stored.
    EXPECT_EQ(settings.grid_step_x, 1 / mm);
    EXPECT_EQ(settings.grid_step_y, 1 / mm);
    EXPECT_EQ(settings.g_linestoarc_spc, 0.02 / mm);

    // Typed in mm, then the unit changed twice.
    settings.UNIT = 2;
    d = open();
    d->set_text(dlg::id_grid, "2:3");
    d->set_text(dlg::id_lines_to_arc, "0.1");
    QTest::keyClick(d->item(dlg::id_unit), Qt::Key_Up);  // to "mil"
    // 2 mm and 3 mm in mil: 2 / 25.4 * 1000 is 78.7402. The edited text was read in mm, the unit
    // in force when it was typed, before being shown in the new one.
    EXPECT_EQ(text_of(*d, dlg::id_grid), "78.7402:118.1102");
    EXPECT_EQ(text_of(*d, dlg::id_lines_to_arc), "3.93701");
    QTest::keyClick(d->item(dlg::id_unit), Qt::Key_Up);  // to "Inch"
    EXPECT_EQ(text_of(*d, dlg::id_grid), "0.0787:0.1181");
    click(*d, 1);
    // Two unit changes have rounded the text to 0.0787 inch, yet exactly 2 / 25.4 is stored, so
    // the steps do not go through the shown texts.
    EXPECT_EQ(settings.grid_step_x, 2 / mm);
    EXPECT_EQ(settings.grid_step_y, 3 / mm);
    EXPECT_EQ(settings.g_linestoarc_spc, 0.1 / mm);
}

TEST_F(SettingsDialog, NumberFieldsMustReadWholly) {
    struct row {
        int id;
        const char* text;
        const char* label;  // the field's label, as the template has it
    } rows[] = {
        {dlg::id_text_height, "abc", "坐标文字高度"},
        {dlg::id_thickness, "5mm", "默认钢网厚"},
        {dlg::id_lines_to_arc, "", "节点优化精度"},
        {dlg::id_right_button, "1.5", "右键抖动忽略(像素)"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        // The round before ended with Cancel, which stores the window position too, so the count
        // has to start afresh.
        writes = 0;
        boxes.texts.clear();
        settings.snap_pixs = 30;
        auto d = open();
        // A valid change to the last snap width, made together with the bad number. That the
        // setting stays 30 shows that a refused OK stores nothing, not even the good fields.
        QTest::keyClick(d->item(dlg::id_snap), Qt::Key_End);
        d->set_text(r.id, QString::fromUtf8(r.text));
        boxes.expect(ui::id_ok);
        click(*d, 1);
        // After the message the dialog stays open, so the user can correct the field.
        EXPECT_TRUE(d->isVisible());
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_TRUE(boxes.texts[0].startsWith(QString::fromUtf8(r.label))) << boxes.texts[0].toStdString();
        EXPECT_EQ(settings.snap_pixs, 30);
        EXPECT_EQ(writes, 0);
        click(*d, 2);
        EXPECT_FALSE(d->isVisible());
        EXPECT_EQ(settings.snap_pixs, 30);
    }
    auto d = open();
    d->set_text(dlg::id_text_height, " 1.25 ");
    d->set_text(dlg::id_right_button, "+7");
    click(*d, 1);
    EXPECT_EQ(settings.g_xy_txt_height, 1.25);
    EXPECT_EQ(settings.right_btnmouse_exp, 7);
}

TEST_F(SettingsDialog, ColourSwatchPicksAtOnceAndCancelKeepsIt) {
    auto& colours = settings.EnvColorTable.entries;
    colours[2] = 0x0000FF;
    // Puts the red into the file, so that later the file and the changed settings can be told
    // apart.
    SaveMainSettings(settings, env);
    const auto file_colour = stored("DOVA_ENVcolor", "EditCenter WH");
    ASSERT_EQ(file_colour, "255");
    auto d = open();
    auto* list = static_cast<CColorListCtrlOwn*>(d->item(dlg::id_colours));
    const QRect cell = list->cell_rect(2, 0);
    // Ten pixels in, within the swatch, which covers columns 2 to 31 of the cell.
    const QPoint swatch = cell.topLeft() + QPoint(10, cell.height() / 2);

    runner.expect([](QDialog& dialog) {
        auto& picker = dynamic_cast<QColorDialog&>(dialog);
        EXPECT_NE(dynamic_cast<CSelectColorDlg*>(&dialog), nullptr);  // the program's one picker
        EXPECT_EQ(picker.windowTitle(), "Select Color : ");
        EXPECT_TRUE(picker.testOption(QColorDialog::DontUseNativeDialog));
        EXPECT_EQ(picker.currentColor(), QColor(Qt::red));
        picker.setCurrentColor(QColor(0x12, 0x34, 0x56));
        picker.accept();
    });
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, swatch);
    // The table keeps colours as 0x00BBGGRR, so red 0x12, green 0x34 and blue 0x56 are stored in
    // reverse order.
    EXPECT_EQ(colours[2], 0x563412);

    // Beside the swatch, and a picker cancelled: nothing changes.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.topLeft() + QPoint(60, cell.height() / 2));
    runner.expect([](QDialog& dialog) {
        static_cast<QColorDialog&>(dialog).setCurrentColor(Qt::green);
        dialog.reject();
    });
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, swatch);
    EXPECT_EQ(colours[2], 0x563412);

    click(*d, 2);
    EXPECT_EQ(d->result(), 2);
    EXPECT_EQ(colours[2], 0x563412);
    // Cancel leaves the picked colour in the settings but does not write it: the file still has
    // 255, the red saved at the start.
    EXPECT_EQ(stored("DOVA_ENVcolor", "EditCenter WH"), file_colour);
    EXPECT_TRUE(stored("all_win_pos", "CDialog_setting_L").has_value());
    // The dialog has ended: the list hands releases to nobody.
    d->show();
    // No dialog is queued for this click, so opening a picker here would not go unnoticed.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, swatch);
    d->hide();
}

TEST_F(SettingsDialog, NarrowedToTheColourGroupAndCentredOverTheMainWindow) {
    // Only the first of the three languages gets a picture file, so the list shows both cases: an
    // item with a flag and one without.
    QImage flag(51, 18, QImage::Format_RGB32);
    flag.fill(Qt::blue);
    ASSERT_TRUE(flag.save(QString::fromStdString((folder.path() / "language1.bmp").string())));
    settings.EnvColorTable.entries[0] = 0x0000FF;  // red
    QWidget main;
    main.setGeometry(100, 80, 1200, 800);
    main.show();
    ui::set_main_window(&main);
    auto d = open();
    // The main window is needed only while the dialog opens and centres itself. Clearing it here
    // keeps the pointer from outliving the local widget.
    ui::set_main_window(nullptr);

    const QRect group = d->item(dlg::id_colour_group)->geometry();
    // The template is wider than what is shown: the dialog ends 20 pixels right of the colour
    // group, and the controls beyond that edge are hidden.
    EXPECT_EQ(d->width(), group.x() + group.width() + 20);
    EXPECT_EQ(d->height(), ui::dlu_to_px_y(d->layout().size.h));
    const QPoint centre_offset = d->frameGeometry().center() - main.frameGeometry().center();
    // Allows one pixel of rounding in each direction.
    EXPECT_LE(centre_offset.manhattanLength(), 2);
    EXPECT_EQ(d->item(dlg::id_colours)->geometry(), group.adjusted(0, 20, 0, 0));
    // The int casts give the list a single element type, which the loop needs to deduce it from
    // ids and plain numbers.
    for (const int hidden : {int(dlg::id_corner), 1350, 1351, 1352, 1353}) {
        EXPECT_GE(d->item(hidden)->geometry().left(), d->width()) << hidden;
        EXPECT_TRUE(d->item(hidden)->isHidden()) << hidden;
    }
    for (const int shown : {int(dlg::id_lmd_settings), int(dlg::id_text_height), 2})
        EXPECT_LE(d->item(shown)->geometry().right(), d->width()) << shown;

    auto* list = static_cast<CColorListCtrlOwn*>(d->item(dlg::id_colours));
    ASSERT_EQ(list->topLevelItemCount(), dlg::colour_rows);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "EditCenter Pad");
    EXPECT_EQ(list->topLevelItem(6)->text(0), "Find S");

    auto& languages = *static_cast<CSmallIconComboBox*>(d->item(dlg::id_language));
    ASSERT_EQ(languages.count(), 3);
    EXPECT_EQ(languages.currentIndex(), 1);
    EXPECT_FALSE(languages.item_data(0)->picture.isNull());
    EXPECT_TRUE(languages.item_data(1)->picture.isNull());  // drawn as its name

    const QImage picture = d->grab().toImage();
    // cell_rect is relative to the list's viewport, the grabbed picture to the dialog, so the
    // rectangle is moved over before a pixel is read.
    const QRect swatch = list->cell_rect(0, 0).translated(list->viewport()->mapTo(d.get(), QPoint()));
    EXPECT_EQ(QColor(picture.pixel(swatch.left() + 10, swatch.center().y())), QColor(Qt::red));
    dova::test::save_screenshot(*d, "settings_dialog");
    click(*d, 2);
}

TEST_F(SettingsDialog, ButtonsOpenTheirDialogs) {
    auto d = open();
    // Both answers are queued first, as each click below opens a message box and waits for its
    // reply.
    boxes.expect(ui::id_ok);
    boxes.expect(ui::id_ok);
    click(*d, dlg::id_layer_types);
    click(*d, dlg::id_lmd_settings);
    ASSERT_EQ(boxes.texts.size(), 2u);
    EXPECT_EQ(boxes.texts[0], QString::fromUtf8("层类型识别设置: not available in this version"));
    EXPECT_EQ(boxes.texts[1], QString::fromUtf8("LMD格式设置: not available in this version"));

    // Without the standard-shape table both lists stay empty and OK writes nothing.
    runner.expect([](QDialog& dialog) {
        auto& order = dynamic_cast<ui::dlg_base&>(dialog);
        EXPECT_EQ(qobject_cast<QListWidget*>(order.item(223))->count(), 0);
        EXPECT_EQ(qobject_cast<QListWidget*>(order.item(225))->count(), 0);
        // Presses OK inside the nested dialog, because only OK could have created the order file
        // checked for below.
        click(order, 1);
    });
    click(*d, dlg::id_shape_order);
    EXPECT_FALSE(fs::exists(order_path));
    click(*d, 2);
}

}  // namespace
