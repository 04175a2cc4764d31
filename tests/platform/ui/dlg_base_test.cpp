/*
 * Checks layout, radio groups, Enter, Esc, key filtering and timers of dialogs built from control
 * tables, and a factory that makes dialogs by id. A test builds a dialog from a template, finds
 * its controls by id and sends them Qt mouse or key events; counting_dialog records which handlers
 * were reached. Modal runs and message boxes go to scripted objects installed by scoped guards, so
 * a step or an answer must be queued before the call that uses it.
 */
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <QPointer>

#include "test_dialogs.h"
#include "ui/dlg_base.h"
#include "ui/seams.h"
#include "ui_test_support.h"

namespace {

using namespace dova::test;
using ui::control_kind;
using ui::dlu_rect;

// Two radio groups, a one-line and a want-return edit, a push button that is
// not OK, and OK itself hidden.
constexpr ui::control_row entry_rows[] = {
    {1, control_kind::push, "OK", dlu_rect{115, 7, 50, 14}, 0, true},
    {2, control_kind::push, "Cancel", dlu_rect{115, 24, 50, 14}},
    {1040, control_kind::push, "Apply", dlu_rect{115, 41, 50, 14}},
    {1010, control_kind::radio, "Top", dlu_rect{7, 7, 40, 10}, 1},
    {1011, control_kind::radio, "Bottom", dlu_rect{7, 19, 40, 10}, 1},
    {1020, control_kind::radio, "Inch", dlu_rect{55, 7, 40, 10}, 2},
    {1021, control_kind::radio, "mm", dlu_rect{55, 19, 40, 10}, 2},
    {1031, control_kind::edit, "", dlu_rect{7, 34, 90, 12}},
    {1030, control_kind::edit_multi, "", dlu_rect{7, 50, 90, 30}},
};
// The number after a radio row's rectangle is its group, and the trailing true hides the OK row.
constexpr ui::dialog_template entry_dialog{501, "Entry", {0, 0, 172, 86}, entry_rows};

// Counts what reaches the dialog's handlers; may refuse Cancel.
class counting_dialog : public ui::dlg_base {
public:
    using dlg_base::dlg_base;
    // When false, on_cancel counts the request but does not pass it to the base, so the dialog
    // stays open.
    bool allow_cancel = true;
    int cancels = 0;
    int applies = 0;
    int ticks = 0;
    int swallowed = 0;

protected:
    void on_cancel() override {
        ++cancels;
        if (allow_cancel) dlg_base::on_cancel();
    }
    // Passes the id on to the base even after counting it, so the base's own handling of commands
    // still runs.
    void on_command(int id) override {
        if (id == 1040) ++applies;
        dlg_base::on_command(id);
    }
    void on_timer(int id) override {
        if (id == 1) ++ticks;
    }
    // The letter X never reaches the controls.
    bool pre_translate(QEvent* event) override {
        // The type is tested first because the cast to QKeyEvent holds only for key events.
        // Releases pass through, so one keystroke counts once.
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_X) return false;
        ++swallowed;
        return true;
    }
};

// The expected sizes fit 1.5 pixels a unit across and 1.625 down: x 115 gives 172.5 and so 173,
// height 60 gives 97.5 and so 98.
TEST(DlgBase, ControlsSitWhereTheirDialogUnitsSay) {
    ui::dlg_base dlg(sample_dialog);
    EXPECT_EQ(dlg.item(1001)->geometry(), QRect(11, 11, 75, 23));
    EXPECT_EQ(dlg.item(1)->geometry(), QRect(173, 11, 75, 23));
    EXPECT_EQ(dlg.size(), QSize(258, 98));
    // MulDiv rounds halves away from zero.
    EXPECT_EQ(ui::dlu_to_px_x(1), 2);
    EXPECT_EQ(ui::dlu_to_px_y(4), 7);
    EXPECT_EQ(ui::dlu_to_px_x(-1), -2);
    EXPECT_EQ(dlg.item(1002)->objectName(), "id_1002");
    // The dialog is not shown yet, so isVisible would be false for every control; isHidden tells
    // the one hidden on purpose.
    EXPECT_TRUE(dlg.item(1003)->isHidden());
    EXPECT_EQ(dlg.item(4711), nullptr);
    dlg.show();
    save_screenshot(dlg, "dlg_base_sample");
}

// All four buttons are in one dialog, where Qt's default exclusiveness among siblings would let
// only one be checked. Clicking 1011 must clear 1010 and leave 1021 alone, and 1020 must then
// clear 1021 and leave 1011.
TEST(DlgBase, RadioGroupsAreExclusiveEachOnItsOwn) {
    ui::dlg_base dlg(entry_dialog);
    dlg.show();
    click(dlg, 1010);
    click(dlg, 1021);
    click(dlg, 1011);
    EXPECT_FALSE(dlg.checked(1010));
    EXPECT_TRUE(dlg.checked(1011));
    EXPECT_TRUE(dlg.checked(1021));
    click(dlg, 1020);
    EXPECT_TRUE(dlg.checked(1011));
    EXPECT_FALSE(dlg.checked(1021));
    save_screenshot(dlg, "dlg_base_entry");
}

