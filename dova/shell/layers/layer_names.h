#pragma once

#include <string_view>

// Whether a layer name belongs to a name pattern, letters compared without
// regard to case: the name starts with the pattern, or the part after one of
// its dots does (a name that ends inside the pattern still counts, so "a.g"
// matches "gtl"). An empty pattern or one longer than the name never does.
bool MatchLayerName(std::string_view name, std::string_view pattern);
