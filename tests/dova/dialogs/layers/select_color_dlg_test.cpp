// The program's colour picker on an offscreen screen of 1920 x 1080: its
// custom colours from the layer-type table, its place by the pointer and
// its answer.
#include <gtest/gtest.h>

#include <QColorDialog>
#include <QGuiApplication>
#include <QScreen>

#include <vector>

#include "dialogs/layers/layer_type_table.h"
#include "dialogs/layers/select_color_dlg.h"
#include "ui_test_support.h"

namespace {

// Colours are packed as 0x00BBGGRR with red in the low byte, so 0x123456 gives red 0x56, green
// 0x34 and blue 0x12.
QColor bgr(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Layer types are numbered from 1 but the vector from 0, so type n lands at rows[n - 1].
layer_type_table builtin_table() {
    layer_type_table t;
    for (int n = 1; n <= layer_type_row_count; ++n) t.rows.push_back(builtin_layer_type(n));
    return t;
}

// Row n (from 1) has colour 0x100 + n and second colour 0x200 + n.
layer_type_table distinct_table() {
    layer_type_table t = builtin_table();
    for (int n = 1; n <= layer_type_row_count; ++n) {
        t.rows[std::size_t(n - 1)].colour = 0x100 + n;
        t.rows[std::size_t(n - 1)].second_colour = 0x200 + n;
    }
    return t;
}

// With every colour and second colour equal, the collection has to shrink to a single entry.
layer_type_table one_colour_table() {
    layer_type_table t = builtin_table();
    for (LayerTypeEntry& r : t.rows) r.colour = r.second_colour = 0x123456;
    return t;
}

// The blue part differs from slot to slot, so a colour written to the wrong slot shows up in the
// comparison.
QColor marker(int slot) { return QColor(1, 2, 100 + slot); }

TEST(SelectColor, CustomColoursAreTheDistinctTableColoursInCollectionOrder) {
    struct row {
        const char* name;
        layer_type_table table;
        std::vector<uint32_t> expected;
    };
    // The distinct table makes the order readable: the colours of rows 2, 4, 6, 8, 9 and 10, the
    // second colours of the same rows, then the colours of rows 3, 5 and 7, where the limit of 15
    // ends the list.
    const row rows[] = {
        {"all colours equal", one_colour_table(), {0x123456}},
        {"20 distinct colours: the first 15", distinct_table(),
         {0x102, 0x104, 0x106, 0x108, 0x109, 0x10A, 0x202, 0x204, 0x206, 0x208, 0x209, 0x20A, 0x103, 0x105, 0x107}},
        {"the built-in table's 15 distinct colours", builtin_table(),
         {0x800080, 0x000080, 0xC08000, 0x67E01F, 0x80FF00, 0xC08080, 0xFFFFFF, 0x01BFDA, 0x08869A, 0x187E1D,
          0x00FF00, 0xA00000, 0xFF80FF, 0x0B6603, 0x0A0A0A}},
        {"an empty table", layer_type_table{}, {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(LayerTypeCustomColours(r.table), r.expected);

        // The dialog writes exactly those slots; the others keep theirs.
        for (int slot = 0; slot < QColorDialog::customCount(); ++slot) QColorDialog::setCustomColor(slot, marker(slot));
        // Qt keeps custom colours in static storage shared by all colour dialogs, so constructing
        // the picker is enough to change them. It is also why the markers are set again for each
        // table: colours from the previous one would otherwise remain.
        CSelectColorDlg picker(QStringLiteral("Select Color : "), 500, 100, 0, nullptr, r.table);
        for (int slot = 0; slot < QColorDialog::customCount(); ++slot) {
            const std::size_t i = static_cast<std::size_t>(slot);
            EXPECT_EQ(QColorDialog::customColor(slot), i < r.expected.size() ? bgr(r.expected[i]) : marker(slot))
                << "slot " << slot + 1;
        }
    }
}

TEST(SelectColor, TheFrameStaysOnTheAvailableArea) {
    const QRect screen(0, 0, 1920, 1040);
    const QSize frame(520, 400);
    struct row {
        const char* name;
        QPoint right_top;
        QPoint top_left;
    };
    // The left edge is x minus the width, then moved onto the area: 1000 - 520 = 480, while 100 -
    // 520 is negative and becomes 0. A top of 900 would end at 1300, so it moves up to 1040 - 400
    // = 640, and 2500 moves left to 1920 - 520 = 1400.
    const row rows[] = {
        {"room to the left", {1000, 200}, {480, 200}},
        {"near the left edge", {100, 200}, {0, 200}},
        {"near the bottom", {1000, 900}, {480, 640}},
        {"above the screen, off its right", {2500, -30}, {1400, 0}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(PickerFrame(r.right_top, frame, screen), QRect(r.top_left, frame));
    }
    // Larger than the area: the top-left corner stays on it.
    EXPECT_EQ(PickerFrame({300, 300}, QSize(3000, 2000), screen).topLeft(), QPoint(0, 0));
}

// Shown, the dialog's frame has its right edge at x and its top at y while
// that fits on the screen; the answer is 0x00BBGGRR, nothing on Cancel.
TEST(SelectColor, ShownByThePointerAndAnsweringTheChosenColour) {
    ASSERT_EQ(QGuiApplication::primaryScreen()->size(), QSize(1920, 1080)) << "the screen configuration was not read";
    const layer_type_table types = builtin_table();
    dova::test::scripted_runner runner;
    ui::scoped_modal_runner use_runner{runner};
    // Filled inside the scripted step, because the dialog can only be measured while it is open.
    QRect frame;
    runner.expect([&](QDialog& d) {
        // A cast to a reference throws std::bad_cast if some other kind of dialog was opened.
        auto& picker = dynamic_cast<QColorDialog&>(d);
        EXPECT_EQ(picker.windowTitle(), QStringLiteral("Select Color : top"));
        EXPECT_TRUE(picker.testOption(QColorDialog::DontUseNativeDialog));
        EXPECT_EQ(picker.currentColor(), QColor(0x56, 0x34, 0x12));
        frame = d.frameGeometry();
        picker.setCurrentColor(QColor(0x0A, 0x0B, 0x0C));
        d.accept();
    });
    EXPECT_EQ(SelectColour(nullptr, QStringLiteral("Select Color : top"), {1000, 200}, 0x123456, types), 0x0C0B0Au);
    // QRect::right() is left + width - 1, so the edge is computed from the width instead.
    EXPECT_EQ(frame.left() + frame.width(), 1000);
    EXPECT_EQ(frame.top(), 200);

    runner.expect([&](QDialog& d) {
        frame = d.frameGeometry();
        // A colour is picked before the cancel to show that the choice is dropped and not
        // returned.
        dynamic_cast<QColorDialog&>(d).setCurrentColor(Qt::green);
        d.reject();
    });
    EXPECT_EQ(SelectColour(nullptr, QStringLiteral("x"), {100, 200}, 0x123456, types), std::nullopt);
    // The dialog is wider than 100, so its left edge would be negative and is held at 0.
    EXPECT_EQ(frame.left(), 0);
    EXPECT_EQ(frame.top(), 200);
    EXPECT_TRUE(runner.done());
}

}  // namespace
