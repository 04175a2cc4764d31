#pragma once

#include <string>

namespace dova::boardcore {

// The longest step name kept [bytes].
inline constexpr size_t step_name_max = 1023;

// A step name as the document keeps it: the text up to its first carriage
// return or line feed, at most step_name_max bytes; empty for null.
std::string step_name_from_text(const char* text);

}  // namespace dova::boardcore
