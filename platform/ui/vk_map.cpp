/*
 * Translates Qt key events into Windows virtual-key codes, and those codes back into Qt keys. One
 * table built at compile time serves both directions, while the symbols list serves only the way
 * from Qt. vk_from_qt tries the keypad rows, then the X digit row, then the plain rows and last
 * the symbols, and the first hit wins. vk_tracker sits on top: a press files its code under the
 * native scan code and the release looks it up there, so both events of a key must go through the
 * same tracker.
 */
#include "ui/vk_map.h"

#include <QGuiApplication>
#include <QKeyEvent>

#include <array>

namespace ui {

namespace {

// Values fixed by Windows, not free to renumber. Letters and digits need no constants because
// their codes equal their ASCII characters: 'A' is 65, '0' is 48.
constexpr int vk_back = 8, vk_tab = 9, vk_return = 13, vk_shift = 16, vk_control = 17, vk_menu = 18,
              vk_pause = 19, vk_capital = 20, vk_escape = 27, vk_space = 32, vk_prior = 33, vk_next = 34,
              vk_end = 35, vk_home = 36, vk_left = 37, vk_up = 38, vk_right = 39, vk_down = 40,
              vk_snapshot = 44, vk_insert = 45, vk_delete = 46, vk_numpad0 = 96, vk_multiply = 106,
              vk_add = 107, vk_separator = 108, vk_subtract = 109, vk_decimal = 110, vk_divide = 111,
              vk_f1 = 112, vk_numlock = 144, vk_scroll = 145, vk_oem_1 = 186, vk_oem_plus = 187,
              vk_oem_comma = 188, vk_oem_minus = 189, vk_oem_period = 190, vk_oem_2 = 191, vk_oem_3 = 192,
              vk_oem_4 = 219, vk_oem_5 = 220, vk_oem_6 = 221, vk_oem_7 = 222;

constexpr int function_keys = 24;
constexpr int first_x_digit_keycode = 10;  // X keycodes 10..18 are 1..9, 19 is 0
constexpr int last_x_digit_keycode = 19;

// Letters, digits, function keys, the 27 rows of others, then ten keypad digits with six keypad
// operators. Change the sum together with the rows: one row too many fails the constant
// evaluation, while a sum too large leaves zero rows that qt_from_vk(0) would match.
constexpr std::size_t table_size = 26 + 10 + function_keys + 27 + 16;

constexpr std::array<vk_row, table_size> make_table() {
    std::array<vk_row, table_size> t{};
    std::size_t n = 0;
    for (int i = 0; i < 26; ++i) t[n++] = {Qt::Key_A + i, false, 'A' + i};
    for (int i = 0; i < 10; ++i) t[n++] = {Qt::Key_0 + i, false, '0' + i};
    // Both sides number these keys without gaps, so one offset serves: F1 is 112 and F24 is 135.
    for (int i = 0; i < function_keys; ++i) t[n++] = {Qt::Key_F1 + i, false, vk_f1 + i};
    const vk_row others[] = {
        {Qt::Key_Backspace, false, vk_back}, {Qt::Key_Tab, false, vk_tab},
        {Qt::Key_Return, false, vk_return},  {Qt::Key_Shift, false, vk_shift},
        {Qt::Key_Control, false, vk_control}, {Qt::Key_Alt, false, vk_menu},
        {Qt::Key_Pause, false, vk_pause},    {Qt::Key_CapsLock, false, vk_capital},
        {Qt::Key_Escape, false, vk_escape},  {Qt::Key_Space, false, vk_space},
        {Qt::Key_PageUp, false, vk_prior},   {Qt::Key_PageDown, false, vk_next},
        {Qt::Key_End, false, vk_end},        {Qt::Key_Home, false, vk_home},
        {Qt::Key_Left, false, vk_left},      {Qt::Key_Up, false, vk_up},
        {Qt::Key_Right, false, vk_right},    {Qt::Key_Down, false, vk_down},
        {Qt::Key_Print, false, vk_snapshot}, {Qt::Key_Insert, false, vk_insert},
        {Qt::Key_Delete, false, vk_delete},  {Qt::Key_NumLock, false, vk_numlock},
        {Qt::Key_ScrollLock, false, vk_scroll}, {Qt::Key_Semicolon, false, vk_oem_1},
        {Qt::Key_Equal, false, vk_oem_plus}, {Qt::Key_Comma, false, vk_oem_comma},
        {Qt::Key_Minus, false, vk_oem_minus},
    };
    for (const vk_row& r : others) t[n++] = r;
    // The keypad digits carry the same Qt codes as the digit row, and only the flag tells them
    // apart: Key_5 is 53 ('5') without it and 101 with it.
    for (int i = 0; i < 10; ++i) t[n++] = {Qt::Key_0 + i, true, vk_numpad0 + i};
    const vk_row keypad[] = {
        {Qt::Key_Asterisk, true, vk_multiply}, {Qt::Key_Plus, true, vk_add},
        {Qt::Key_Comma, true, vk_separator},   {Qt::Key_Minus, true, vk_subtract},
        {Qt::Key_Period, true, vk_decimal},    {Qt::Key_Slash, true, vk_divide},
    };
    for (const vk_row& r : keypad) t[n++] = r;
    return t;
}

constexpr auto table = make_table();

// Keys Qt names by their symbol that the table does not hold as such: the
// OEM keys' own symbols and the shifted symbols of a US keyboard, each
// mapped to the key that makes it.
struct symbol_key {
    int qt_key;
    int vk;
};
// Searched after the table, so a keypad asterisk has already become 106 there and only the one
// typed with Shift+8 arrives here as '8'. qt_from_vk does not look here.
constexpr symbol_key symbols[] = {
    {Qt::Key_Period, vk_oem_period}, {Qt::Key_Slash, vk_oem_2},     {Qt::Key_QuoteLeft, vk_oem_3},
    {Qt::Key_BracketLeft, vk_oem_4}, {Qt::Key_Backslash, vk_oem_5}, {Qt::Key_BracketRight, vk_oem_6},
    {Qt::Key_Apostrophe, vk_oem_7},  {Qt::Key_Enter, vk_return},    {Qt::Key_Backtab, vk_tab},
    {Qt::Key_Meta, 0},
    {Qt::Key_Exclam, '1'},           {Qt::Key_At, '2'},             {Qt::Key_NumberSign, '3'},
    {Qt::Key_Dollar, '4'},           {Qt::Key_Percent, '5'},        {Qt::Key_AsciiCircum, '6'},
    {Qt::Key_Ampersand, '7'},        {Qt::Key_Asterisk, '8'},       {Qt::Key_ParenLeft, '9'},
    {Qt::Key_ParenRight, '0'},       {Qt::Key_Colon, vk_oem_1},     {Qt::Key_Plus, vk_oem_plus},
    {Qt::Key_Less, vk_oem_comma},    {Qt::Key_Underscore, vk_oem_minus}, {Qt::Key_Greater, vk_oem_period},
    {Qt::Key_Question, vk_oem_2},    {Qt::Key_AsciiTilde, vk_oem_3}, {Qt::Key_BraceLeft, vk_oem_4},
    {Qt::Key_Bar, vk_oem_5},         {Qt::Key_BraceRight, vk_oem_6}, {Qt::Key_QuoteDbl, vk_oem_7},
};

int row_vk(int qt_key, bool keypad) {
    for (const vk_row& r : table)
        if (r.qt_key == qt_key && r.keypad == keypad) return r.vk;
    return 0;
}

}  // namespace

std::span<const vk_row> vk_table() { return table; }

int vk_from_qt(int qt_key, Qt::KeyboardModifiers modifiers, quint32 scan_code, bool x_keycodes) {
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    if (keypad) {
        if (qt_key == Qt::Key_Enter) return vk_return;
        // Num Lock off: the keypad's keys are the navigation keys.
        if (const int vk = row_vk(qt_key, true)) return vk;
    }
    // This goes by key position and must precede the lookups by symbol: on a French layout the
    // unshifted 1 key reports '&', which symbols would turn into '7', but its keycode 10 gives
    // '1'. Keycode 12 gives '1' + 2, which is '3'; 19 needs its own case because '1' + 9 is ':'.
    if (x_keycodes && !keypad && scan_code >= first_x_digit_keycode && scan_code <= last_x_digit_keycode)
        return scan_code == last_x_digit_keycode ? '0' : static_cast<int>('1' + scan_code - first_x_digit_keycode);
    if (const int vk = row_vk(qt_key, false)) return vk;
    for (const symbol_key& s : symbols)
        if (s.qt_key == qt_key) return s.vk;
    return 0;
}

// Each code stands in at most one row, so the first match is the only one. Codes found only in
// symbols, such as vk_oem_2, give nothing.
std::optional<vk_row> qt_from_vk(int vk) {
    for (const vk_row& r : table)
        if (r.vk == vk) return r;
    return std::nullopt;
}

bool x_keycodes_in_use() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

int vk_tracker::on_press(const QKeyEvent& event) {
    const int vk = vk_from_qt(event.key(), event.modifiers(), event.nativeScanCode(), x_keycodes_in_use());
    // A scan code of 0 identifies no key and is not filed. A new press overwrites what an earlier
    // one left, so an entry whose release never came does not linger past the next press.
    if (event.nativeScanCode() != 0) pressed_[event.nativeScanCode()] = vk;
    return vk;
}

int vk_tracker::on_release(const QKeyEvent& event) {
    if (event.nativeScanCode() != 0) {
        const auto it = pressed_.find(event.nativeScanCode());
        if (it != pressed_.end()) {
            const int vk = it->second;
            // During auto-repeat the key is still held, so the entry stays for the final release.
            if (!event.isAutoRepeat()) pressed_.erase(it);
            return vk;
        }
    }
    // Reached without a scan code or a filed press, for example when the key went down before this
    // tracker received events; the release is then translated by itself.
    return vk_from_qt(event.key(), event.modifiers(), event.nativeScanCode(), x_keycodes_in_use());
}

}  // namespace ui
