#pragma once

#include <string_view>

// The number a dialog field holds: its text evaluated as an expression.
struct window_number {
    // What the field counts as. A text that does not evaluate counts as its
    // leading number ("12abc" is 12, "1/0" is 1, "abc" is 0), so the thirty
    // or so dialogs that take only this value behave as they always did.
    double value = 0.0;
    // The evaluator's code (see expression_code): 0 when the text evaluated,
    // so a field can be marked when it did not. The texts "", "." and "-."
    // are a number still being typed: 0 with code 0, not evaluated.
    int code = 0;
};

// A field's text (UTF-16, any length).
window_number window_number_from_text(std::u16string_view text);

// A field's text followed by a second expression: the second is trimmed of
// blanks and joined with "+" unless it begins with an operator, so "10" and
// " 5 " is 10+5 and "10" and "*2" is 10*2.
window_number window_number_combined(std::u16string_view text, std::u16string_view second);
