// The text template settings dialog offscreen: the own-text rows, the
// template list, and what every close keeps and writes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>

#include "dialogs/annotation/text_template_settings.h"
#include "services/edit_list.h"
#include "test_support.h"
#include "ui_test_support.h"

namespace {

using dova::test::click;

// The dialog's own texts, as the templates have them.
const text_lookup template_texts = [](std::u16string_view, std::u16string_view, std::u16string_view def) {
    // Both keys are ignored, so the labels do not depend on a language file.
    return std::u16string(def);
};

// Opens the dialog on a set that the fixture owns. A test fills set first, then calls open(),
// works the controls and looks at saved for what was written or at set for what stayed in memory.
// The callbacks capture the fixture, so the dialog must be gone before it; the unique_ptr in each
// test body sees to that.
class TemplateSettings : public ::testing::Test {
protected:
    std::unique_ptr<c_dlg_addtext_ex2> open() {
        // Stands in for the file: it counts the writes, keeps a copy of the last one, and answers
        // save_ok so that a test can play a failed write.
        text_template_settings_edit edit(set, [this](const TextTemplateSet& s) {
            ++saves;
            saved = s;
            return save_ok;
        });
        // Answers the question for a template name without a window. An empty next_name plays the
        // cancelled question.
        auto ask = [this](std::u16string_view, std::u16string_view, std::u16string& result) {
            result = next_name;
            return !next_name.empty();
        };
        auto d = std::make_unique<c_dlg_addtext_ex2>(std::move(edit), ask, template_texts);
        d->show();
        // Lets Qt handle the events queued by show() before a test sends clicks and keys.
        QApplication::processEvents();
        return d;
    }
    // Reads column 1, the text; column 0 holds the row number.
    std::vector<std::u16string> own_rows(c_dlg_addtext_ex2& d) {
        std::vector<std::u16string> rows;
        CEditListCtrl& l = d.own_text_list();
        for (int r = 0; r < l.topLevelItemCount(); ++r) rows.push_back(l.topLevelItem(r)->text(1).toStdU16String());
        return rows;
    }
    // Gives the first selected row, or -1 when none is selected.
    int selected(c_dlg_addtext_ex2& d) {
        auto& l = d.template_list();
        for (int r = 0; r < l.topLevelItemCount(); ++r)
            if (l.topLevelItem(r)->isSelected()) return r;
        return -1;
    }
    void select(c_dlg_addtext_ex2& d, int row) {
        auto& l = d.template_list();
        // Clearing first leaves exactly one row selected. Selecting from code is no mouse click,
        // so the click handler is called by hand to bring the template's text into the edit.
        l.clearSelection();
        l.topLevelItem(row)->setSelected(true);
        d.OnTemplateClick();
    }

