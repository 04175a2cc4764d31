// The main layer list's rows: their texts, colours and marks, and the right
// click, over records the test owns.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>

#include <string>
#include <vector>

#include "dialogs/layers/layer_list_view_box.h"
#include "dialogs/layers/layer_type_table.h"
#include "ui_test_support.h"

namespace {

// Rows go in by table number from 1 up to layer_type_row_count, so the table keeps its built-in
// order. The argument goes into ShowLayerTypeName, the one setting that decides both whether a
// row's text carries a bracketed type name and whether a layer with selected items turns red.
layer_type_table builtin_types(int show_type_name) {
    layer_type_table t;
    for (int n = 1; n <= layer_type_row_count; ++n) t.rows.push_back(builtin_layer_type(n));
    t.ShowLayerTypeName = show_type_name;
    return t;
}

layer_para_ex layer(int32_t kind, int32_t editable = 0) {
    layer_para_ex r;
    r.kind = kind;
    r.editable = editable;
    return r;
}

// The index counts from 0 and the text from 1, so index 2 starts with "3". Codes 9 and 10 stand on
// either side of the lower bound, and 60 and found_pads_type_code (75) on either side of the upper
// one. Inside the range the brackets appear even when no table row gives a name, and two spaces
// follow them; without brackets a single space precedes the layer name.
TEST(LayerRowText, NumberEditMarkAndTypeNameOnlyForCodes10To60) {
    const layer_type_table shown = builtin_types(1);
    const layer_type_table hidden = builtin_types(0);
    struct row {
        const char* name;
        int index;
        layer_para_ex record;
        const layer_type_table* types;
        std::u16string expected;
    };
    const row rows[] = {
        {"editable top copper", 2, layer(11, 1), &shown, u"3 (e) [GTL]  top"},
        {"code 10 is named (no row: empty brackets)", 0, layer(10), &shown, u"1 []  top"},
        {"code 60, outline", 4, layer(60), &shown, u"5 [GKO]  top"},
        {"code 9 below the range", 0, layer(9), &shown, u"1 top"},
        {"code 75, found pads, above the range", 1, layer(found_pads_type_code), &shown, u"2 top"},
        {"code 0, a pad layer", 0, layer(0, 1), &shown, u"1 (e) top"},
        {"type names switched off", 2, layer(11, 1), &hidden, u"3 (e) top"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(LayerRowText(r.index, r.record, u"top", *r.types), r.expected);
    }
}

// Pixels of the mark for each draw mode, at the shapes' own points.
TEST(LayerMark, ModesLeaveWhiteShapesInsideTheColour) {
    const QRect area(0, 0, 28, 28);
    // Four marks stand side by side in one image: mode m occupies the 28 px columns from m * 28,
    // so mode 3 starts at x = 84.
    QImage img(4 * area.width(), area.height(), QImage::Format_RGB32);
    img.fill(Qt::black);
    const uint32_t bgr = 0x0000C0;  // red in 0x00BBGGRR
    const QRgb red = qRgb(0xC0, 0, 0);
    {
        // The block ends the painter before the image is saved and its pixels are read.
        QPainter p(&img);
        for (int mode = 0; mode < 4; ++mode) DrawLayerMark(p, area.translated(mode * area.width(), 0), bgr, mode);
    }
    dova::test::save_picture(img, "layer_marks");
    for (int mode = 0; mode < 4; ++mode) {
        SCOPED_TRACE(mode);
        const QRect a = area.translated(mode * area.width(), 0);
        const layer_mark_shapes s = LayerMarkShapes(a, mode);
        const QPoint centre = s.mark.center();
        // Mode 0 is plain colour at its centre; modes 1 to 3 each have white there.
        EXPECT_EQ(img.pixel(centre), mode == 0 ? red : qRgb(255, 255, 255));
        // The colour stays around the white: left of the centre, inside the
        // circle, outside the ring; above and below the bars.
        if (mode != 2) {  // the bar of mode 2 spans the whole mark
            EXPECT_EQ(img.pixel(s.mark.left() + 1, centre.y()), red);
        }
        if (mode == 2) {
            // The bar of mode 2 runs the full width but is thin: 4 px above the centre the colour
            // is back.
            EXPECT_EQ(img.pixel(centre.x(), centre.y() - 4), red);
        }
        if (mode == 3) {
            // This point lies off both the horizontal and the vertical line through the centre,
            // where mode 3 keeps its colour.
            EXPECT_EQ(img.pixel(centre.x() + 4, centre.y() + 4), red);
        }
        // Nothing outside the mark's square.
        EXPECT_EQ(img.pixel(a.left(), a.top()), qRgb(0, 0, 0));
    }
}

// Holds the list together with what it draws from. The list reaches the records and the type table
// through links, so a test can change either in place and see the effect at the next painting.
// What was painted is read back as text through the recorder: grab() repaints, then texts_of()
// picks one row's texts.
class LayerListViewBoxTest : public ::testing::Test {
protected:
    LayerListViewBoxTest() {
        box.resize(320, 5 * 28 + 4);
        // Rows differ on purpose: 0 has plain green for draw mode 0, 2 has extra_param 1 for a
        // mark with a white centre, 3 has selected items and so turns red, and 4 has an item count
        // of three digits.
        records = {layer(0, 1), layer(0), layer(11), layer(60), layer(21)};
        records[0].colour = 0x00FF00;
        records[2].colour = 0xFF0000;
        records[2].extra_param = 1;
        records[3].colour = 0x0000FF;
        records[3].extra_param = 2;
        records[4].colour = 0x00FFFF;
        records[4].extra_param = 3;
        records[3].selected_count = 4;
        records[4].item_count = 123;
        const char* names[] = {"pads", "ready", "top", "a-very-long-outline-name", "bottom"};
        for (int i = 0; i < 5; ++i) box.addItem(QString::fromLatin1(names[i]));
        CLayerListViewBox::links l;
        // Looked up afresh at each call and null outside the records, so a test may shrink the
        // vector without leaving the list a stale pointer.
        l.record = [this](int row) { return row >= 0 && row < int(records.size()) ? &records[std::size_t(row)] : nullptr; };
        l.layer_count = [this] { return int(records.size()); };
        // A pointer, not a copy: the colour test switches ShowLayerTypeName off in the fixture's
        // table and expects the next painting to follow.
        l.types = &types;
        l.right_click = [this](int row) { right_clicks.push_back(row); };
        box.set_links(std::move(l));
        // A grab may paint a row more than once: a row's first text (at
        // x = left + h) starts its record again.
        box.set_text_recorder([this](int row, const QString& text, QPoint at, QColor colour) {
            // The row height, 28 here, is the width of the colour mark, so the first text begins
            // right after check area and mark. Texts at other positions, such as the tail and the
            // count, are added to the row's entry.
            if (at.x() == ui::check_list::check_area_px + box.row_height())
                std::erase_if(drawn, [row](const drawn_text& d) { return d.row == row; });
            drawn.push_back({row, text, colour});
        });
        box.show();
    }
    struct drawn_text {
        int row;
        QString text;
        QColor colour;
    };
    QImage grab() {
        // Emptied first, so that the recorded texts come from this painting alone and not from an
        // earlier width or setting.
        drawn.clear();
        return box.viewport()->grab().toImage();
    }
    // Keeps the painting order, which the tests index into: the row's text comes first, the item
    // count last, and a cut name's tail between them at [1].
    std::vector<QString> texts_of(int row) const {
        std::vector<QString> out;
        for (const auto& d : drawn)
            if (d.row == row) out.push_back(d.text);
        return out;
    }

    layer_type_table types = builtin_types(1);
    std::vector<layer_para_ex> records;
    CLayerListViewBox box{28};
    std::vector<drawn_text> drawn;
    std::vector<int> right_clicks;
};

TEST_F(LayerListViewBoxTest, RowsShowTextCountMarkAndTheLongNamesTail) {
    const QImage img = grab();
    dova::test::save_screenshot(box, "layer_panel");
    // The count is padded to seven characters: six spaces before "0", four before "123".
    EXPECT_EQ(texts_of(2), (std::vector<QString>{"3 [GTL]  top", "      0"}));
    EXPECT_EQ(texts_of(4).back(), QStringLiteral("    123"));
    // The mark's centre has the layer's colour for draw mode 0.
    const QRect area0 = box.item_rect(0).adjusted(ui::check_list::check_area_px, 0, 0, 0);
    // The image is of the viewport, and item_rect is in viewport coordinates, so the mark's centre
    // can be used as a pixel position directly. The check area is cut off on the left because the
    // mark is laid out in what remains.
    EXPECT_EQ(img.pixel(LayerMarkShapes(area0, 0).mark.center()), qRgb(0, 0xFF, 0));
    const QRect area2 = box.item_rect(2).adjusted(ui::check_list::check_area_px, 0, 0, 0);
    EXPECT_EQ(img.pixel(LayerMarkShapes(area2, 1).mark.center()), qRgb(255, 255, 255));

    // Narrowing the list: a seven-character name ends in its tail at some
    // width; a six-character name never does at that width or any other.
    auto has_tail = [this] {
        for (const QString& t : texts_of(4))
            if (t.startsWith(QStringLiteral("..."))) return true;
        return false;
    };
    // Seven characters is the shortest name here that gets a tail; "bottom" with six is the
    // counterpart below.
    box.item(4)->setText(QStringLiteral("bottoms"));
    int tail_width = 0;
    // The width at which a tail appears depends on the font, so it is searched for in steps of 5
    // px instead of being fixed. Zero afterwards means that none appeared down to 120 px.
    for (int w = 400; w >= 120 && tail_width == 0; w -= 5) {
        box.resize(w, box.height());
        grab();
        if (has_tail()) tail_width = w;
    }
    ASSERT_NE(tail_width, 0);
    // A name without an extension keeps its last three characters: "bottoms" leaves "oms".
    EXPECT_EQ(texts_of(4)[1], QStringLiteral("...oms"));
    // A file name's tail keeps its extension and what stands before it.
    box.item(4)->setText(QStringLiteral("inner_signal_layer_59.gbr"));
    bool file_tail = false;
    for (int w = 400; w >= 120 && !file_tail; w -= 5) {
        box.resize(w, box.height());
        grab();
        file_tail = has_tail();
    }
    ASSERT_TRUE(file_tail);
    // Here the tail is the extension ".gbr" plus the three characters before it, "_59", seven in
    // all.
    EXPECT_EQ(texts_of(4)[1], QStringLiteral("..._59.gbr"));
    box.item(4)->setText(QStringLiteral("bottom"));
    // Goes on down to 60 px and does not stop early, so the short name is tested at widths
    // narrower than those searched above.
    for (int w = 400; w >= 60; w -= 5) {
        box.resize(w, box.height());
        grab();
        EXPECT_FALSE(has_tail()) << w;
    }
}

TEST_F(LayerListViewBoxTest, SelectedItemsAreRedOnlyWhileTypeNamesShow) {
    box.setCurrentRow(3);  // red even on the selected row
    grab();
    // Without this, an empty recording would let the loops below pass without comparing a single
    // colour.
    ASSERT_FALSE(drawn.empty());
    for (const auto& d : drawn)
        if (d.row == 3) {
            EXPECT_EQ(d.colour, QColor(0xFF, 0, 0)) << d.text.toStdString();
        }
    for (const auto& d : drawn)
        if (d.row == 2) {
            EXPECT_NE(d.colour, QColor(0xFF, 0, 0)) << d.text.toStdString();
        }
    // Record 3 still has its four selected items; the setting alone takes the red away.
    types.ShowLayerTypeName = 0;
    grab();
    for (const auto& d : drawn)
        if (d.row == 3) {
            EXPECT_NE(d.colour, QColor(0xFF, 0, 0)) << d.text.toStdString();
        }
}

TEST_F(LayerListViewBoxTest, RightClickReachesOnlyLayerRowsAndChecksThem) {
    // Unchecked beforehand, so that the check found afterwards must come from the right click.
    box.set_checked(1, false);
    box.OnRButtonDown(box.item_rect(1).center());
    EXPECT_TRUE(box.is_checked(1));
    EXPECT_EQ(right_clicks, std::vector<int>{1});
    // Below the last row, and rows the list has beyond the board's layers.
    box.OnRButtonDown(QPoint(40, 5 * 28 + 2));
    // The list still has five rows, but row 4 no longer has a record: a click on it must neither
    // be reported nor fail.
    records.resize(4);
    box.OnRButtonDown(box.item_rect(4).center());
    EXPECT_EQ(right_clicks, std::vector<int>{1});
}

// In an ordinary list these keys would move the current row or toggle its check. Row 2 has
// neighbours on both sides, so a move either way is possible. sendEvent delivers the key to the
// list directly and returns once it has been handled.
TEST_F(LayerListViewBoxTest, KeysChangeNothing) {
    box.setCurrentRow(2);
    box.set_checked(2, true);
    box.setFocus();
    for (int key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Space, Qt::Key_End}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&box, &press);
    }
    EXPECT_EQ(box.currentRow(), 2);
    EXPECT_TRUE(box.is_checked(2));
}

}  // namespace
