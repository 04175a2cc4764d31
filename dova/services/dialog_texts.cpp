/*
 * Replaces a dialog's caption and control texts with those a lookup returns for a section and a
 * numbered key. The overloads differ only in where the lookup comes from: one given by the caller,
 * a language table, or the program's own table. The control table is walked once in order with two
 * separate counters, so a text's key depends on its place there, and moving or inserting a control
 * shifts the keys of those of its kind that follow.
 */
#include "services/dialog_texts.h"

#include <QString>

#include <cstddef>

#include "services/settings_files.h"
#include "ui/dlg_base.h"

namespace {

// Numbers start at 1 with no padding, as callers raise their counter first: the stem "Button_" and
// 1 give "Button_1".
std::u16string numbered_key(const char16_t* stem, int n) {
    return std::u16string(stem) + QString::number(n).toStdU16String();
}

}  // namespace

// The lookup must not be empty: it is called without a check, and calling an empty std::function
// throws.
void TranslateDialogTexts(ui::dlg_base& dialog, std::u16string_view section, const text_lookup& lookup) {
    dialog.setWindowTitle(
        QString::fromStdU16String(lookup(section, u"Caption", dialog.windowTitle().toStdU16String())));
    const auto& rows = dialog.layout().controls;
    int buttons = 0;
    int statics = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // A push button, a static text, a picture, a check box and another static text get
        // Button_1, Static_1, Static_2, Button_2 and Static_3.
        switch (rows[i].kind) {
        case ui::control_kind::push:
        case ui::control_kind::check:
        case ui::control_kind::radio:
        case ui::control_kind::group_box: {
            // By row too: unnamed frames share the id -1, and by id only the
            // first of them would take its text.
            QWidget* button = dialog.row_widget(i);
            // The text now shown is the default, so a key the lookup does not know can fall back
            // to the dialog's own wording.
            const std::u16string text = ui::widget_text(button).toStdU16String();
            ui::set_widget_text(button, QString::fromStdU16String(
                                            lookup(section, numbered_key(u"Button_", ++buttons), text)));
            break;
        }
        case ui::control_kind::static_text: {
            // By row, not by id: unnamed statics all share the id -1.
            QWidget* label = dialog.row_widget(i);
            const std::u16string text = ui::widget_text(label).toStdU16String();
            ui::set_widget_text(label, QString::fromStdU16String(
                                           lookup(section, numbered_key(u"Static_", ++statics), text)));
            break;
        }
        case ui::control_kind::picture:
            // Counted so the texts after it keep their numbers; its content is
            // an image, which a text would replace.
            lookup(section, numbered_key(u"Static_", ++statics), u"");
            break;
        default:
            break;
        }
    }
}

void TranslateDialogTexts(ui::dlg_base& dialog, std::u16string_view section, language_table& table) {
    TranslateDialogTexts(dialog, section,
                         [&table](std::u16string_view s, std::u16string_view k, std::u16string_view d) {
                             // The table is held by reference, which is enough because the lookup
                             // is used only during this call.
                             return table.GetString(s, k, d);
                         });
}

void TranslateDialogTexts(ui::dlg_base& dialog, std::u16string_view section) {
    TranslateDialogTexts(dialog, section, GetLanguageTable());
}

std::u16string LookupText(const text_lookup& lookup, std::u16string_view section, std::u16string_view key,
                          std::u16string_view def) {
    return lookup ? lookup(section, key, def) : GetLanguageTable().GetString(section, key, def);
}

void TranslateDialogTextsBy(ui::dlg_base& dialog, std::u16string_view section, const text_lookup& lookup) {
    // Decided here because the overload taking a lookup cannot handle an empty one.
    if (lookup) TranslateDialogTexts(dialog, section, lookup);
    else TranslateDialogTexts(dialog, section);
}
