// The line-width panel over the main window: its value and the width
// setting in both units, its keys and its place beside the main window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTest>

#include "dialogs/pads/add_pad_width.h"
#include "fake_boardcore.h"
#include "recording_tool_host.h"
#include "services/main_settings.h"
#include "shell/window/main_window.h"
#include "tools/tool_manager.h"
#include "ui_test_support.h"

namespace {

// Checks the panel in a real main window over a fake boardcore and an ini whose writes never reach
// the disk. A typed width is divided by DisplayUnitFactor and stored in inches under this section
// and key, and ReadToolOptionWidth gives the same inches back; showing the panel goes the other
// way, with four decimals. The rotate tool borrows the same edit field for an angle, which must
// leave the stored width alone. Two tests need no window and check number parsing and key routing
// by table.
constexpr char section[] = "DOVA_MAIN";
constexpr char key[] = "default_addline_width";

// Wires the window, the tool manager and the panel's connections together. The panel itself is not
// created here but by the first ShowToolOptionPanel(true) in a test.
class LineWidthPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The fake is one shared instance, so state left by an earlier test has to be cleared
        // before the table is filled from it.
        dova::test::fake_boardcore::instance().reset();
        dova::test::fill_boardcore_table(table);
        // Accepts each save and reports success without a file, so the tests read stored values
        // back from the ini object in memory.
        ini.SetWriter([](const std::filesystem::path&, std::string_view) { return true; });
        dlg.SetWork(&work);
        manager.attach(dlg, overlay);
        dlg.AttachTools(&manager);
        dlg.SetUnitSetting(&settings, {});
        dlg.LineWidthPanel().connections().settings = &ini;
        // Answers just the key "width_1"; other keys get their default text. The label "Width"
        // therefore proves that the panel looked its text up.
        dlg.LineWidthPanel().connections().texts = [](std::u16string_view, std::u16string_view k,
                                                      std::u16string_view d) {
            return k == u"width_1" ? std::u16string(u"Width") : std::u16string(d);
        };
        dlg.setGeometry(60, 50, 1100, 760);
        dlg.show();
    }
    // The factor is display units per inch: 25.4 for millimetres, 1000 for mil.
    void unit(int u, double factor) {
        settings.UNIT = u;
        settings.DisplayUnitFactor = factor;
    }
    // Dereferences the panel pointer, so call it, and edit(), only after
    // ShowToolOptionPanel(true).
    CDialog_addpad_or& panel() { return *dlg.LineWidthPanel().panel(); }
    QLineEdit& edit() { return panel().value_edit(); }

    BoardcoreExportTable table;
    main_settings settings;
    CIni ini;
    int work = 0;
    // Takes the addresses of table and ini, which is why both are declared above it and are
    // destroyed after it.
    CdovaDlg dlg{{&table, 230, &ini, nullptr}};
    dova::test::recording_overlay overlay;
    dova::tools::tool_manager manager{table, settings};
};

// The whole text must be a plain decimal or the result is 0: "1.5x" gives 0, not 1.5, and a
// decimal comma or an exponent is refused too. A missing digit on one side of the point and blanks
// around the number are accepted.
TEST(PlainDecimal, NumbersAndTextsThatAreNone) {
    struct row {
        const char* text;
        double value;
    };
    const row rows[] = {{"0.25", 0.25}, {"0.", 0.0}, {".5", 0.5}, {"-2", -2.0}, {" 3 ", 3.0}, {"", 0.0},
                        {".", 0.0},     {"abc", 0.0}, {"1.5x", 0.0}, {"1,5", 0.0}, {"1e3", 0.0}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_DOUBLE_EQ(PlainDecimalValue(QString::fromLatin1(r.text)), r.value);
    }
}

