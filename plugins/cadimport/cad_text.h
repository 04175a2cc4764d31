#pragma once

#include <string>
#include <string_view>

// Texts of a drawing are UTF-8 (the reader decodes old code pages); the host
// takes code page 936.
namespace dova::cad {

// The whole text in code page 936; a character the code page lacks becomes
// one "?". Never longer than the input.
std::string utf8_to_cp936_string(std::string_view utf8);

}  // namespace dova::cad
