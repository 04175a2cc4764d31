#pragma once

#include <string>
#include <string_view>

// Code page 936 text (paths, settings, layer names) meets UTF-16 window text
// here. Results are values: a caller keeps them as long as it likes. Bytes
// that do not decode become U+FFFD; characters without a code page 936 form
// become '?'.
std::u16string GbkToWide(std::string_view gbk);
std::string WideToGbk(std::u16string_view wide);
