#pragma once

#include <optional>
#include <string_view>

// A number the user typed into a prompt: the whole text, blanks around it
// trimmed, must read as one finite decimal number ("5", "-0.25", "1e-3",
// "+2"). Anything else ("abc", "5mm", "", "1,5", "inf") is no number, so a
// command can end as if cancelled instead of storing 0 or a cut-off value.
std::optional<double> ReadTypedNumber(std::u16string_view text);
