/*
 * Tests a combo box that filters its own items while the user types. filter_items does the
 * matching and is tested alone first; the combo tests then send keys to the line edit and compare
 * the items left in the combo. The combo filters from a snapshot of its full list, so a shorter
 * text brings items back, and an owner who changes the list has to call ResetItems for the change
 * to count.
 */
#include <QAbstractItemView>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "services/search_combo.h"
#include "ui_test_support.h"

namespace {

QStringList items_of(const QComboBox& combo) {
    QStringList items;
    for (int i = 0; i < combo.count(); ++i) items.push_back(combo.itemText(i));
    return items;
}

TEST(filter_items, PrefixMatchesFirstThenInnerOnesEachInListOrder) {
    const QStringList full{"CAB", "ABC", "XYZ", "Abx"};
    struct row {
        const char* name;
        QString typed;
        QStringList expected;
    };
    // For "ab", ABC and Abx begin with it and keep their order; CAB only contains it and comes
    // last, although it is first in the list.
    const row rows[] = {
        {"mixed case", "ab", {"ABC", "Abx", "CAB"}},
        {"empty gives all", "", full},
        {"inner only", "YZ", {"XYZ"}},
        {"no match", "q", {}},
        {"non-ASCII upper case", QString::fromUtf8("ä"), {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(filter_items(full, r.typed), r.expected);
    }
    // Case is ignored beyond ASCII too: a small ä finds a capital Ä.
    EXPECT_EQ(filter_items({QString::fromUtf8("straße"), QString::fromUtf8("Ärger")}, QString::fromUtf8("är")),
              QStringList{QString::fromUtf8("Ärger")});
}

struct combo_fixture : ::testing::Test {
    cs_combobox combo;
    combo_fixture() {
        combo.addItems({"CAB", "ABC", "XYZ", "Abx"});
        combo.resize(160, 24);
        combo.show();
        QCoreApplication::processEvents();
    }
    // A test may end with the list open; it is closed while the combo is still whole.
    ~combo_fixture() override { combo.hidePopup(); }
    QLineEdit& edit() { return *combo.lineEdit(); }
};

TEST_F(combo_fixture, TypingFiltersFromTheSnapshot) {
    edit().clear();
    testing::internal::CaptureStdout();
    QTest::keyClicks(&edit(), "ab");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "1  a\n2  ab\n");
    EXPECT_EQ(items_of(combo), (QStringList{"ABC", "Abx", "CAB"}));
    EXPECT_EQ(edit().text(), "ab");
    EXPECT_EQ(edit().cursorPosition(), 2);
    EXPECT_TRUE(combo.view()->isVisible());
    QCoreApplication::processEvents();
    dova::test::save_screenshot(*combo.view()->parentWidget(), "cs_combobox_filtered");

    // The owner adds an item without ResetItems: the snapshot does not know it.
    combo.addItem("ABZ");
    // Two Backspaces empty the text, which brings back the whole snapshot. ABZ vanishes because
    // the combo is refilled from it.
    QTest::keyClick(&edit(), Qt::Key_Backspace);
    QTest::keyClick(&edit(), Qt::Key_Backspace);
    EXPECT_EQ(items_of(combo), (QStringList{"CAB", "ABC", "XYZ", "Abx"}));
    QTest::keyClicks(&edit(), "a");
    EXPECT_EQ(items_of(combo), (QStringList{"ABC", "Abx", "CAB"}));

    combo.ResetItems();
    EXPECT_EQ(combo.count(), 0);
    combo.addItems({"zab", "", "ABZ"});
    edit().clear();
    // The first key after ResetItems works from the new items. Both results contain the b inside,
    // so they keep their list order.
    QTest::keyClick(&edit(), Qt::Key_B);
    EXPECT_EQ(items_of(combo), (QStringList{"zab", "ABZ"}));  // empty texts are not taken
}

TEST_F(combo_fixture, EnterSelectsTheFirstFilteredItemAndOtherKeysDoNotFilter) {
    edit().clear();
    QTest::keyClicks(&edit(), "ab");
    const QStringList filtered = items_of(combo);
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Left, Qt::Key_Delete}) {
        QTest::keyClick(&edit(), key);
        EXPECT_EQ(items_of(combo), filtered) << key;
    }
    QTest::keyClick(&edit(), Qt::Key_Return);
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(combo.currentText(), "ABC");
    EXPECT_EQ(items_of(combo), filtered);
}

TEST_F(combo_fixture, FocusAndLeftReleaseOpenTheList) {
    // The list may already be open from being shown, so it is closed first for the click to prove
    // something.
    combo.hidePopup();
    QTest::mouseClick(&edit(), Qt::LeftButton);
    EXPECT_TRUE(combo.view()->isVisible());
}

}  // namespace
