/*
 * Exercises two small dialogs, one that asks for a line of text and one that shows a message. The
 * text dialog runs through a scripted modal runner: the queued script types and clicks while run
 * is active, and the test then reads the return code and dlg.result. The message popup is shown
 * without a modal loop and gets key events directly, with enter_count tracking how near it is to
 * closing. Escape leaves it open, while its button closes it at once.
 */
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "services/small_dialogs.h"
#include "ui_test_support.h"

namespace {

using dova::test::scripted_runner;

// Stands in for the language lookup and returns the fallback text, so the tests see built-in
// wording such as "Info" and "new layer" whatever the language.
std::u16string keep_default(std::u16string_view, std::u16string_view, std::u16string_view def) {
    return std::u16string(def);
}

TEST(GetAString, WithoutCaptionShowsInfoAndANewLayer) {
    scripted_runner runner;
    ui::scoped_modal_runner use(runner);
    CDialog_GetA_String dlg;
    dlg.lookup = keep_default;
    dlg.prompt = u"Layer name";  // shown only with a caption
    runner.expect([&](QDialog&) {
        auto* edit = static_cast<QLineEdit*>(dlg.item(CDialog_GetA_String::id_edit));
        // Runs the event loop for a moment, so that pending events are handled before selection
        // and focus are checked.
        QTest::qWait(1);
        EXPECT_EQ(dlg.text(CDialog_GetA_String::id_prompt), "Info");
        EXPECT_EQ(dlg.windowTitle(), "Dialog");
        EXPECT_EQ(edit->text(), "new layer");
        EXPECT_EQ(edit->selectedText(), "new layer");
        EXPECT_TRUE(edit->hasFocus());
        dova::test::save_screenshot(dlg, "get_a_string");
        QTest::keyClicks(edit, "top");  // replaces the selected text
        QTest::keyClick(edit, Qt::Key_Return);
    });
    EXPECT_EQ(ui::current_modal_runner().run(dlg), ui::id_ok);
    EXPECT_EQ(dlg.result, u"top");
}

TEST(GetAString, CaptionPromptAndTheLengthLimit) {
    scripted_runner runner;
    ui::scoped_modal_runner use(runner);
    CDialog_GetA_String dlg;
    dlg.lookup = keep_default;
    dlg.caption = u"Rename";
    dlg.prompt = u"Layer name";
    // One character short of the limit, so exactly one more fits.
    dlg.initial_text = std::u16string(CDialog_GetA_String::max_text - 1, u'a');
    runner.expect([&](QDialog&) {
        EXPECT_EQ(dlg.windowTitle(), "Rename");
        EXPECT_EQ(dlg.text(CDialog_GetA_String::id_prompt), "Layer name");
        auto* edit = static_cast<QLineEdit*>(dlg.item(CDialog_GetA_String::id_edit));
        // Moves the cursor to the end and drops the selection; otherwise the first typed letter
        // would replace the whole text. Of "bcd" just the b is accepted.
        edit->end(false);
        QTest::keyClicks(edit, "bcd");
        dova::test::click(dlg, 1);
    });
    EXPECT_EQ(ui::current_modal_runner().run(dlg), ui::id_ok);
    EXPECT_EQ(dlg.result, std::u16string(CDialog_GetA_String::max_text - 1, u'a') + u"b");

    runner.expect([&](QDialog&) { dova::test::click(dlg, 2); });
    // The same dialog runs a second time and still holds the accepted text, so it is cleared first
    // to show that Cancel stores nothing.
    dlg.result.clear();
    EXPECT_EQ(ui::current_modal_runner().run(dlg), ui::id_cancel);
    EXPECT_TRUE(dlg.result.empty());
}

// Shows and activates the popup and lets the events through, so that a focus widget can be there
// to take the keys.
struct info_fixture {
    c_show_info_only_mouse_can_close dlg;
    info_fixture() {
        dlg.caption_text = u"Check";
        dlg.message_text = u"Three pads overlap.";
        dlg.show();
        dlg.activateWindow();
        QCoreApplication::processEvents();
    }
};

TEST(InfoPopup, EnterClosesOnTheThirdPressEscapeNever) {
    info_fixture f;
    EXPECT_EQ(f.dlg.windowTitle(), "Check");
    EXPECT_EQ(f.dlg.text(c_show_info_only_mouse_can_close::id_message), "Three pads overlap.");
    dova::test::save_screenshot(f.dlg, "info_only_mouse_can_close");
    // Without an active window there is no focus widget; the keys then go to the dialog itself.
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &f.dlg;
    QTest::keyClick(target, Qt::Key_Escape);
    QTest::keyClick(target, Qt::Key_Return);
    QTest::keyClick(target, Qt::Key_Return);
    EXPECT_TRUE(f.dlg.isVisible());
    // A keyClick is a press and a release, and both count: two clicks of Enter make 4, and Escape
    // adds nothing. The next press makes 5 and closes the popup.
    EXPECT_EQ(f.dlg.enter_count(), 4);
    // Press without release, because the popup is already closed when the press returns.
    QTest::keyPress(target, Qt::Key_Return);
    EXPECT_FALSE(f.dlg.isVisible());
    EXPECT_EQ(f.dlg.result(), 1);
}

// X sends a held key as pairs of auto-repeated release and press.
void repeat_enter(QWidget& w) {
    // The last argument marks the event as auto-repeated, which QTest::keyClick would not do.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, "\r", true);
    QApplication::sendEvent(&w, &release);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r", true);
    QApplication::sendEvent(&w, &press);
}

TEST(InfoPopup, HeldEnterCountsEveryRepeatedPress) {
    info_fixture f;
    QTest::keyPress(&f.dlg, Qt::Key_Return);
    // Unlike a real release, an auto-repeated one does not count: the first press and three
    // repeated presses make 4, and the fourth repeat reaches 5 and closes the popup.
    for (int i = 0; i < 3; ++i) repeat_enter(f.dlg);
    EXPECT_EQ(f.dlg.enter_count(), 4);
    EXPECT_TRUE(f.dlg.isVisible());
    repeat_enter(f.dlg);
    EXPECT_FALSE(f.dlg.isVisible());
}

TEST(InfoPopup, TheOkButtonCloses) {
    info_fixture f;
    dova::test::click(f.dlg, c_show_info_only_mouse_can_close::id_ok);
    EXPECT_FALSE(f.dlg.isVisible());
    EXPECT_EQ(f.dlg.result(), 1);
}

}  // namespace
