/*
 * Drives the rename dialog with key and mouse events and checks what it changes: the caller's
 * names, the main window's selected row and the visibility of the board's layers. main_window_side
 * plays the main window, giving the dialog callbacks over its own records and logging the calls
 * that reach the board; opened joins it with the names and the shown dialog. A typed name is
 * stored when a key leaves its row or the dialog ends with OK. A changed check waits for the next
 * selection change, while a right click reaches the board at once.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "dialogs/layers/layer_rename.h"
#include "dialogs/layers/view_box.h"
#include "layer_dialog_test_support.h"
#include "recorded_lookup.h"
#include "ui_test_support.h"

namespace {

using dlg = LayerNamesChange2;
using dova::test::click;
using dova::test::tick;

// The main window's side: layer records, its selected row, and a log of
// what reached the board.
struct main_window_side {
    std::vector<layer_para_ex> records;
    // Kept apart from the records' visible flag, so a test can tell whether the board itself was
    // told.
    std::vector<int> board_draw;  // the board's visibility per layer
    int selected_row = -1;
    std::vector<std::string> log;

    // Starts with each layer visible in both places, so an entry of 0 later on is something the
    // dialog or the test did.
    explicit main_window_side(int layers) : records(std::size_t(layers)), board_draw(std::size_t(layers), 1) {
        for (int i = 0; i < layers; ++i) {
            records[std::size_t(i)].visible = 1;
            records[std::size_t(i)].colour = 0x0000FF;
        }
    }

    // The callbacks hold this object's address, so it must stay in place and outlive the dialog
    // that uses them.
    dlg::links links() {
        dlg::links l;
        l.layer_count = [this] { return int(records.size()); };
        l.record = [this](int i) { return i >= 0 && i < int(records.size()) ? &records[std::size_t(i)] : nullptr; };
        l.selected_row = [this] { return selected_row; };
        l.set_selected_row = [this](int row) { selected_row = row; };
        l.set_cur_layer = [this](int layer) { log.push_back("_setCurLayer(" + std::to_string(layer) + ")"); };
        l.get_layer_draw = [this](int layer) {
            // Names may outnumber layers. Asking about a layer the board does not have fails the
            // test here, and at() then throws instead of reading past the end.
            EXPECT_LT(layer, int(board_draw.size()));
            return board_draw.at(std::size_t(layer));
        };
        // Changes the record and the board together and logs the call, so both must agree after a
        // change made by the dialog.
        l.set_layer_draw = [this](int layer, int on) {
            records.at(std::size_t(layer)).visible = on;
            board_draw.at(std::size_t(layer)) = on;
            log.push_back("_setLayerDraw(" + std::to_string(layer) + "," + std::to_string(on) + ")");
        };
        l.redraw_board = [this] { log.push_back("RedrawBoard"); };
        return l;
    }
    // Hands the log over and leaves it empty, so the next comparison sees just the calls made
    // since.
    std::vector<std::string> take_log() { return std::exchange(log, {}); }
};

// side and names come before the dialog because it works on both directly: stored names show up in
// names, and the callbacks point into side. Being declared last, the dialog is destroyed first.
struct opened {
    main_window_side side;
    std::vector<std::string> names;
    dova::test::recorded_lookup lookups;
    std::unique_ptr<dlg> d;

    // The selected row is set before the dialog exists and the lookup before show(), since opening
    // already uses them.
    opened(std::vector<std::string> working_names, int layers, int selected) : side(layers), names(std::move(working_names)) {
        side.selected_row = selected;
        d = std::make_unique<dlg>(names, side.links());
        d->lookup = lookups.fn();
        d->show();
    }
    QLineEdit& edit() const { return d->editor(); }
    CVIEWBOX& list() const { return d->list(); }
    void key(Qt::Key k) const { QTest::keyClick(&edit(), k); }
    // Opening a row selects its whole name, so the first typed letter replaces the old name
    // instead of adding to it.
    void type(const char* text) const { QTest::keyClicks(&edit(), text); }
    // A row's middle in the list, left of where the editor would cover it.
    QPoint row_point(int row) const { return {20, list().item_rect(row).center().y()}; }
};

std::unique_ptr<opened> four_layers(int selected) {
    return std::make_unique<opened>(std::vector<std::string>{"pads", "ready", "top", "bottom"}, 4, selected);
}

TEST(LayerRename, OpensTheMainSelectedRowInEdit) {
    auto o = four_layers(1);
    EXPECT_EQ(o->lookups.keys(u"LayerNamesChange2"), dova::test::template_keys(2, 0));
    EXPECT_EQ(o->d->windowTitle(), "ReName");
    ASSERT_EQ(o->list().count(), 4);
    EXPECT_EQ(o->list().item(2)->text(), "top");
    EXPECT_EQ(o->d->edit_row(), 1);
    EXPECT_EQ(o->d->selected_row(), 1);
    // Opening tells the board the current layer but does not redraw it; later selection changes do
    // both.
    EXPECT_EQ(o->side.take_log(), std::vector<std::string>{"_setCurLayer(1)"});

    // Over the row right of its check and colour mark, the name selected.
    const QLineEdit& e = o->edit();
    const QRect r = o->list().item_rect(1);
    const int h = r.height();
    EXPECT_EQ(e.parentWidget(), o->list().viewport());
    // With the row height of 16 the editor starts at x = 34, two squares for check and mark plus 2
    // px, and is 17 high, one more than the row. Clicks at x = 20 therefore still reach the list.
    EXPECT_EQ(e.geometry(), QRect(2 * h + 2, r.top(), r.width() - 2 * h - 2, h + 1));
    EXPECT_TRUE(e.isVisible());
    EXPECT_EQ(e.selectedText(), "ready");
    EXPECT_EQ(o->d->focusWidget(), &e);
    dova::test::save_screenshot(*o->d, "layer_rename");
}

TEST(LayerRename, TypedNamesMoveWithTheKeysAndOkKeepsTheLast) {
    auto o = four_layers(1);
    // Drops the call made by opening, so that the comparison below starts with the first key.
    o->side.take_log();
    o->type("top2");
    o->key(Qt::Key_Down);
    EXPECT_EQ(o->names[1], "top2");
    EXPECT_EQ(o->d->edit_row(), 2);
    EXPECT_EQ(o->edit().selectedText(), "top");
    EXPECT_EQ(o->side.selected_row, 2);
    // The current layer is set before the redraw, so the board is drawn with the new selection.
    EXPECT_EQ(o->side.take_log(), (std::vector<std::string>{"_setCurLayer(2)", "RedrawBoard"}));

    // Down to the last row, then Tab past it: no row selected, the editor
    // stays on the last row.
    o->key(Qt::Key_Down);
    o->key(Qt::Key_Tab);
    // The selected row and the row in edit are separate: past the end the first becomes -1 while
    // edit_row() stays 3.
    EXPECT_EQ(o->d->selected_row(), -1);
    EXPECT_EQ(o->side.selected_row, -1);
    EXPECT_EQ(o->side.take_log(),
              (std::vector<std::string>{"_setCurLayer(3)", "RedrawBoard", "_setCurLayer(-1)", "RedrawBoard"}));
    EXPECT_EQ(o->d->edit_row(), 3);

    // A further Tab without a selected row stores nothing yet, and the
    // focus stays in the editor.
    o->type("inner");
    o->key(Qt::Key_Tab);
    EXPECT_EQ(o->names[3], "bottom");
    EXPECT_EQ(o->d->focusWidget(), &o->edit());
    EXPECT_TRUE(o->side.log.empty());
    // OK stores the editor's text in the row in edit, not in the selected one, so "inner" reaches
    // row 3 although no row is selected.
    click(*o->d, 1);
    EXPECT_EQ(o->d->result(), 1);
    EXPECT_EQ(o->names, (std::vector<std::string>{"pads", "top2", "top", "inner"}));
}

TEST(LayerRename, EditorKeys) {
    struct row {
        const char* name;
        int from;  // the row in edit
        Qt::Key key;
        int selected;  // afterwards
        bool stored;   // the typed text became the row's name
    };
    // Moving past either end stores the name and leaves no row selected: -1 from row 0 as well as
    // from row 3, not 4 and not a wrap to the other end.
    const std::vector<row> rows = {
        {"Down", 1, Qt::Key_Down, 2, true},
        {"Tab", 2, Qt::Key_Tab, 3, true},
        {"Up", 1, Qt::Key_Up, 0, true},
        {"Up in the first row", 0, Qt::Key_Up, -1, true},
        {"Down in the last row", 3, Qt::Key_Down, -1, true},
        {"Esc does nothing", 2, Qt::Key_Escape, 2, false},
        {"a letter is typed", 2, Qt::Key_X, 2, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        auto o = four_layers(r.from);
        const std::string before = o->names[std::size_t(r.from)];
        // Typed before the key, so whether the key stored the text shows in the row's name.
        o->type("new");
        o->key(r.key);
        EXPECT_EQ(o->d->selected_row(), r.selected);
        EXPECT_EQ(o->names[std::size_t(r.from)], r.stored ? "new" : before);
        EXPECT_TRUE(o->d->isVisible());
        // The result is still 0 because none of these keys ends the dialog, not even Esc while the
        // editor has the focus.
        EXPECT_EQ(o->d->result(), 0);
    }
}

TEST(LayerRename, EnterCommitsAndEndsWithOk) {
    auto o = four_layers(2);
    o->type("inner1");
    o->key(Qt::Key_Return);
    EXPECT_FALSE(o->d->isVisible());
    EXPECT_EQ(o->d->result(), 1);
    EXPECT_EQ(o->names[2], "inner1");
}

TEST(LayerRename, EscOutsideTheEditorCancels) {
    auto o = four_layers(2);
    o->type("inner1");
    // Sent to the list and not to the editor, where the same key does nothing. The dialog ends
    // with Cancel's result 2, and the typed text is dropped.
    QTest::keyClick(&o->list(), Qt::Key_Escape);
    EXPECT_EQ(o->d->result(), 2);
    EXPECT_EQ(o->names[2], "top");
}

TEST(LayerRename, WithoutASelectedRowAClickStartsEditing) {
    auto o = four_layers(-1);
    // No row was selected in the main window, so there is nothing to edit and the editor stays
    // hidden until a row is clicked.
    EXPECT_EQ(o->d->edit_row(), -1);
    EXPECT_FALSE(o->edit().isVisible());
    QTest::mouseClick(o->list().viewport(), Qt::LeftButton, {}, o->row_point(2));
    EXPECT_EQ(o->d->edit_row(), 2);
    EXPECT_EQ(o->side.selected_row, 2);
    EXPECT_EQ(o->edit().text(), "top");
}

// Names are code page 936 both ways.
TEST(LayerRename, NamesStayCodePage936) {
    auto o = std::make_unique<opened>(std::vector<std::string>{"\xb6\xa5\xb2\xe3", "b"}, 2, 0);
    EXPECT_EQ(o->edit().text(), QString::fromStdU16String(u"顶层"));
    o->edit().setText(QString::fromStdU16String(u"底层"));
    click(*o->d, 1);
    // Two bytes per character: the first pair changes from b6 a5 to b5 d7, while b2 e3 for the
    // shared second character stays.
    EXPECT_EQ(o->names[0], "\xb5\xd7\xb2\xe3");
}

TEST(LayerRename, ACheckReachesTheBoardAtTheNextSelectionChange) {
    auto o = four_layers(1);
    o->side.take_log();
    tick(o->list(), 3);
    EXPECT_FALSE(o->list().is_checked(3));
    EXPECT_TRUE(o->side.log.empty());
    // So far only the list's own check has changed; record and board still show the layer.
    EXPECT_EQ(o->side.records[3].visible, 1);

    QTest::mouseClick(o->list().viewport(), Qt::LeftButton, {}, o->row_point(0));
    // One redraw covers the new selection and the changed check. Layers 0 to 2 cause no call
    // because their checks already match the board.
    EXPECT_EQ(o->side.take_log(), (std::vector<std::string>{"_setCurLayer(0)", "_setLayerDraw(3,0)", "RedrawBoard"}));
    EXPECT_EQ(o->side.records[3].visible, 0);
    EXPECT_EQ(o->d->edit_row(), 0);

    // A key in the list moves the selection like a click.
    o->list().setFocus();
    QTest::keyClick(&o->list(), Qt::Key_Down);
    EXPECT_EQ(o->side.take_log(), (std::vector<std::string>{"_setCurLayer(1)", "RedrawBoard"}));
    EXPECT_EQ(o->d->edit_row(), 1);
}

TEST(LayerRename, DoubleClickLeavesOnlyThatLayerVisibleExceptAtTheRightEnd) {
    struct row {
        const char* name;
        int from_right;  // the click's distance from the row's last pixel
        std::vector<int> visible;
    };
    // The right end is measured in row heights. At 16 it covers the last 18 pixels, distances 0 to
    // 17 from the last one, so a click at distance 18 still hides the other layers. The assertion
    // on row_height() below guards these numbers.
    const int h = 16;
    const std::vector<row> rows = {
        {"middle of the row", 100, {0, 0, 1, 0}},
        {"just left of the right end", h + 2, {0, 0, 1, 0}},
        {"first pixel of the right end", h + 1, {1, 1, 1, 1}},
        {"last pixel", 0, {1, 1, 1, 1}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        auto o = four_layers(2);
        ASSERT_EQ(o->list().row_height(), h);
        o->side.take_log();
        const QRect rect = o->list().item_rect(2);
        QTest::mouseDClick(o->list().viewport(), Qt::LeftButton, {},
                           QPoint(rect.left() + rect.width() - 1 - r.from_right, rect.center().y()));
        std::vector<int> visible;
        for (const layer_para_ex& rec : o->side.records) visible.push_back(rec.visible);
        EXPECT_EQ(visible, r.visible);
        EXPECT_EQ(o->side.board_draw, r.visible);
        // The checks must follow the visibility: one check where the other layers were hidden,
        // four where the click fell on the right end and left them alone.
        const std::vector<int> checked = r.visible[0] ? std::vector<int>{0, 1, 2, 3} : std::vector<int>{2};
        EXPECT_EQ(dova::test::checked_rows(o->list()), checked);
        EXPECT_EQ(o->side.log.back(), "RedrawBoard");
    }
}

TEST(LayerRename, RightClickShowsALayerAtOnce) {
    auto o = four_layers(1);
    // Hidden in three places, board, record and check, so that they agree before the click.
    o->side.board_draw[3] = 0;
    o->side.records[3].visible = 0;
    o->list().set_checked(3, false);
    o->side.take_log();
    // Two pixels above the bottom of the viewport, below the fourth row: no layer there, so
    // nothing may reach the board.
    QTest::mouseClick(o->list().viewport(), Qt::RightButton, {}, QPoint(10, o->list().viewport()->height() - 2));
    EXPECT_TRUE(o->side.log.empty());
    QTest::mouseClick(o->list().viewport(), Qt::RightButton, {}, o->row_point(3));
    EXPECT_EQ(o->side.take_log(), (std::vector<std::string>{"_setLayerDraw(3,1)", "RedrawBoard"}));
    EXPECT_TRUE(o->list().is_checked(3));
    // A right click shows the layer without selecting it, so row 1 stays selected.
    EXPECT_EQ(o->d->selected_row(), 1);
}

TEST(LayerRename, LeftReleaseEditsTheSelectedRowOfTheOpenDialog) {
    auto o = four_layers(1);
    EXPECT_EQ(dlg::OpenDialog(), o->d.get());
    o->list().setCurrentRow(3);  // no notification
    // The release is over row 0, but row 3 goes into edit: what counts is the selected row, not
    // the one under the pointer.
    QTest::mouseRelease(o->list().viewport(), Qt::LeftButton, {}, o->row_point(0));
    EXPECT_EQ(o->d->edit_row(), 3);
    // Destroying the dialog must also clear the pointer to the open one, or a later release would
    // reach a dead dialog.
    o.reset();
    EXPECT_EQ(dlg::OpenDialog(), nullptr);
}

// More names than layers, or fewer: rows follow the names, the board is
// asked only about layers it has.
TEST(LayerRename, NamesAndLayersOfDifferentCounts) {
    auto more_names = std::make_unique<opened>(std::vector<std::string>{"a", "b", "c"}, 2, 2);
    EXPECT_EQ(more_names->list().count(), 3);
    // Row 2 has a name but no layer, so it starts unchecked; it can still be edited.
    EXPECT_EQ(dova::test::checked_rows(more_names->list()), (std::vector<int>{0, 1}));
    EXPECT_EQ(more_names->d->edit_row(), 2);
    QTest::mouseDClick(more_names->list().viewport(), Qt::LeftButton, {}, more_names->row_point(2));
    // Leaving only row 2 visible hides both real layers, and no call is made for the missing third
    // one, where at() would throw.
    EXPECT_EQ(more_names->side.board_draw, (std::vector<int>{0, 0}));

    auto fewer_names = std::make_unique<opened>(std::vector<std::string>{"a"}, 3, 2);
    EXPECT_EQ(fewer_names->list().count(), 1);
    EXPECT_EQ(fewer_names->d->edit_row(), -1);
    // A row beyond the names is ignored, so OK afterwards has no editor text to store and the
    // names stay as they were.
    fewer_names->d->BeginEdit(2);
    EXPECT_EQ(fewer_names->d->edit_row(), -1);
    click(*fewer_names->d, 1);
    EXPECT_EQ(fewer_names->names, std::vector<std::string>{"a"});

    // Selected row 0 is out of range as well when there are no names; opening and OK must cope
    // with the empty list.
    auto none = std::make_unique<opened>(std::vector<std::string>{}, 0, 0);
    EXPECT_EQ(none->list().count(), 0);
    click(*none->d, 1);
    EXPECT_EQ(none->d->result(), 1);
}

}  // namespace
