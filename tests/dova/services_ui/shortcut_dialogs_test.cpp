/*
 * Checks how key presses become shortcuts and how the dialogs show and change the bindings. The
 * capture dialog turns a key event into a code with modifiers; the user page lists the menu
 * commands with their keys and runs the capture to add one; a tabbed frame holds that page next to
 * a page of built-in keys. The fixture's dialogs work on one shared shortcut_tables object, so a
 * test binds keys before opening a dialog and inspects the same tables afterwards. Captures run
 * modally inside a click, so their scripts have to be queued on the runner beforehand.
 */
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

#include "fs/fs.h"
#include "recorded_lookup.h"
#include "services/ini_store.h"
#include "services/language_table.h"
#include "services/shortcut_capture.h"
#include "services/shortcut_dialogs.h"
#include "services/tab_pages.h"
#include "shell/window/main_menus.h"
#include "test_support.h"
#include "ui/report_list.h"
#include "ui_test_support.h"

namespace fs = std::filesystem;
using capture_dlg = Dialog_form_shortcuts_usr_cr;
using user_page = CDialog_form_shortcut_user;

namespace {

// Two menus with four commands in all. Their order fixes the rows of the user page: New is 0, Open
// Project 1, Save 2 and About 3. A line of zeros closes each menu.
constexpr char menu_text[] =
    "dova_menu_itms(dv_do_null,0,1,\"File\",0);\n"
    "dova_menu_itms(dv_do_new,0,0,\"New\",1);\n"
    "dova_menu_itms(dv_do_open,0,0,\"Open Project\",1);\n"
    "dova_menu_itms(dv_do_save,0,0,\"Save\",0);\n"
    "dova_menu_itms(dv_do_null,0,0,0,0);\n"
    "dova_menu_itms(dv_do_null,0,1,\"Help\",0);\n"
    "dova_menu_itms(dv_do_aboutus,0,0,\"About\",0);\n"
    "dova_menu_itms(dv_do_null,0,0,0,0);\n";
// These have to equal the ids the parser gives dv_do_new, dv_do_open and dv_do_save; a binding
// whose command is not in the menus is dropped when the frame opens.
constexpr std::int32_t cmd_new = 20001, cmd_open = 20002, cmd_save = 20003;
// Codes as the tables store them, not Qt::Key values. For letters the two agree, but Qt::Key_F1 is
// a different number from 112.
constexpr std::int32_t key_a = 65, key_b = 66, key_f1 = 112;

class Shortcuts : public testing::Test {
protected:
    dova::platform::temp_folder folder = dova::test::make_test_folder();
    language_table languages;
    shortcut_tables tables;
    std::vector<dova_menu_item> menu = ParseMenuDefinitions(menu_text);
    dova::test::scripted_runner runner;
    // Puts the scripted runner in place of the real modal loop while a test runs. It refers to
    // runner, which therefore has to be declared first.
    ui::scoped_modal_runner runner_seam{runner};
    dova::test::recorded_lookup lookups;

    void SetUp() override {
        // One built-in key translated, as a language file would have it.
        const fs::path file = folder.path() / "chinese.ini";
        CIni_utf8 texts;
        // Keeps whatever loading prints out of the test log. GoogleTest allows one stdout capture
        // at a time, so it is ended below and its text dropped.
        testing::internal::CaptureStdout();
        texts.Load(file);
        // 70 is the code of the letter F, so this text turns up as the meaning of the built-in key
        // F in the tests below.
        ASSERT_TRUE(texts.WriteString(u"CDialog_form_shortcur_sys", u"sys_key_70", u"图像模式切换"));
        // Has to come after WriteString, since it reads the file that call has written.
        languages.Load(file);
        testing::internal::GetCapturedStdout();
    }
    // A script still queued at the end means that a dialog the test expected never ran.
    void TearDown() override { EXPECT_TRUE(runner.done()); }

