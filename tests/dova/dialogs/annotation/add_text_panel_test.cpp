// The add-text panel offscreen: its slots, the keys and wheel it handles,
// and the values it reports after each change.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QWheelEvent>

#include "dialogs/annotation/add_text_panel.h"
#include "test_support.h"
#include "tools/stroke_text_writer.h"
#include "ui_test_support.h"

namespace {

using dova::test::click;

// Runs the add-text dialog alone, with each outside service it gets through add_text_links
// replaced by a local object or a small lambda. The constructor fills the links, open() builds and
// shows a dialog from them, and the tests work its controls and read back what reached placed,
// reported and env. Each test has its own temp folder for slots and settings, so a saved text
// cannot reach another test. The dialog's callbacks capture the fixture, so the dialog has to go
// first, which the test's own unique_ptr ensures.
class AddTextPanel : public ::testing::Test {
protected:
    AddTextPanel() {
        env.Load(folder.path() / "env_dova.ini");
        links.env = &env;
        links.slot_folder = folder.path();
        links.writer = &writer;
        // Hands back the default it is given, so captions do not depend on a language file.
        links.lookup = [](std::u16string_view, std::u16string_view, std::u16string_view def) {
            return std::u16string(def);
        };
        links.faces = [] { return std::vector<std::u16string>{u"Liberation Sans", u"宋体"}; };
        links.writes_chinese = [](std::u16string_view f) { return f == u"宋体"; };
        // Only the count is kept, because a span does not own the strokes it shows.
        links.place = [this](std::span<const host_primitive> r) { placed.push_back(r.size()); };
    }
    std::unique_ptr<CDialog_addtext> open() {
        auto d = std::make_unique<CDialog_addtext>(links);
        // Set before show(), so reports made while opening are recorded too; a test that counts
        // reports clears the list first.
        d->valuesChanged = [this](const add_text_form& f) { reported.push_back(f); };
        d->show();
        QApplication::processEvents();
        return d;
    }
    void ctrl_wheel(CDialog_addtext& d, int delta) {
        QWidget* view = d.text_edit().viewport();
        const QPointF at(10, 10);
        // 120 is one notch of a common wheel, up when positive. The event goes to the viewport,
        // the widget that gets wheel input in a Qt scroll area.
        QWheelEvent e(at, view->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::ControlModifier,
                      Qt::NoScrollPhase, false);
        // Each turn is a new event to the input filter, which handles an event once.
        e.setTimestamp(++wheel_time);
        QApplication::sendEvent(view, &e);
    }

    dova::platform::temp_folder folder = dova::test::make_test_folder();
    CIni env;
    dova::tools::StrokeTextWriter writer;
    add_text_links links;
    std::vector<std::size_t> placed;
    std::vector<add_text_form> reported;
    ulong wheel_time = 1000;
};

TEST_F(AddTextPanel, OpensOnSlotOneWithTheFaces) {
    auto d = open();
    EXPECT_EQ(d->text(CDialog_addtext::id_slot), QStringLiteral("1"));
    QComboBox& fonts = d->font_list();
    // The stroke font in row 0 plus the two faces from the links.
    ASSERT_EQ(fonts.count(), 3);
    EXPECT_EQ(fonts.itemText(0), QStringLiteral("DOVA Line"));
    EXPECT_EQ(fonts.itemText(2), QStringLiteral("宋体"));
    EXPECT_EQ(fonts.currentIndex(), 0);
    EXPECT_TRUE(d->AutoHide());
    EXPECT_EQ(d->text(CDialog_addtext::id_height), QStringLiteral("0.060000"));
    EXPECT_FALSE(d->item(CDialog_addtext::id_mirror_x)->isVisible());
    d->text_edit().setPlainText(QStringLiteral("R1 $$job\nC2"));
    dova::test::save_screenshot(*d, "add_text_panel");
}

TEST_F(AddTextPanel, TheSlotButtonCyclesThroughThreeTexts) {
    auto d = open();
    d->text_edit().setPlainText(QStringLiteral("first"));
    d->set_text(CDialog_addtext::id_width, QStringLiteral("0.01"));
    click(*d, CDialog_addtext::id_save);
    EXPECT_EQ(placed.size(), 1u);
    click(*d, CDialog_addtext::id_slot);
    EXPECT_EQ(d->text(CDialog_addtext::id_slot), QStringLiteral("2"));
    // Slot 2 was not saved yet in this new folder, so it comes up empty.
    EXPECT_EQ(d->text_edit().toPlainText(), QString());
    d->text_edit().setPlainText(QStringLiteral("second"));
    d->font_list().setCurrentIndex(1);
    click(*d, CDialog_addtext::id_save);
    // From slot 2 the first click goes to 3 and the second wraps round to 1.
    click(*d, CDialog_addtext::id_slot);
    click(*d, CDialog_addtext::id_slot);
    EXPECT_EQ(d->text(CDialog_addtext::id_slot), QStringLiteral("1"));
    EXPECT_EQ(d->text_edit().toPlainText(), QStringLiteral("first"));
    EXPECT_EQ(d->text(CDialog_addtext::id_width), QStringLiteral("0.01"));
    EXPECT_EQ(d->font_list().currentIndex(), 0);
    click(*d, CDialog_addtext::id_slot);
    // The font row belongs to the slot: 0 came back with slot 1, and 1 comes back with slot 2.
    EXPECT_EQ(d->font_list().currentIndex(), 1);
}

TEST_F(AddTextPanel, EnterStartsALineAndPlacesTheText) {
    auto d = open();
    QPlainTextEdit& e = d->text_edit();
    e.setFocus();
    QTest::keyClicks(&e, QStringLiteral("AB"));
    QTest::keyClick(&e, Qt::Key_Return);
    // One key press does both jobs: the line break stays in the text and the strokes are handed
    // over.
    EXPECT_EQ(e.toPlainText(), QStringLiteral("AB\n"));
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0], 6u);  // the strokes of A and B
    EXPECT_TRUE(d->isVisible());
    // Escape leaves the panel open too.
    QTest::keyClick(&e, Qt::Key_Escape);
    EXPECT_TRUE(d->isVisible());
}

