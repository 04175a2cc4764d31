/*
 * Checks editing a list cell in place: which cells open an editor, where it lies, and when its
 * text reaches the item. The fixture puts the list beside a plain line edit in an active window.
 * Tests open a cell with a double click, end the edit by moving the focus to the line edit, and
 * then run the event loop, because the commit is queued.
 */
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "services/edit_list.h"
#include "ui_test_support.h"

namespace {

struct edit_list_fixture : ::testing::Test {
    // Declared first because the two widgets below take its address as their parent; it also
    // deletes them.
    QWidget window;
    CEditListCtrl* list = new CEditListCtrl(&window);
    QLineEdit* elsewhere = new QLineEdit(&window);

    edit_list_fixture() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(list);
        layout->addWidget(elsewhere);
        list->setColumnCount(3);
        list->setHeaderLabels({"Name", "Text", "Size"});
        for (const char* name : {"T1", "T2"}) {
            list->addTopLevelItem(new QTreeWidgetItem(QStringList{name, "abc", "12"}));
        }
        window.resize(300, 200);
        window.show();
        window.activateWindow();
        // Focus checks and focus changes work only in an active window, so the tests cannot start
        // before this.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        elsewhere->setFocus();
    }
    QPoint in_cell(int row, int column) const { return list->cell_rect(row, column).center(); }
    // Through the window: press, release, double click, release, as a user's.
    void double_click(int row, int column) {
        // cell_rect is in viewport coordinates, while the event is sent to the window and needs
        // the window's.
        const QPoint pos = list->viewport()->mapTo(&window, in_cell(row, column));
        QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, pos);
    }
};

TEST_F(edit_list_fixture, ColumnZeroIsNotEditedAndSwallowsTheDoubleClick) {
    QSignalSpy double_clicks(list, &QAbstractItemView::doubleClicked);
    double_click(0, 0);
    EXPECT_EQ(list->editor(), nullptr);
    EXPECT_EQ(double_clicks.size(), 0);
    EXPECT_EQ(list->edit_row(), 0);
    EXPECT_EQ(list->edit_column(), 0);
}

TEST_F(edit_list_fixture, EditorCoversTheCellAndCommitsWhenTheFocusLeaves) {
    QSignalSpy double_clicks(list, &QAbstractItemView::doubleClicked);
    double_click(1, 1);
    CListCtrlEdit* editor = list->editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(double_clicks.size(), 1);
    EXPECT_EQ(editor->objectName(), "id_1001");
    const QRect cell = list->cell_rect(1, 1);
    // The editor starts two pixels higher and ends level with the cell: a cell at top 20 with
    // height 18 gives top 18 and height 20, both ending at 38.
    EXPECT_EQ(editor->geometry(), QRect(cell.left(), cell.top() - 2, cell.width(), cell.height() + 2));
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(editor->hasFocus());
    EXPECT_EQ(editor->text(), "abc");
    // With the cursor after "abc" and nothing selected, the typed "de" is appended; a selection
    // would be overwritten.
    EXPECT_EQ(editor->cursorPosition(), 3);
    EXPECT_FALSE(editor->hasSelectedText());

    QTest::keyClicks(editor, "de");
    dova::test::save_screenshot(window, "edit_list_editing");
    elsewhere->setFocus();
    EXPECT_EQ(list->topLevelItem(1)->text(1), "abc");  // the commit is queued
    QCoreApplication::processEvents();
    EXPECT_EQ(list->topLevelItem(1)->text(1), "abcde");
    EXPECT_TRUE(editor->isHidden());

    double_click(0, 2);
    // The same editor object serves the next cell, so its text and place must be set anew at each
    // opening.
    EXPECT_EQ(list->editor(), editor);
    EXPECT_EQ(editor->text(), "12");
    EXPECT_EQ(editor->geometry().left(), list->cell_rect(0, 2).left());
}

TEST_F(edit_list_fixture, AnotherCellOpenedBeforeTheCommitRunsKeepsItsOwnText) {
    double_click(0, 1);
    QTest::keyClicks(list->editor(), "X");
    elsewhere->setFocus();
    // The first cell's commit may still be pending when the editor moves here. It must put abcX
    // into row 0, leave this cell's 12 alone, and not hide the editor now in use.
    double_click(1, 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(list->topLevelItem(0)->text(1), "abcX");
    EXPECT_EQ(list->topLevelItem(1)->text(2), "12");
    EXPECT_TRUE(list->editor()->isVisible());
    EXPECT_EQ(list->editor()->text(), "12");
}

}  // namespace