    // The label function reads the fixture's language table when it is called, so it must not
    // outlive the fixture. The dialogs are locals of the test body and go first.
    menu_label_function labels() {
        return [this](std::int32_t id, std::string_view name) { return GetMenuItemLabel(languages, id, name); };
    }
    shortcut_dialog_sources sources() { return {tables, languages, menu, labels(), lookups.fn()}; }
    // Pending events are delivered before returning, so that the tests can check visibility and
    // geometry straight away.
    std::unique_ptr<CDialog_form_shortcut> open() {
        auto frame = std::make_unique<CDialog_form_shortcut>(sources());
        frame->show();
        QCoreApplication::processEvents();
        return frame;
    }
};

// A key going down with the modifiers already held, as one event (QTest's
// key functions send the modifiers' own presses first, from one stack slot
// and with one time stamp, which the pre-translation takes for one event).
void press(QWidget& target, Qt::Key key, Qt::KeyboardModifiers held = {}) {
    // Counts on through all calls in the process, so no two presses share a time stamp and none is
    // dropped as a repeat of the one before.
    static quint64 time = 1000;
    QKeyEvent down(QEvent::KeyPress, key, held);
    down.setTimestamp(++time);
    // sendEvent returns after the event has been handled, so the caller can check the dialog at
    // once.
    QApplication::sendEvent(&target, &down);
}

// The row must exist: topLevelItem returns null past the end, and the result is used unchecked.
QString cell(const ui::report_list& list, int row, int column) { return list.topLevelItem(row)->text(column); }

std::vector<QString> lines(const QListWidget& box) {
    std::vector<QString> out;
    for (int i = 0; i < box.count(); ++i) out.push_back(box.item(i)->text());
    return out;
}

TEST_F(Shortcuts, CaptureOfKeyEvents) {
    // No frame is opened here, so the test fills the tables itself: the translated texts of the
    // built-in keys, the command names such as "File -> Save", and one taken combination. The
    // capture takes its meanings from them.
    tables.TranslateSystemShortcuts(languages);
    tables.BuildMenuCommandList(menu, languages, labels());
    // The second and third arguments are Ctrl and Shift, so Save holds Ctrl+Shift+B.
    ASSERT_TRUE(tables.BindShortcut(0, 1, 1, key_b, cmd_save));
    capture_dlg d(tables);
    d.title = u"File -> New";
    d.lookup = lookups.fn();
    d.show();
    EXPECT_EQ(d.windowTitle(), "File -> New");
    EXPECT_EQ(lookups.keys(u"Dialog_form_shortcuts_usr_cr"), dova::test::template_keys(4, 0));

    // A code of 0 means there is nothing to bind; such rows leave the modifiers out because they
    // are not compared. A combination held by another command is not refused: Ctrl+Shift+B still
    // yields its code, and the meaning names the holder. Keypad 7 has its own code, 103, and its
    // own name.
    struct row {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers held;
        QString pressed;  // edit 1013
        QString meaning;  // edit 1014
        std::int32_t code;
        int ctrl = 0, shift = 0, alt = 0;
    } rows[] = {
        {"F5", Qt::Key_F5, {}, "F5", "", 116, 0, 0, 0},
        {"Ctrl alone", Qt::Key_Control, Qt::ControlModifier, "Ctrl+ ", "", 0},
        {"F is a built-in key", Qt::Key_F, {}, "F", QString::fromUtf8("Sys: 图像模式切换"), 0},
        {"Alt+F too", Qt::Key_F, Qt::AltModifier, "Alt+ F", QString::fromUtf8("Sys: 图像模式切换"), 0},
        {"Home has no name", Qt::Key_Home, Qt::ControlModifier, "Ctrl+ ", "", 0},
        {"Delete neither", Qt::Key_Delete, {}, "", "", 0},
        {"a digit with Ctrl is reserved", Qt::Key_5, Qt::ControlModifier, "Ctrl+ 5", "Sys: Ctrl/Shift+N", 0},
        {"held by another command", Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier, "Ctrl+ Shift+ B",
         "File -> Save", key_b, 1, 1, 0},
        {"F1", Qt::Key_F1, {}, "F1", "", key_f1, 0, 0, 0},
        {"F10", Qt::Key_F10, {}, "F10", "", 121, 0, 0, 0},
        {"keypad 7", Qt::Key_7, Qt::KeypadModifier, "Num 7", "", 103, 0, 0, 0},
        {"Backspace", Qt::Key_Backspace, {}, "back", "", 8, 0, 0, 0},
        {"Shift+Alt+A", Qt::Key_A, Qt::ShiftModifier | Qt::AltModifier, "Shift+ Alt+ A", "", key_a, 0, 1, 1},
    };
    // One dialog takes the rows in turn, so a row also shows that the previous capture is gone: F5
    // leaves 116, and Ctrl alone must bring the code back to 0.
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        press(d, r.key, r.held);
        EXPECT_EQ(d.text(capture_dlg::id_pressed), r.pressed);
        EXPECT_EQ(d.text(capture_dlg::id_meaning), r.meaning);
        EXPECT_EQ(d.key_code, r.code);
        if (r.code != 0) {
            EXPECT_EQ(d.ctrl, r.ctrl);
            EXPECT_EQ(d.shift, r.shift);
            EXPECT_EQ(d.alt, r.alt);
        }
    }
    dova::test::save_screenshot(d, "shortcut_capture");

