/*
 * Checks the translation between Qt keys and virtual-key codes, first row by row over the whole
 * table, then for keys whose code depends on modifiers or scan code. Last comes the tracker, which
 * remembers presses so that a release can be given the same code.
 */
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "ui/vk_map.h"

namespace {

TEST(VkMap, EveryRowMapsBothWays) {
    // The keypad flag is part of the key, so one Qt key may stand in two rows, while a code may
    // stand in one only.
    std::set<std::pair<int, bool>> keys;
    std::set<int> vks;
    for (const ui::vk_row& row : ui::vk_table()) {
        SCOPED_TRACE(row.vk);
        EXPECT_TRUE(keys.insert({row.qt_key, row.keypad}).second) << "key twice";
        EXPECT_TRUE(vks.insert(row.vk).second) << "code twice";
        const Qt::KeyboardModifiers mods = row.keypad ? Qt::KeypadModifier : Qt::NoModifier;
        EXPECT_EQ(ui::vk_from_qt(row.qt_key, mods), row.vk);
        const auto back = ui::qt_from_vk(row.vk);
        // Stops the test if there is no way back, since the lines below read the value.
        ASSERT_TRUE(back);
        EXPECT_EQ(back->qt_key, row.qt_key);
        EXPECT_EQ(back->keypad, row.keypad);
    }
    // The loop above would also pass with rows missing, so these codes are required outright.
    for (int vk : {int{'A'}, int{'Z'}, int{'0'}, int{'9'}, 112, 135, 96, 105, 106, 111, 27, 13, 8, 9, 32, 16, 17, 18, 37, 40, 46})
        EXPECT_TRUE(vks.count(vk)) << vk;
}

TEST(VkMap, SymbolsAndKeypadKeys) {
    // With X keycodes the digit row is known by position: 10 is '1', 11 is '2' and 19 is '0',
    // whatever symbol the layout gives. With scan code 0 the symbol itself has to decide, as for
    // shift+1. A key with no match gives 0.
    struct row {
        const char* name;
        int key;
        Qt::KeyboardModifiers mods;
        quint32 scan;
        bool x_keycodes;
        int vk;
    } rows[] = {
        {"shift+1 with its X keycode", Qt::Key_Exclam, Qt::ShiftModifier, 10, true, '1'},
        {"shift+1 without scan code", Qt::Key_Exclam, Qt::ShiftModifier, 0, false, '1'},
        {"shift+0", Qt::Key_ParenRight, Qt::ShiftModifier, 0, false, '0'},
        {"digit row on another layout", Qt::Key_Eacute, Qt::NoModifier, 11, true, '2'},
        {"keycode 19 is 0", Qt::Key_Agrave, Qt::NoModifier, 19, true, '0'},
        {"keypad 1", Qt::Key_1, Qt::KeypadModifier, 87, true, 97},
        {"keypad 1, Num Lock off", Qt::Key_End, Qt::KeypadModifier, 87, true, 35},
        {"keypad enter", Qt::Key_Enter, Qt::KeypadModifier, 104, true, 13},
        {"keypad minus", Qt::Key_Minus, Qt::KeypadModifier, 82, true, 109},
        {"minus", Qt::Key_Minus, Qt::NoModifier, 20, true, 189},
        {"underscore", Qt::Key_Underscore, Qt::ShiftModifier, 20, true, 189},
        {"ctrl+letter", Qt::Key_C, Qt::ControlModifier, 54, true, 'C'},
        {"unknown", Qt::Key_Launch0, Qt::NoModifier, 0, false, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(ui::vk_from_qt(r.key, r.mods, r.scan, r.x_keycodes), r.vk);
    }
}

TEST(VkMap, AReleaseTakesTheCodeOfItsPress) {
    ui::vk_tracker tracker;
    // Press and release share scan code 10 but not the Qt key, so only the scan code can pair
    // them. The A pressed between them has 38 and must not disturb the pending '1'.
    const QKeyEvent press(QEvent::KeyPress, Qt::Key_Exclam, Qt::ShiftModifier, 10, 0, 0, "!");
    const QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, 38, 0, 0, "a");
    // Shift went up first: the release comes as '1', but could as well be
    // some other symbol on another layout.
    const QKeyEvent release(QEvent::KeyRelease, Qt::Key_Question, Qt::NoModifier, 10, 0, 0, "?");
    EXPECT_EQ(tracker.on_press(press), '1');
    EXPECT_EQ(tracker.on_press(other), 'A');
    EXPECT_EQ(tracker.on_release(release), '1');
    // The first release used up the remembered press, so the same event is now translated from its
    // question mark.
    EXPECT_EQ(tracker.on_release(release), 191);  // no press pending: its own key
}

}  // namespace
