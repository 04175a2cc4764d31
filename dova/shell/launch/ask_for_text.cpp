/*
 * Runs a modal one-line prompt and hands back the typed text; the number prompt is built on the
 * text prompt and parses its answer.
 */
#include "shell/launch/ask_for_text.h"

#include "services/small_dialogs.h"
#include "shell/commands/typed_number.h"
#include "ui/seams.h"

bool AskForText(std::u16string_view caption, std::u16string_view prompt, std::u16string& result,
                std::u16string_view initial_text, QWidget* parent, const text_lookup& lookup) {
    // Cleared before initial_text is copied, so initial_text must not be a view into result.
    result.clear();
    CDialog_GetA_String dialog(parent);
    dialog.caption = std::u16string(caption);
    dialog.prompt = std::u16string(prompt);
    dialog.initial_text = std::u16string(initial_text);
    dialog.lookup = lookup;
    // Confirming an empty line counts the same as cancelling.
    if (ui::current_modal_runner().run(dialog) != ui::id_ok || dialog.result.empty()) return false;
    result = std::move(dialog.result);
    return true;
}

std::optional<double> AskForNumber(std::u16string_view caption, std::u16string_view prompt,
                                   std::u16string_view initial_text, QWidget* parent, const text_lookup& lookup) {
    std::u16string typed;
    // A cancelled or empty prompt ends here, before any parsing.
    if (!AskForText(caption, prompt, typed, initial_text, parent, lookup)) return std::nullopt;
    return ReadTypedNumber(typed);
}