TEST_F(AddTextPanel, CtrlWheelSizesTheEditFontWithinItsLimits) {
    auto d = open();
    EXPECT_EQ(d->text_edit().font().pixelSize(), 28);  // display size 4
    // Five notches already lead from 4 to 9; the rest must change nothing. The pixel size is 8 + 5
    // * size, so 4 gives 28, 9 gives 53 and 0 gives 8.
    for (int i = 0; i < 12; ++i) ctrl_wheel(*d, 120);
    EXPECT_EQ(d->display_size(), 9);
    EXPECT_EQ(d->text_edit().font().pixelSize(), 53);
    EXPECT_TRUE(d->text_edit().font().bold());
    for (int i = 0; i < 12; ++i) ctrl_wheel(*d, -120);
    EXPECT_EQ(d->text_edit().font().pixelSize(), 8);
    // Kept by the next placing only.
    EXPECT_EQ(env.GetInt("CDialog_addtext", "CDialog_addtext_fontid", -1), 4);
    d->text_edit().setPlainText(QStringLiteral("A"));
    click(*d, CDialog_addtext::id_save);
    // The default of -1 tells a stored 0 from a missing entry.
    EXPECT_EQ(env.GetInt("CDialog_addtext", "CDialog_addtext_fontid", -1), 0);
}

TEST_F(AddTextPanel, EveryChangeReportsTheKeptValues) {
    auto d = open();
    reported.clear();
    d->set_text(CDialog_addtext::id_height, QStringLiteral("1.5"));
    d->text_edit().setPlainText(QStringLiteral("a\nb"));
    d->font_list().setCurrentIndex(2);
    d->set_checked(CDialog_addtext::id_hollow, true);
    // A lower bound, since one change may report more than once; only the last report is checked
    // in full.
    ASSERT_GE(reported.size(), 4u);
    const add_text_form& last = reported.back();
    EXPECT_EQ(last.height_text, u"1.5");
    // The form holds CR LF where the edit holds a bare line feed; ShowForm turns it back below.
    EXPECT_EQ(last.text, u"a\r\nb");
    EXPECT_EQ(last.font_row, 2);
    EXPECT_TRUE(last.hollow);
    // Values shown from elsewhere (a project read) fill the controls.
    add_text_form shown = last;
    shown.text = u"from\r\nproject";
    shown.font_row = 1;
    d->ShowForm(shown);
    EXPECT_EQ(d->text_edit().toPlainText(), QStringLiteral("from\nproject"));
    EXPECT_EQ(d->font_list().currentIndex(), 1);
}

}  // namespace
