#include "shell/layers/layer_names.h"

namespace {

char fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// True when every character of pattern that text still has matches; the
// text may end first.
bool starts_like(std::string_view text, std::string_view pattern) {
    for (size_t i = 0; i < pattern.size() && i < text.size(); ++i)
        if (fold(text[i]) != fold(pattern[i])) return false;
    return true;
}

}  // namespace

bool MatchLayerName(std::string_view name, std::string_view pattern) {
    if (pattern.empty() || pattern.size() > name.size()) return false;
    if (starts_like(name, pattern)) return true;  // the name is the longer, so a full prefix
    for (size_t i = 0; i + 1 < name.size(); ++i)
        if (name[i] == '.' && starts_like(name.substr(i + 1), pattern)) return true;
    return false;
}