// The numbers are Windows virtual-key codes; 48 and 57 are the ends of the digit row. Of the four
// arrows, 37 to 40, the panel keeps only 40.
TEST(AddPadWidthKeys, NumberKeysStayWithThePanel) {
    struct row {
        int vk;
        bool kept;
    };
    const row rows[] = {{8, true},   {13, true},  {37, false}, {38, false}, {39, false}, {40, true},
                        {45, true},  {46, true},  {48, true},  {57, true},  {65, false}, {36, false},
                        {27, false}, {112, false}, {96, true}, {110, true}, {111, true}, {190, true},
                        {189, false}, {44, false}};
    for (const row& r : rows) EXPECT_EQ(CDialog_addpad_or::KeepsKey(r.vk), r.kept) << r.vk;
}

TEST_F(LineWidthPanelTest, WidthIsStoredInInchesAndShownInTheDisplayUnit) {
    EXPECT_FALSE(dlg.ToolOptionPanelExists());
    EXPECT_DOUBLE_EQ(dlg.ReadToolOptionWidth(), 0.0);
    unit(2, 25.4);
    dlg.ShowToolOptionPanel(true);
    ASSERT_TRUE(dlg.ToolOptionPanelExists());
    EXPECT_EQ(edit().text(), QStringLiteral("0.0000"));
    EXPECT_EQ(panel().text(CDialog_addpad_or::id_label), QStringLiteral("Width"));
    edit().setFocus();
    edit().selectAll();
    QTest::keyClicks(&edit(), QStringLiteral("0.5"));
    EXPECT_EQ(edit().text(), QStringLiteral("0.5"));
    // The default of -1 tells a missing entry from a stored 0.
    EXPECT_DOUBLE_EQ(ini.GetDouble(section, key, -1), 0.5 / 25.4);
    EXPECT_DOUBLE_EQ(dlg.ReadToolOptionWidth(), 0.5 / 25.4);

    // Shown again in mil.
    dlg.ShowToolOptionPanel(false);
    EXPECT_FALSE(panel().isVisible());
    unit(1, 1000);
    dlg.ShowToolOptionPanel(true);
    // 0.5 / 25.4 inches times 1000 is 19.68504, cut to four decimals for display. Storing that
    // text again would lose the digits beyond 19.6850, so showing must not write.
    EXPECT_EQ(edit().text(), QStringLiteral("19.6850"));
    EXPECT_DOUBLE_EQ(ini.GetDouble(section, key, -1), 0.5 / 25.4);  // showing stores nothing

    // Each keystroke stores.
    edit().selectAll();
    struct step {
        QChar typed;
        double stored;
    };
    // The first key replaces the selected text, then the field reads "0.", "0.2" and "0.25". In
    // mil these are divided by 1000, so 0.25 is stored as 0.00025.
    for (const step s : {step{'0', 0.0}, step{'.', 0.0}, step{'2', 0.0002}, step{'5', 0.00025}}) {
        QTest::keyClick(&edit(), s.typed.toLatin1());
        EXPECT_DOUBLE_EQ(ini.GetDouble(section, key, -1), s.stored) << edit().text().toStdString();
    }
    EXPECT_EQ(edit().text(), QStringLiteral("0.25"));
    // A text that is no number passes 0.
    edit().setText(QStringLiteral("x"));
    // Text set by code is stored just like typed text, so this 0 replaces the 0.00025 from the
    // last keystroke.
    EXPECT_DOUBLE_EQ(ini.GetDouble(section, key, -1), 0.0);
}