    // Enter clears the capture before it ends the dialog: nothing to bind.
    press(d, Qt::Key_F5);
    ASSERT_EQ(d.key_code, 116);
    // A plain accept would have left 116 in key_code, so the 0 below shows that Enter itself went
    // through the capture.
    press(d, Qt::Key_Return);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), 1);
    EXPECT_EQ(d.key_code, 0);
}

TEST_F(Shortcuts, UserPageListsEveryCommandWithItsKeys) {
    ASSERT_TRUE(tables.BindShortcut(0, 1, 0, key_a, cmd_new));
    ASSERT_TRUE(tables.BindShortcut(0, 0, 1, key_b, cmd_new));
    ASSERT_TRUE(tables.BindShortcut(0, 0, 0, key_f1, cmd_open));
    ASSERT_TRUE(tables.BindShortcut(1, 1, 0, key_a, 99999));  // a command the menus no longer hold
    auto frame = open();
    user_page& user = *frame->user_page();
    const ui::report_list& list = user.list();
    ASSERT_EQ(list.topLevelItemCount(), 4);
    EXPECT_EQ(cell(list, 0, 0), "1");
    EXPECT_EQ(cell(list, 0, 1), "Ctrl+A / Shift+B");
    EXPECT_EQ(cell(list, 0, 2), "File -> New");
    // The binding exists although its text is empty, which is why the key list further down shows
    // one blank line for this command instead of none.
    EXPECT_EQ(cell(list, 1, 1), "");  // F1 has no name in the key table
    EXPECT_EQ(cell(list, 3, 0), "4");
    EXPECT_EQ(cell(list, 3, 2), "Help -> About");
    // Four combinations were bound; opening the frame removed the one for 99999, and looking it up
    // now gives 0, meaning no command.
    EXPECT_EQ(tables.UserShortcutTable().size(), 3u);
    EXPECT_EQ(tables.MatchShortcut(true, 1, 0, key_a), 0);

    const auto& keys = *qobject_cast<QListWidget*>(user.item(user_page::id_keys));
    // The list is const just through the reference above, not as an object, so casting that away
    // to mark a row is well defined.
    const_cast<ui::report_list&>(list).setCurrentItem(list.topLevelItem(0));
    EXPECT_EQ(lines(keys), (std::vector<QString>{"Ctrl+A", "Shift+B"}));
    const_cast<ui::report_list&>(list).setCurrentItem(list.topLevelItem(1));
    EXPECT_EQ(lines(keys), (std::vector<QString>{""}));

    // Clear takes every combination of the marked command and only those.
    const_cast<ui::report_list&>(list).setCurrentItem(list.topLevelItem(0));
    dova::test::click(user, user_page::id_clear);
    EXPECT_EQ(cell(list, 0, 1), "");
    EXPECT_TRUE(lines(keys).empty());
    // Both keys of New are gone from the three bindings, which leaves F1 for Open Project.
    ASSERT_EQ(tables.UserShortcutTable().size(), 1u);
    EXPECT_EQ(tables.UserShortcutTable()[0].command_id, cmd_open);
}

