#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "services/language_table.h"

namespace ui {
class dlg_base;
}

// A text by section, key and built-in default (the language table's lookup).
using text_lookup =
    std::function<std::u16string(std::u16string_view section, std::u16string_view key, std::u16string_view def)>;

// Puts the language file's texts into a dialog: its caption ("Caption") and
// its buttons and static texts by their place in the dialog's control table
// ("Button_%d" for push buttons, check boxes, radio buttons and group boxes,
// hidden ones too; "Static_%d" for static texts and pictures; other controls
// are not counted). The template's texts are the defaults, so a new language
// file fills itself with the dialog's own wording.
void TranslateDialogTexts(ui::dlg_base& dialog, std::u16string_view section, const text_lookup& lookup);
void TranslateDialogTexts(ui::dlg_base& dialog, std::u16string_view section, language_table& table);
// Through the program's language table.
void TranslateDialogTexts(ui::dlg_base& dialog, std::u16string_view section);

// A text through the lookup, or through the program's language table when
// the lookup is empty (dialogs whose tests record what they ask for).
std::u16string LookupText(const text_lookup& lookup, std::u16string_view section, std::u16string_view key,
                          std::u16string_view def);
// Dialog texts the same way.
void TranslateDialogTextsBy(ui::dlg_base& dialog, std::u16string_view section, const text_lookup& lookup);
