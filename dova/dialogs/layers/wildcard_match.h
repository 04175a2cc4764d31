#pragma once

#include <cstddef>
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

// The best score of the row's aliases and the length of the longest alias
// that reached it: "SOLDER_MASK_TOP" in "Solder_Mask_Top" says more than
// "TOP" does, though both stand free in the name.
struct alias_match {
    int score = 0;
    std::size_t length = 0;
};
alias_match BestAliasMatch(std::string_view file_name, const LayerTypeEntry& row);
