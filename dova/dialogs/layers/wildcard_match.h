#pragma once

#include <string_view>

struct LayerTypeEntry;

// File-name patterns of the layer-type rows. Texts are code page 936 bytes.

// Case-sensitive match of a pattern with '?' (any one character) and '*'
// (any run of characters) against a whole text. A '*' only matches while
// text is left where it stands: GT* does not match GT but matches GTX, and
// A*B matches AB. Time is pattern length times text length.
bool WildcardMatch(std::string_view pattern, std::string_view text);

// How well one pattern names a file (without folder): 3 when it equals or
// matches the base name or the extension, 2 when it occurs in either
// without letters or digits binding it on its sides, else 0.
int ScoreAliasPattern(std::string_view file_name, std::string_view pattern);

// The best ScoreAliasPattern over the row's comma-separated alias list.
int ScoreAliasList(std::string_view file_name, const LayerTypeEntry& row);
