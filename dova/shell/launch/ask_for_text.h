#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "services/dialog_texts.h"

class QWidget;

// The one-line text prompt of the main window's commands, run modally.
// True, with result set, when the user confirmed a text that is not empty;
// result is emptied first in every case. lookup translates the dialog's
// own texts (empty: the program's language table).
bool AskForText(std::u16string_view caption, std::u16string_view prompt, std::u16string& result,
                std::u16string_view initial_text, QWidget* parent = nullptr, const text_lookup& lookup = {});

// The prompt for a number: nothing when it was cancelled, left empty or
// answered with text that is not wholly a number.
std::optional<double> AskForNumber(std::u16string_view caption, std::u16string_view prompt,
                                   std::u16string_view initial_text, QWidget* parent = nullptr,
                                   const text_lookup& lookup = {});