    TextTemplateSet set;
    TextTemplateSet saved;
    int saves = 0;
    bool save_ok = true;
    std::u16string next_name;
};

TEST_F(TemplateSettings, FirstUseShowsTheBuiltInTextsAndClosingWritesThem) {
    auto d = open();
    const std::vector<std::u16string> rows = own_rows(*d);
    // Fourteen built-in texts fill the first rows and six stay empty, which is why 14 and not 20
    // texts are written on closing.
    ASSERT_EQ(rows.size(), 20u);
    EXPECT_EQ(rows[0], u"简易型");
    EXPECT_EQ(rows[13], u"标签贴短边");
    EXPECT_EQ(rows[14], u"");
    EXPECT_EQ(d->own_text_list().topLevelItem(19)->text(0), QStringLiteral("20"));
    dova::test::save_screenshot(*d, "text_template_settings");
    click(*d, 1);
    EXPECT_EQ(d->result(), 1);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(saved.own_texts.size(), 14u);
    EXPECT_EQ(saved.own_texts[13], u"标签贴短边");
}

TEST_F(TemplateSettings, EmptiedRowsCloseUpAndTextsBeyondTheRowsStay) {
    // Makes "ta" to "tv", two more than the list has rows, so row 19 shows "tt" while "tu" and
    // "tv" are not visible.
    for (int i = 0; i < 22; ++i) set.own_texts.push_back(u"t" + std::u16string(1, static_cast<char16_t>(u'a' + i)));
    auto d = open();
    std::vector<std::u16string> rows = own_rows(*d);
    EXPECT_EQ(rows.size(), 20u);
    EXPECT_EQ(rows[19], u"tt");
    d->own_text_list().topLevelItem(2)->setText(1, QString());
    // The hidden Cancel and the close box keep everything too.
    d->close();
    EXPECT_EQ(saves, 1);
    // 22 texts less the emptied "tc" make 21. The ones behind it move up by one: "td" from 3 to 2,
    // "tu" from 20 to 19.
    ASSERT_EQ(saved.own_texts.size(), 21u);
    EXPECT_EQ(saved.own_texts[1], u"tb");
    EXPECT_EQ(saved.own_texts[2], u"td");
    EXPECT_EQ(saved.own_texts[18], u"tt");
    EXPECT_EQ(saved.own_texts[19], u"tu");  // beyond the 20 rows: kept
    EXPECT_EQ(saved.own_texts[20], u"tv");
}

TEST_F(TemplateSettings, TemplatesAreAddedEditedAndDeleted) {
    set.template_names = {u"one", u"two", u"three"};
    set.template_texts = {u"1\r\n1", u"2", u"3"};
    set.centre_line_length = u"10";
    auto d = open();
    EXPECT_EQ(d->text(c_dlg_addtext_ex2::id_centre_line), QStringLiteral("10"));
    select(*d, 0);
    // The set keeps "\r\n" while the edit works with "\n", so a text is converted when shown and
    // converted back when stored.
    EXPECT_EQ(d->template_text().toPlainText(), QStringLiteral("1\n1"));
    d->template_text().setPlainText(QStringLiteral("new\ntext"));
    click(*d, c_dlg_addtext_ex2::id_save_text);
    EXPECT_EQ(d->edit().set().template_texts[0], u"new\r\ntext");

    // Deleting the last selects the one before it.
    select(*d, 2);
    // Row 2 of three goes and two rows are left, so place 2 no longer exists and the selection
    // falls back to 1.
    click(*d, c_dlg_addtext_ex2::id_delete);
    EXPECT_EQ(d->template_list().topLevelItemCount(), 2);
    EXPECT_EQ(selected(*d), 1);
    EXPECT_EQ(d->template_text().toPlainText(), QStringLiteral("2"));
    // Deleting the first keeps the place: the next one moves up into it.
    select(*d, 0);
    click(*d, c_dlg_addtext_ex2::id_delete);
    EXPECT_EQ(selected(*d), 0);
    EXPECT_EQ(d->template_list().topLevelItem(0)->text(1), QStringLiteral("two"));
    // The numbers in column 0 follow the rows: "two" was number 2 and becomes 1 when it moves up.
    EXPECT_EQ(d->template_list().topLevelItem(0)->text(0), QStringLiteral("1"));
    // The only one: the list and the text empty.
    click(*d, c_dlg_addtext_ex2::id_delete);
    EXPECT_EQ(d->template_list().topLevelItemCount(), 0);
    EXPECT_EQ(d->template_text().toPlainText(), QString());
    // Nothing selected: nothing happens.
    click(*d, c_dlg_addtext_ex2::id_delete);

    // A cancelled or empty name adds nothing; a name adds the edit's text.
    click(*d, c_dlg_addtext_ex2::id_add);
    // next_name is still empty here, so the question counts as cancelled.
    EXPECT_EQ(d->template_list().topLevelItemCount(), 0);
    next_name = u"added";
    click(*d, c_dlg_addtext_ex2::id_add);
    EXPECT_EQ(d->template_list().topLevelItemCount(), 1);
    EXPECT_EQ(selected(*d), 0);
    // The edit was emptied with the last template, so the new one gets an empty text; name and
    // text are still added as a pair.
    EXPECT_EQ(d->edit().set().template_texts, std::vector<std::u16string>{u""});
    click(*d, 1);
    EXPECT_EQ(saved.template_names, std::vector<std::u16string>{u"added"});
    EXPECT_EQ(saved.centre_line_length, u"10");
}

TEST_F(TemplateSettings, EnterAndEscapeOutsideTheTextLeaveTheDialogOpen) {
    auto d = open();
    d->template_list().setFocus();
    for (Qt::Key k : {Qt::Key_Return, Qt::Key_Escape}) {
        // A Qt dialog normally closes on Escape and presses its default button on Return. Here
        // neither key may do so, since closing also writes the set.
        QTest::keyClick(&d->template_list(), k);
        EXPECT_TRUE(d->isVisible());
    }
    d->template_text().setFocus();
    QTest::keyClick(&d->template_text(), Qt::Key_A);
    // Inside the text edit Return belongs to the text and gives a new line.
    QTest::keyClick(&d->template_text(), Qt::Key_Return);
    QTest::keyClick(&d->template_text(), Qt::Key_B);
    EXPECT_EQ(d->template_text().toPlainText(), QStringLiteral("a\nb"));
    EXPECT_TRUE(d->isVisible());
    // No close has happened, so nothing may have been written.
    EXPECT_EQ(saves, 0);
}

TEST_F(TemplateSettings, ArrowKeysInTheTemplateListShowTheText) {
    set.template_names = {u"one", u"two"};
    set.template_texts = {u"first", u"second"};
    auto d = open();
    select(*d, 0);
    // The arrow keys start from the current item, which select() does not set: it changes only the
    // selection. Without this line the step down would not be sure to start from row 0.
    d->template_list().setCurrentItem(d->template_list().topLevelItem(0));
    d->template_list().setFocus();
    QTest::keyClick(&d->template_list(), Qt::Key_Down);
    EXPECT_EQ(selected(*d), 1);
    EXPECT_EQ(d->template_text().toPlainText(), QStringLiteral("second"));
    QTest::keyClick(&d->template_list(), Qt::Key_Up);
    EXPECT_EQ(d->template_text().toPlainText(), QStringLiteral("first"));
}

TEST_F(TemplateSettings, AFailedWriteIsSaidAndTheDialogCloses) {
    save_ok = false;
    dova::test::scripted_box box;
    // Sends message boxes to the script while it lives, so none waits for a user. box is declared
    // first and therefore outlives it.
    ui::scoped_message_box use(box);
    box.expect(ui::id_ok);
    auto d = open();
    click(*d, 1);
    ASSERT_EQ(box.texts.size(), 1u);
    EXPECT_EQ(box.texts[0], QStringLiteral("模板文件保存错误"));
    // A failed write does not hold the dialog open; the user is told and the close goes on.
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(set.own_texts.size(), 14u);  // the set in memory keeps the changes
}

}  // namespace
