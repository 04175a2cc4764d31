/*
 * Checks the small helpers around the pad editor's pages: parsing typed sizes, finding a standard
 * shape's row, checking and sorting library names, measuring stroke text, and filtering keys. Most
 * tests hand values straight to a free function and compare what comes back. Helpers that would
 * show a message box get a recording one through a scoped seam, which is in place until the test
 * ends. The stroke text tests read the font from the program folder, and the key test sends events
 * to real widgets.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <array>
#include <cmath>
#include <climits>
#include <vector>

#include "dialogs/pads/edit_page_keys.h"
#include "dialogs/pads/shape_library_names.h"
#include "dialogs/pads/shape_parameter.h"
#include "dialogs/pads/standard_shape_pictures.h"
#include "dialogs/pads/stroke_text_measure.h"
#include "dynlib/dynlib.h"
#include "tools/stroke_text_writer.h"
#include "ui/seams.h"

namespace {

// Inches in one millimetre, 1 / 25.4; parsed lengths come out in inches.
constexpr double mm = 0.03937007874015748;

TEST(ShapeParameter, LengthsAndRatios) {
    // A bare number is in display units and is divided by units_per_inch: 0.2 at 25.4 gives 0.2 /
    // 25.4. A written unit overrides that, so "3in" is 3 even at 1000. A fraction without a unit
    // is a plain ratio and is not scaled. Text that is no number counts as 0, but not as a
    // divisor: 1/0 and 1/abc are refused. A number too large is refused too, while one too small
    // becomes 0.
    const struct {
        const char* text;
        double units_per_inch;
        bool ok;
        double value;
        bool is_length;
    } rows[] = {
        {"", 25.4, true, 0, true},
        {"1 / 3", 25.4, true, 1.0 / 3, false},
        {"0.2", 25.4, true, 0.2 / 25.4, true},
        {"0.2", 1, true, 0.2, true},
        {"8mil", 25.4, true, 0.008, true},
        {"3in", 1000, true, 3, true},
        {"1/4mm", 25.4, true, 0.25 * mm, true},
        {"1/2mm", 1, true, 0.5 * mm, true},
        {"abc", 25.4, true, 0, true},
        {"-1.5e1 mm", 25.4, true, -15 * mm, true},
        {"1/0", 25.4, false, 0, false},
        {"1 / abc", 25.4, false, 0, false},
        {"1e999", 1, false, 0, false},
        {"1/1e999", 1, false, 0, false},
        {"1e-999", 1, true, 0, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        const std::optional<shape_parameter> p = ParseShapeParameter(r.text, r.units_per_inch);
        ASSERT_EQ(p.has_value(), r.ok);
        // Refused rows end here; their value and is_length are fillers that are not compared.
        if (!p) continue;
        EXPECT_NEAR(p->value, r.value, 1e-15);
        EXPECT_EQ(p->is_length, r.is_length);
    }
}

TEST(ShapeParameter, FindRowFallsBackToTheRectangleThenTells) {
    // Records the caption and answers OK at once, so no real box waits for a click.
    struct caption_box final : ui::message_box {
        std::vector<QString> captions;
        int show(QWidget*, const QString&, const QString& caption, ui::box_buttons) override {
            captions.push_back(caption);
            return ui::id_ok;
        }
    } box;
    ui::scoped_seam<ui::message_box> seam(box);
    StandardShapeTable table;
    // Kind 7 sits in row 2. Kind 9 is absent, so the search falls back to kind 2, the rectangle,
    // in row 1. Once that row is erased there is nothing to fall back to, and the answer is -1
    // with one box.
    for (int32_t k : {4, 2, 7}) {
        StandardShape s;
        s.kind = k;
        table.entries.push_back(s);
    }
    EXPECT_EQ(FindStandardShapeRowOrTell(table, 7), 2);
    EXPECT_EQ(FindStandardShapeRowOrTell(table, 9), 1);
    EXPECT_TRUE(box.captions.empty());
    table.entries.erase(table.entries.begin() + 1);
    EXPECT_EQ(FindStandardShapeRowOrTell(table, 9), -1);
    EXPECT_EQ(box.captions, std::vector<QString>{"error Bgetshapeinitindex"});
}

// A refused library name is told in a box, once; the list follows the
// locale's order.
TEST(ShapeLibraryNames, RefusedNamesAreToldAndTheListIsCollated) {
    struct text_box final : ui::message_box {
        std::vector<QString> texts;
        int show(QWidget*, const QString& text, const QString&, ui::box_buttons) override {
            texts.push_back(text);
            return ui::id_ok;
        }
    } box;
    ui::scoped_seam<ui::message_box> seam(box);
    EXPECT_TRUE(CheckLibraryNameOrTell(nullptr, u"lib 2"));
    EXPECT_TRUE(box.texts.empty());
    EXPECT_FALSE(CheckLibraryNameOrTell(nullptr, u"../up"));
    ASSERT_EQ(box.texts.size(), 1u);
    EXPECT_TRUE(box.texts[0].contains("../up"));

    const library_collation collate = LocaleLibraryCollation();
    EXPECT_LT(collate(u"a", u"b"), 0);
    // Digits compare one by one and not as a number, so lib2 sorts after lib10, because 2 is
    // greater than 1.
    EXPECT_GT(collate(u"lib2", u"lib10"), 0);
    EXPECT_EQ(collate(u"x", u"x"), 0);
}

// The extent of the digit with "gH" after it, as the writer gives it.
TEST(StrokeTextMeasure, DigitWithDescenderAndCapital) {
    dova::tools::StrokeTextWriter writer(dova::platform::program_folder() / "strokefont.so");
    // Without strokes there would be nothing to measure, so a font that failed to load stops the
    // test here.
    ASSERT_FALSE(writer.strokes().empty());
    writer.Begin("7gH", 15, 0, 0);
    std::array<int32_t, 2048> buffer{};
    // The limits start inside out, so the first point sets all four of them.
    int32_t x0 = INT32_MAX, x1 = INT32_MIN, y0 = INT32_MAX, y1 = INT32_MIN;
    // NextStroke returns the number of points it wrote as x and y pairs, and a result of 0 or less
    // ends the text. The buffer has room for 1024 points.
    for (int n; (n = writer.NextStroke(buffer)) > 0;)
        for (int i = 0; i < n; ++i) {
            x0 = std::min(x0, buffer[2 * i]), x1 = std::max(x1, buffer[2 * i]);
            y0 = std::min(y0, buffer[2 * i + 1]), y1 = std::max(y1, buffer[2 * i + 1]);
        }
    const stroke_text_extent e = MeasureStrokeText(writer, "7");
    EXPECT_EQ(e.width, x1 - x0);
    EXPECT_EQ(e.height, y1 - y0);
    // The g reaches below the line and the H to the top, so the height must be the same whichever
    // digit is measured.
    EXPECT_EQ(MeasureStrokeText(writer, "7").height, MeasureStrokeText(writer, "1").height);

    // A missing font must give a zero extent and not the untouched starting limits.
    dova::tools::StrokeTextWriter fontless(dova::platform::program_folder() / "no-such-font.so");
    const stroke_text_extent none = MeasureStrokeText(fontless, "7");
    EXPECT_EQ(none.width, 0.0);
    EXPECT_EQ(none.height, 0.0);
}

struct key_record {
    int vk;
    bool ctrl, shift;
    bool operator==(const key_record&) const = default;
};

TEST(EditPageKeys, TypingFieldsPassOnlyModifiedKeys) {
    std::vector<key_record> keys;
    // Declared before the page, the filter is destroyed after it, so it outlives the widgets it is
    // installed on.
    edit_page_key_filter filter([&](int vk, bool ctrl, bool shift) { keys.push_back({vk, ctrl, shift}); });
    QWidget page;
    auto* edit = new QLineEdit(&page);
    auto* combo = new QComboBox(&page);
    combo->setEditable(true);
    auto* button = new QPushButton("x", &page);
    // An editable combo box takes its typing in an inner line edit, which is a separate widget and
    // needs the filter as well. That edit exists only once the combo has been made editable.
    for (QObject* o : std::initializer_list<QObject*>{edit, combo, combo->lineEdit(), button}) o->installEventFilter(&filter);
    page.show();

    const struct {
        const char* name;
        QWidget* target;
        Qt::KeyboardModifiers mods;
        bool passed;
    } rows[] = {
        {"edit", edit, Qt::NoModifier, false},
        {"edit with Ctrl", edit, Qt::ControlModifier, true},
        {"edit with Shift", edit, Qt::ShiftModifier, true},
        {"combo's own edit", combo->lineEdit(), Qt::NoModifier, false},
        {"combo's own edit with Ctrl", combo->lineEdit(), Qt::ControlModifier, true},
        {"button", button, Qt::NoModifier, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        keys.clear();
        // Keys are passed on at release. A text field holds back plain ones, which belong to the
        // typing, and lets them through with Ctrl or Shift; a button has no typing to protect and
        // passes them all.
        QTest::keyRelease(r.target, Qt::Key_A, r.mods);
        if (r.passed)
            EXPECT_EQ(keys, (std::vector<key_record>{{'A', r.mods.testFlag(Qt::ControlModifier),
                                                      r.mods.testFlag(Qt::ShiftModifier)}}));
        else
            EXPECT_TRUE(keys.empty());
    }

    // Esc, Enter and Space presses are swallowed wherever they go; others pass.
    for (QWidget* w : {static_cast<QWidget*>(edit), static_cast<QWidget*>(button)}) {
        for (Qt::Key k : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Space}) {
            // The press goes straight to the filter function with an empty callback, so the result
            // depends on the key alone.
            QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
            EXPECT_TRUE(EditPageKeyFilter(w, &press, {}));
        }
        QKeyEvent other(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier);
        EXPECT_FALSE(EditPageKeyFilter(w, &other, {}));
    }
    // A swallowed Space never presses the button.
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    button->setFocus();
    // Qt clicks a focused button when Space is released after a press, so swallowing the press is
    // enough to prevent the click.
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_EQ(clicks, 0);
    // Typing still reaches the edit.
    QTest::keyClicks(edit, "12");
    EXPECT_EQ(edit->text(), "12");
}

}  // namespace