TEST_F(LineWidthPanelTest, OtherKeysGoToTheMainWindow) {
    dlg.ShowToolOptionPanel(true);
    edit().setFocus();
    edit().setText(QStringLiteral("1.2"));
    edit().deselect();
    // The wait below ends once draw_mode is no longer 0, so it proves something only if the mode
    // starts at 0.
    ASSERT_EQ(manager.draw_mode, 0);
    QTest::keyClick(&edit(), Qt::Key_F);  // the main window's draw-mode key
    // The main window runs key-up work a few milliseconds after the release.
    for (int waited = 0; waited < 1000 && manager.draw_mode == 0; waited += 10) QTest::qWait(10);
    EXPECT_EQ(manager.draw_mode, 1);
    EXPECT_EQ(edit().text(), QStringLiteral("1.2"));
    // Backspace leaves "1." with the caret at the end. Had Left moved the caret, the 7 would give
    // "17." and not "1.7".
    QTest::keyClick(&edit(), Qt::Key_Backspace);
    QTest::keyClick(&edit(), Qt::Key_Left);  // the main window's: the caret stays at the end
    QTest::keyClick(&edit(), Qt::Key_7);
    EXPECT_EQ(edit().text(), QStringLiteral("1.7"));
    // Enter keeps the panel.
    QTest::keyClick(&edit(), Qt::Key_Return);
    EXPECT_TRUE(panel().isVisible());
}

TEST_F(LineWidthPanelTest, SetAddPadWidthTextShowsFourPlacesSelected) {
    dlg.ShowToolOptionPanel(true);
    panel().SetAddPadWidthText(1.5);
    EXPECT_EQ(edit().text(), QStringLiteral("1.5000"));
    // With everything selected, the next key typed replaces the whole value.
    EXPECT_EQ(edit().selectedText(), QStringLiteral("1.5000"));
}

TEST_F(LineWidthPanelTest, TheRotateToolsAngleIsNoWidth) {
    unit(2, 25.4);
    // A known width to guard. If the 90 typed below were still taken as a width, 90 / 25.4, about
    // 3.54, would overwrite this 0.01.
    ini.WriteDouble(section, key, 0.01);
    dlg.ShowToolOptionPanel(true);
    dlg.SetToolOptionPanel(u"Angle", u"45.0000");
    EXPECT_EQ(panel().text(CDialog_addpad_or::id_label), QStringLiteral("Angle"));
    EXPECT_DOUBLE_EQ(dlg.ReadToolOptionAngle(), 45.0);
    edit().setText(QStringLiteral("90"));
    EXPECT_DOUBLE_EQ(dlg.ReadToolOptionAngle(), 90.0);
    EXPECT_DOUBLE_EQ(ini.GetDouble(section, key, -1), 0.01);
}

TEST_F(LineWidthPanelTest, ThePanelSitsAtTheMainWindowsLowerLeft) {
    dlg.SetWindowReady(true);
    dlg.LayoutAll();
    dlg.ShowToolOptionPanel(true);
    CDialog_addpad_or& p = panel();
    QApplication::processEvents();
    const QRect m = dlg.frameGeometry();
    const QRect f = p.frameGeometry();
    EXPECT_EQ(f.left(), m.left() + 40);
    // Adds top and height because QRect::bottom() is one pixel less than that sum.
    EXPECT_EQ(f.top() + f.height(), m.top() + m.height() - 60);
    EXPECT_EQ(p.size(), QSize(ui::dlu_to_px_x(94), ui::dlu_to_px_y(17)));

    // The main window with the panel drawn where it floats.
    QImage shot = dlg.grab().toImage();
    {
        // The panel is a window of its own and is missing from the main window's picture, so it is
        // painted in at its offset. The inner block ends the painter before the image is saved.
        QPainter painter(&shot);
        painter.drawImage(p.geometry().topLeft() - dlg.geometry().topLeft(), p.grab().toImage());
    }
    dova::test::save_picture(shot, "line_width_panel");
    // One floating panel: shown, hidden again when the tool ends.
    EXPECT_EQ(dlg.findChildren<CDialog_addpad_or*>().size(), 1);
    dlg.ShowToolOptionPanel(false);
    dlg.ShowToolOptionPanel(true);
    // Hiding keeps the panel object and showing uses it again; a second one would mean that each
    // tool change adds a window.
    EXPECT_EQ(dlg.findChildren<CDialog_addpad_or*>().size(), 1);
}

}  // namespace
