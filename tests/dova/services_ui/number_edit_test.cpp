/*
 * Drives a cEdit_setx with simulated keys and checks the text that results, then checks the
 * functions that read a number out of such a field. The key tests start from shown_edit, which
 * shows and focuses the edit before the first key arrives. The reading test uses an edit that is
 * not shown: setText supplies an expression, the read returns a value, and the mark and tooltip
 * tell whether the text evaluated.
 */
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include <gtest/gtest.h>

#include "services/number_edit.h"

namespace {

struct shown_edit {
    cEdit_setx edit;
    shown_edit() {
        edit.show();
        edit.setFocus();
    }
};

TEST(NumberEdit, TypingPassesOnlyExpressionCharacters) {
    shown_edit f;
    QTest::keyClicks(&f.edit, "a, 1+2*(3)");
    EXPECT_EQ(f.edit.text(), "1+2*(3)");
    QTest::keyClick(&f.edit, Qt::Key_Backspace);
    EXPECT_EQ(f.edit.text(), "1+2*(3");
}

TEST(NumberEdit, CtrlKeysDoNothingButTheMenuPastes) {
    shown_edit f;
    f.edit.setText("12");
    QGuiApplication::clipboard()->setText("x");
    QTest::keyClick(&f.edit, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(&f.edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&f.edit, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(f.edit.text(), "12");
    EXPECT_FALSE(f.edit.hasSelectedText());
    f.edit.paste();  // what the context menu's Paste does
    EXPECT_EQ(f.edit.text(), "12x");
}

TEST(NumberEdit, DeleteAndArrowsEditAsUsual) {
    shown_edit f;
    // Two steps left put the cursor between 2 and 3, so Delete leaves 124; Home and Delete leave
    // 24; End and 5 give 245.
    QTest::keyClicks(&f.edit, "1234");
    QTest::keyClick(&f.edit, Qt::Key_Left);
    QTest::keyClick(&f.edit, Qt::Key_Left);
    QTest::keyClick(&f.edit, Qt::Key_Delete);
    QTest::keyClick(&f.edit, Qt::Key_Home);
    QTest::keyClick(&f.edit, Qt::Key_Delete);
    QTest::keyClick(&f.edit, Qt::Key_End);
    QTest::keyClicks(&f.edit, "5");
    EXPECT_EQ(f.edit.text(), "245");
}

TEST(NumberEdit, FieldsReadTheirNumberAndMarkWhatDoesNotEvaluate) {
    cEdit_setx edit;
    edit.setText("10");
    // Extra text without an operator is added, 10 + 5; with one it is applied, 10 * 2.
    EXPECT_DOUBLE_EQ(GetWindowNumberCombined(&edit, u" 5 "), 15.0);
    EXPECT_DOUBLE_EQ(GetWindowNumberCombined(&edit, u"*2"), 20.0);
    EXPECT_EQ(number_field_mark(edit), 0);

    edit.setText("1/0");
    EXPECT_DOUBLE_EQ(GetWindowNumber(&edit), 1.0);
    EXPECT_EQ(number_field_mark(edit), 1);
    EXPECT_EQ(edit.toolTip(), "1");
    edit.setText("2*3");
    EXPECT_EQ(number_field_mark(edit), 0);  // cleared as soon as the text evaluates
    EXPECT_DOUBLE_EQ(GetWindowNumber(&edit), 6.0);
    EXPECT_TRUE(edit.toolTip().isEmpty());

    edit.setText("12abc");
    EXPECT_DOUBLE_EQ(GetWindowNumber(&edit), 12.0);
    EXPECT_EQ(number_field_mark(edit), 4);
    EXPECT_DOUBLE_EQ(GetWindowNumber(nullptr), 0.0);
}

}  // namespace
