#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The longest layer name a rename keeps [bytes]: boardcore's name field and
// the file names built from layer names are sized for it.
inline constexpr std::size_t layer_name_max_bytes = 18;

// The name cut to at most max_bytes bytes of code page 936 text, never
// between the two bytes of one character: a lead byte left alone would
// swallow the next byte of every text the name is joined to.
std::string CutLayerName(std::string_view name, std::size_t max_bytes = layer_name_max_bytes);
