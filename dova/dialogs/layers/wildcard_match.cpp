#include "dialogs/layers/wildcard_match.h"

#include <algorithm>
#include <string>
#include <vector>

#include "dialogs/layers/layer_type_table.h"

namespace {

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

std::string ascii_upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// Whether the first occurrence of pattern in part stands free: neither the
// character before it nor the one after it binds it. A missing neighbour
// counts as '-', which never binds.
bool first_occurrence_is_free(std::string_view part, std::string_view pattern, bool zero_only_binds_before) {
    const std::size_t at = part.find(pattern);
    if (at == std::string_view::npos) return false;
    const char before = at == 0 ? '-' : part[at - 1];
    const std::size_t end = at + pattern.size();
    const char after = end >= part.size() ? '-' : part[end];
    // In a base name "1GTL" still names the layer while "0GTL" does not.
    const bool before_binds = is_ascii_letter(before) ||
                              (zero_only_binds_before ? before == '0' : is_ascii_digit(before));
    const bool after_binds = is_ascii_letter(after) || is_ascii_digit(after);
    return !before_binds && !after_binds;
}

}  // namespace

bool WildcardMatch(std::string_view pattern, std::string_view text) {
    // matches(i, j): pattern from i against text from j. With either used
    // up the answer is whether both are; a '*' facing text tries, in turn,
    // matching nothing, matching one character and ending, and taking one
    // character and staying. Filled from the ends, one row per pattern
    // position, so no recursion and no repeated work.
    const std::size_t m = pattern.size();
    const std::size_t n = text.size();
    std::vector<char> next(n + 1, 0);  // row i + 1
    std::vector<char> row(n + 1, 0);   // row i
    next[n] = 1;                       // row m: only the empty text
    for (std::size_t i = m; i-- > 0;) {
        row[n] = 0;  // pattern left, text used up
        for (std::size_t j = n; j-- > 0;) {
            const char p = pattern[i];
            if (p == '*')
                row[j] = next[j] || next[j + 1] || row[j + 1];
            else
                row[j] = (p == '?' || p == text[j]) && next[j + 1];
        }
        std::swap(row, next);
    }
    return next[0] != 0;
}

int ScoreAliasPattern(std::string_view file_name, std::string_view pattern) {
    if (pattern.empty()) return 0;
    const auto stars = static_cast<std::size_t>(std::count(pattern.begin(), pattern.end(), '*'));
    if (pattern.size() - stars > file_name.size()) return 0;

    // A leading dot (".gtl") does not start an extension.
    const std::size_t dot = file_name.rfind('.');
    const bool has_extension = dot != std::string_view::npos && dot >= 1;
    const std::string base = ascii_upper(has_extension ? file_name.substr(0, dot) : file_name);
    const std::string extension = ascii_upper(has_extension ? file_name.substr(dot + 1) : std::string_view());
    const std::string upper = ascii_upper(pattern);

    if (upper == base || upper == extension || WildcardMatch(upper, base) || WildcardMatch(upper, extension))
        return 3;
    if (first_occurrence_is_free(base, upper, true)) return 2;
    if (first_occurrence_is_free(extension, upper, false)) return 2;
    return 0;
}

int ScoreAliasList(std::string_view file_name, const LayerTypeEntry& row) {
    return BestAliasMatch(file_name, row).score;
}

alias_match BestAliasMatch(std::string_view file_name, const LayerTypeEntry& row) {
    alias_match best;
    std::string_view rest = row.alias_list;
    while (true) {
        const std::size_t comma = rest.find(',');
        const std::string_view pattern = rest.substr(0, comma);
        const int score = pattern.empty() ? 0 : ScoreAliasPattern(file_name, pattern);
        if (score > best.score || (score > 0 && score == best.score && pattern.size() > best.length))
            best = {score, pattern.size()};
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return best;
}
