#pragma once

#include <cstdint>
#include <string>

#include "services/dialog_texts.h"
#include "services/shortcut_table.h"
#include "ui/dlg_base.h"

// The capture's name of a virtual-key code: "F1" to "F24", the letters and
// digits, "Num 0" to "Num 9", "back" for Backspace; empty for every other
// key, which can then not be captured.
std::u16string CaptureKeyName(std::int32_t key_code);
// "Ctrl+ ", "Shift+ ", "Alt+ " for the modifiers held, in that order.
std::u16string CaptureModifierText(bool ctrl, bool shift, bool alt);
// How the lists show a binding: "Ctrl+", "Shift+", "Alt+" and the key's
// name in the key table (empty for keys the table does not name).
std::u16string ShortcutKeyText(const ShortcutKey& key);

// Asks for a new key combination. Every key pressed shows its combination
// and what it means now; a key with a name that is no built-in key is
// captured (a combination held by another command too: OK moves it), any
// other key clears the capture. OK with nothing captured binds nothing.
class Dialog_form_shortcuts_usr_cr : public ui::dlg_base {
    Q_OBJECT
public:
    static constexpr int template_id = 217;
    enum : int { id_pressed = 1013, id_meaning = 1014, id_pressed_group = 1090, id_meaning_group = 1091 };

    explicit Dialog_form_shortcuts_usr_cr(const shortcut_tables& tables, QWidget* parent = nullptr);

    std::u16string title;  // set before the run
    text_lookup lookup;    // empty: the program's language table

    // The capture after the run; key_code 0: nothing captured.
    std::uint8_t ctrl = 0;
    std::uint8_t shift = 0;
    std::uint8_t alt = 0;
    std::int32_t key_code = 0;

    bool pre_translate(QEvent* event) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    const shortcut_tables& tables_;
    bool initialised_ = false;
};