TEST_F(Shortcuts, CreateMovesACombinationHeldByAnotherCommand) {
    ASSERT_TRUE(tables.BindShortcut(0, 1, 0, key_a, cmd_new));
    auto frame = open();
    // The frame opens on the system page, so the user page is brought up before its buttons are
    // clicked.
    frame->tabs().SetActivePage(1);
    user_page& user = *frame->user_page();
    auto& list = user.list();
    list.setCurrentItem(list.topLevelItem(2));  // Save

    // The script runs inside the click on the create button below, while the page waits for the
    // capture to end. Ctrl+A belongs to New, so the capture names New as the holder, and accepting
    // it moves the combination to Save.
    runner.expect([](QDialog& dialog) {
        auto& capture = dynamic_cast<capture_dlg&>(dialog);
        EXPECT_EQ(capture.windowTitle(), "File -> Save");
        press(capture, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(capture.text(capture_dlg::id_meaning), "File -> New");
        dova::test::click(capture, 1);
    });
    dova::test::click(user, user_page::id_create);
    EXPECT_EQ(cell(list, 0, 1), "");
    EXPECT_EQ(cell(list, 2, 1), "Ctrl+A");
    EXPECT_EQ(lines(*qobject_cast<QListWidget*>(user.item(user_page::id_keys))), (std::vector<QString>{"Ctrl+A"}));
    EXPECT_EQ(tables.MatchShortcut(false, 1, 0, key_a), cmd_save);
    // Still one binding: the combination was taken from New rather than copied.
    EXPECT_EQ(tables.UserShortcutTable().size(), 1u);

    // A refused key and a cancelled capture bind nothing.
    runner.expect([](QDialog& dialog) {
        press(dialog, Qt::Key_F);
        dova::test::click(dynamic_cast<capture_dlg&>(dialog), 1);
    });
    runner.expect([](QDialog& dialog) {
        press(dialog, Qt::Key_F6);
        dova::test::click(dynamic_cast<capture_dlg&>(dialog), 2);
    });
    dova::test::click(user, user_page::id_create);
    dova::test::click(user, user_page::id_create);
    EXPECT_EQ(tables.UserShortcutTable().size(), 1u);

    // Nothing marked: no capture runs.
    list.setCurrentItem(nullptr);
    dova::test::click(user, user_page::id_create);
    dova::test::save_screenshot(*frame, "shortcut_keys_user");
}

TEST_F(Shortcuts, FrameWithSystemAndUserPages) {
    ASSERT_TRUE(tables.BindShortcut(0, 1, 0, key_a, cmd_new));
    auto frame = open();
    CSheetPageTabCtrl& tabs = frame->tabs();
    ASSERT_EQ(tabs.count(), 2);
    EXPECT_EQ(tabs.tabText(0), "System");
    EXPECT_EQ(tabs.tabText(1), "User");
    EXPECT_TRUE(frame->system_page()->isVisible());
    EXPECT_FALSE(frame->user_page()->isVisible());
    // Item 2 stays hidden, yet Escape further down still ends the frame with result 2.
    EXPECT_FALSE(frame->item(2)->isVisible());

    const ui::report_list& system = frame->system_page()->list();
    ASSERT_EQ(system.topLevelItemCount(), 13);
    EXPECT_EQ(cell(system, 0, 0), "1");
    EXPECT_EQ(cell(system, 0, 1), "F");
    // This text comes from the file SetUp wrote. That file has no entry for ESC, so the last row
    // shows the built-in English wording.
    EXPECT_EQ(cell(system, 0, 2), QString::fromUtf8("图像模式切换"));
    EXPECT_EQ(cell(system, 12, 0), "13");
    EXPECT_EQ(cell(system, 12, 1), "ESC");
    EXPECT_EQ(cell(system, 12, 2), "Cancel current action");
    EXPECT_EQ(system.header()->sectionSize(1), 100);
    // The pages lie inside the tab control, below its tabs.
    const QRect area = tabs.geometry();
    EXPECT_TRUE(area.contains(frame->system_page()->geometry()));
    EXPECT_GT(frame->system_page()->y(), area.y() + tabs.tabRect(0).height());
    EXPECT_EQ(system.geometry(), frame->system_page()->rect());
    dova::test::save_screenshot(*frame, "shortcut_keys_system");

    const std::vector<std::u16string> columns{u"LIST_1", u"LIST_2", u"LIST_3"};
    // The system page is expected to ask for its three column headings twice; the user page below
    // asks for none under its own name.
    std::vector<std::u16string> twice = columns;
    twice.insert(twice.end(), columns.begin(), columns.end());
    EXPECT_EQ(lookups.keys(u"CDialog_form_shortcut"), dova::test::template_keys(2, 0));
    EXPECT_EQ(lookups.keys(u"CDialog_form_shortcur_sys"), dova::test::template_keys(2, 0, twice));
    EXPECT_EQ(lookups.keys(u"CDialog_form_shortcut_user"), dova::test::template_keys(3, 0));

    // The user's tab: its page shows and the frame is repainted at once.
    struct paint_counter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) ++paints;
            return false;
        }
    } counter;
    frame->installEventFilter(&counter);
    QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(1).center());
    // The test does not process events between the click and this check, so the paint has to come
    // during the click; a merely scheduled update would leave the count at 0.
    EXPECT_GE(counter.paints, 1);
    EXPECT_TRUE(frame->user_page()->isVisible());
    const user_page& user = *frame->user_page();
    // The list takes the page's full width but leaves a strip of below_list_px at the bottom for
    // the key list and buttons.
    EXPECT_EQ(user.list().geometry(), QRect(0, 0, user.width(), user.height() - user_page::below_list_px));
    EXPECT_LE(user.item(user_page::id_keys)->geometry().bottom(), user.height());

    // Escape ends the frame as Cancel; the bindings stay as they are.
    press(*frame->user_page()->item(user_page::id_create), Qt::Key_Escape);
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(frame->result(), 2);
    EXPECT_EQ(tables.UserShortcutTable().size(), 1u);

    auto again = open();
    dova::test::click(*again, 1);
    EXPECT_EQ(again->result(), 1);
}

}  // namespace