TEST(DlgBase, ResultsThroughTheModalRunner) {
    scripted_runner runner;
    ui::scoped_modal_runner use(runner);
    // One dialog serves all the runs, so a result or a hidden state left by one run must not leak
    // into the next.
    counting_dialog dlg(sample_dialog);
    runner.expect([&](QDialog&) { click(dlg, 1); });
    EXPECT_EQ(ui::current_modal_runner().run(dlg), 1);
    runner.expect([&](QDialog&) { click(dlg, 2); });
    EXPECT_EQ(ui::current_modal_runner().run(dlg), 2);
    runner.expect([&](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); });
    EXPECT_EQ(ui::current_modal_runner().run(dlg), 2);
    runner.expect([&](QDialog& d) { d.close(); });
    EXPECT_EQ(ui::current_modal_runner().run(dlg), 2);
    EXPECT_EQ(dlg.cancels, 3);  // Cancel, Esc and the close box all ask on_cancel

    dlg.allow_cancel = false;
    // Both refused requests must leave the dialog visible. The step still has to end with OK,
    // since scripted_runner reports a dialog left open as a failure.
    runner.expect([&](QDialog& d) {
        QTest::keyClick(&d, Qt::Key_Escape);
        d.close();
        EXPECT_TRUE(d.isVisible());
        click(dlg, 1);
    });
    EXPECT_EQ(ui::current_modal_runner().run(dlg), 1);
    EXPECT_TRUE(runner.done());
}

TEST(DlgBase, EnterClicksTheFocusedButtonElseRunsOk) {
    counting_dialog dlg(entry_dialog);
    dlg.show();
    // Keyboard focus takes effect only in an active window, so this comes before the setFocus
    // calls.
    dlg.activateWindow();

    dlg.item(1040)->setFocus();
    QTest::keyClick(dlg.item(1040), Qt::Key_Return);
    EXPECT_EQ(dlg.applies, 1);
    EXPECT_TRUE(dlg.isVisible());

    // The multi-line edit keeps Enter for itself: the text gains a line break and the dialog stays
    // open.
    auto* lines = static_cast<QPlainTextEdit*>(dlg.item(1030));
    lines->setFocus();
    QTest::keyClicks(lines, "a");
    QTest::keyClick(lines, Qt::Key_Return);
    QTest::keyClicks(lines, "b");
    EXPECT_EQ(lines->toPlainText(), "a\nb");
    EXPECT_TRUE(dlg.isVisible());

    dlg.item(1031)->setFocus();
    QTest::keyClick(dlg.item(1031), Qt::Key_Return);  // OK is hidden, still runs
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), 1);
}

TEST(DlgBase, PreTranslateSeesKeysBeforeTheControl) {
    counting_dialog dlg(sample_dialog);
    dlg.show();
    auto* edit = static_cast<QLineEdit*>(dlg.item(1002));
    edit->setFocus();
    // The capital X arrives as Qt::Key_X and is taken by pre_translate, while a and b go on to the
    // edit.
    QTest::keyClicks(edit, "aXb");
    EXPECT_EQ(edit->text(), "ab");
    EXPECT_EQ(dlg.swallowed, 1);  // once, though Qt offers the event to each parent
}

TEST(DlgBase, TimersRunAtLeastTenMillisecondsAndAreReplacedById) {
    counting_dialog dlg(sample_dialog);
    // An interval of 5 is raised to 10, the value timer_interval then reports.
    dlg.set_timer(1, 5);
    EXPECT_EQ(dlg.timer_interval(1), 10);
    EXPECT_TRUE(QTest::qWaitFor([&] { return dlg.ticks >= 3; }, 2000));

    dlg.set_timer(1, 60000);  // replaces the 10 ms timer
    EXPECT_EQ(dlg.timer_interval(1), 60000);
    // Ticks of the old timer are cleared first. Had it survived, the 60 ms wait would leave room
    // for about six more.
    dlg.ticks = 0;
    QTest::qWait(60);
    EXPECT_EQ(dlg.ticks, 0);
    dlg.kill_timer(1);
    EXPECT_EQ(dlg.timer_interval(1), std::nullopt);
}

TEST(DialogFactory, RunsTheMakerElseSaysNotAvailableAndCancels) {
    scripted_box box;
    ui::scoped_message_box use(box);
    ui::dialog_factory factory;
    int made = 0;
    factory.add(136, [&](QWidget*) {
        ++made;
        return ui::id_ok;
    });
    EXPECT_EQ(factory.run(136, "Layer name"), ui::id_ok);
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(box.texts.empty());

    // The box is answered with OK but run must return Cancel, so the result does not come from the
    // user's answer.
    box.expect(ui::id_ok);
    EXPECT_EQ(factory.run(999, "Panel wizard"), ui::id_cancel);
    ASSERT_EQ(box.texts.size(), 1u);
    EXPECT_EQ(box.texts[0], "Panel wizard: not available in this version");
}

TEST(DialogFactory, ModelessNewMakesOneMoreEachTimeAndExistingNeverMakes) {
    scripted_box box;
    ui::scoped_message_box use(box);
    ui::dialog_factory factory;
    // Declared after the factory, so it is destroyed first and takes its child widgets with it
    // while the factory still exists.
    QWidget owner;
    factory.add_modeless(202, [](QWidget* parent) { return new QWidget(parent); });
    EXPECT_EQ(factory.existing(202), nullptr);
    // QPointer turns null if its widget is deleted, so the check below also shows that making the
    // second left the first alive.
    QPointer<QWidget> first = factory.modeless_new(202, "Path cut", &owner);
    QPointer<QWidget> second = factory.modeless_new(202, "Path cut", &owner);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    // The kept one is apart from them.
    EXPECT_EQ(factory.existing(202), nullptr);
    QWidget* kept = factory.modeless(202, "Path cut", &owner);
    EXPECT_NE(kept, first.data());
    EXPECT_EQ(factory.existing(202), kept);
    // Deleting the kept widget from outside must make the factory forget it, or existing would
    // return a dangling pointer.
    delete kept;
    EXPECT_EQ(factory.existing(202), nullptr);

    box.expect(ui::id_ok);
    EXPECT_EQ(factory.modeless_new(999, "Panel wizard", &owner), nullptr);
    EXPECT_EQ(box.texts, std::vector<QString>{"Panel wizard: not available in this version"});
}

}  // namespace
