/*
 * Turns key presses into a shortcut binding and shows what the combination means at present.
 * pre_translate sees a key press, names the key, fills the two text fields and leaves the outcome
 * in the public members, which the caller reads after the run. The shortcut tables are only looked
 * up here; binding the combination is left to the caller.
 */
#include "services/shortcut_capture.h"

#include <QKeyEvent>
#include <QLineEdit>

#include "services/gbk_text.h"
#include "ui/vk_map.h"

namespace {

using ui::control_kind;
using ui::dlu_rect;
using dlg = Dialog_form_shortcuts_usr_cr;

constexpr char16_t section[] = u"Dialog_form_shortcuts_usr_cr";

constexpr ui::control_row rows[] = {
    {1, control_kind::push, "OK", dlu_rect{221, 7, 50, 14}},
    {2, control_kind::push, "Cancel", dlu_rect{221, 25, 50, 14}},
    {dlg::id_pressed_group, control_kind::group_box, "Type New ShortKeys", dlu_rect{7, 7, 207, 38}},
    {dlg::id_pressed, control_kind::edit, "", dlu_rect{14, 21, 193, 14}},
    {dlg::id_meaning_group, control_kind::group_box, "Current Command", dlu_rect{7, 52, 207, 48}},
    {dlg::id_meaning, control_kind::edit, "", dlu_rect{14, 66, 193, 14}},
};
constexpr ui::dialog_template capture_template{dlg::template_id, "Create ShortKeys", {0, 0, 278, 107}, rows};

constexpr std::int32_t vk_back = 8;
// Windows virtual-key codes. Those of digits and capital letters equal their character codes,
// which lets CaptureKeyName use the code itself as the character.
constexpr std::int32_t vk_0 = 48, vk_9 = 57, vk_a = 65, vk_z = 90;
constexpr std::int32_t vk_numpad0 = 96, vk_numpad9 = 105;
constexpr std::int32_t vk_f1 = 112, vk_f24 = 135;

std::u16string decimal(int value) {
    const std::string s = std::to_string(value);
    return {s.begin(), s.end()};
}

QString q(std::u16string_view s) { return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

// Code 116 gives "F5" (116 - 112 + 1) and code 98 gives "Num 2" (98 - 96). An empty result is what
// makes pre_translate capture nothing.
std::u16string CaptureKeyName(std::int32_t key_code) {
    if (key_code >= vk_f1 && key_code <= vk_f24) return u"F" + decimal(key_code - vk_f1 + 1);
    if ((key_code >= vk_a && key_code <= vk_z) || (key_code >= vk_0 && key_code <= vk_9))
        return std::u16string(1, static_cast<char16_t>(key_code));
    if (key_code >= vk_numpad0 && key_code <= vk_numpad9)
        return u"Num " + std::u16string(1, static_cast<char16_t>(u'0' + key_code - vk_numpad0));
    if (key_code == vk_back) return u"back";
    return {};
}

// Has a space after each plus, unlike ShortcutKeyText, so the two texts of one combination are not
// equal and should not be compared.
std::u16string CaptureModifierText(bool ctrl, bool shift, bool alt) {
    std::u16string text;
    if (ctrl) text += u"Ctrl+ ";
    if (shift) text += u"Shift+ ";
    if (alt) text += u"Alt+ ";
    return text;
}

std::u16string ShortcutKeyText(const ShortcutKey& key) {
    std::u16string text;
    if (key.ctrl) text += u"Ctrl+";
    if (key.shift) text += u"Shift+";
    if (key.alt) text += u"Alt+";
    return text + GbkToWide(KeyName(key.key_code));
}

Dialog_form_shortcuts_usr_cr::Dialog_form_shortcuts_usr_cr(const shortcut_tables& tables, QWidget* parent)
    : dlg_base(capture_template, parent), tables_(tables) {
    for (const int id : {id_pressed, id_meaning}) {
        // The cast relies on both ids being edit rows in the template. Disabled fields take no
        // focus, so a typed key shows up only as the text set in pre_translate.
        auto* edit = static_cast<QLineEdit*>(item(id));
        edit->setReadOnly(true);
        edit->setEnabled(false);
    }
}

void Dialog_form_shortcuts_usr_cr::showEvent(QShowEvent* event) {
    dlg_base::showEvent(event);
    if (initialised_) return;
    initialised_ = true;
    TranslateDialogTextsBy(*this, section, lookup);
    // Follows the translation so that the caller's title is the one that stands. Like lookup, it
    // is set after construction and so can't be read in the constructor.
    setWindowTitle(q(title));
}

bool Dialog_form_shortcuts_usr_cr::pre_translate(QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const auto& key = static_cast<const QKeyEvent&>(*event);
    const Qt::KeyboardModifiers held = key.modifiers();
    // A modifier's own press may not carry its flag yet.
    const bool ctrl_down = held.testFlag(Qt::ControlModifier) || key.key() == Qt::Key_Control;
    const bool shift_down = held.testFlag(Qt::ShiftModifier) || key.key() == Qt::Key_Shift;
    const bool alt_down = held.testFlag(Qt::AltModifier) || key.key() == Qt::Key_Alt;
    const std::int32_t code = ui::vk_from_qt(key.key(), held, key.nativeScanCode(), ui::x_keycodes_in_use());
    const std::u16string name = CaptureKeyName(code);
    set_text(id_pressed, q(CaptureModifierText(ctrl_down, shift_down, alt_down) + name));
    set_text(id_meaning, QString());
    // Cleared before the name is tested, so a key without a name drops an earlier capture. The
    // three modifier members may keep old values; they count only while key_code is not 0.
    key_code = 0;
    // A modifier pressed alone has no name: Ctrl by itself shows "Ctrl+ " and captures nothing.
    if (!name.empty()) {
        ctrl = ctrl_down ? 1 : 0;
        shift = shift_down ? 1 : 0;
        alt = alt_down ? 1 : 0;
        key_code = code;
        std::int32_t command = 0;
        std::u16string meaning;
        // The order here is alt, ctrl, shift, not that of the displayed text. The three have the
        // same type, so a swap would compile unnoticed.
        switch (tables_.LookupShortcut(alt, ctrl, shift, key_code, command, meaning)) {
        case 1:  // a built-in key or a reserved digit: refused
            key_code = 0;
            set_text(id_meaning, q(meaning));
            break;
        // key_code stays set here: the field shows which command holds the combination now, and OK
        // can still take it over.
        case 2: set_text(id_meaning, q(tables_.CommandPathText(command))); break;
        default: break;
        }
    }
    return false;  // the key goes on: Enter still ends the dialog
}
