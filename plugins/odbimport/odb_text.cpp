/*
 * Trims, upper-cases, unquotes and splits text, and cuts paths at their last dot or slash. The
 * routines keep no state between calls and hand back copies, so results outlive the text they came
 * from. Both trim routines rest on trimmed_view, and split_fields trims its fields through
 * trimmed_copy.
 */
#include "odb_text.h"

namespace dova::odb {

bool is_trim_char(char c) {
    return c == '\0' || c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\r';
}

namespace {

std::string_view trimmed_view(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && is_trim_char(text[begin])) ++begin;
    while (end > begin && is_trim_char(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

}  // namespace

// The view points into text itself, so a separate string is built from it before text is replaced.
void trim_blank(std::string& text) { text = std::string(trimmed_view(text)); }

std::string trimmed_copy(std::string_view text) { return std::string(trimmed_view(text)); }

std::string upper_copy(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

bool strings_differ(std::string_view a, std::string_view b) { return a != b; }

// A lower-case letter in upper can never match, because only the letters of text are raised. An
// empty upper matches any text.
bool starts_with_letters(std::string_view text, std::string_view upper) {
    if (text.size() < upper.size()) return false;
    for (std::size_t i = 0; i < upper.size(); ++i) {
        char c = text[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != upper[i]) return false;
    }
    return true;
}

std::string strip_quotes(std::string_view text) {
    // Two characters are needed so that a lone quote does not count as both opening and closing.
    if (text.size() >= 2) {
        const char first = text.front();
        if ((first == '\'' || first == '"') && text.back() == first)
            return std::string(text.substr(1, text.size() - 2));
    }
    if (text == "'" || text == "\"") return {};
    return std::string(text);
}

std::size_t split_fields(std::string_view text, char separator, std::vector<std::string>& fields) {
    fields.clear();
    int double_quotes = 0;
    int single_quotes = 0;
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') ++double_quotes;
        else if (c == '\'') ++single_quotes;
        else if (c == '(') ++depth;
        else if (c == ')') --depth;
        // Split at ',', the text "a,(b,c),d" gives "a", "(b,c)" and "d". The counts carry on past
        // a line feed, so an open quote or parenthesis still holds back separators after it.
        const bool ends = c == '\n' || (c == separator && depth == 0 && double_quotes % 2 == 0 &&
                                        single_quotes % 2 == 0);
        if (!ends) continue;
        std::string field = trimmed_copy(text.substr(start, i - start));
        if (!field.empty()) fields.push_back(std::move(field));
        start = i + 1;
        while (start < text.size() && text[start] == ' ') ++start;
        // The loop's own increment brings i back to start, so the next field's first character is
        // still tested as a quote, parenthesis or separator.
        i = start - 1;
    }
    if (start < text.size()) fields.emplace_back(text.substr(start));
    return fields.size();
}

std::ptrdiff_t odb_find_last_of(std::string_view text, std::string_view set) {
    if (text.empty() || set.empty()) return -1;
    const std::size_t at = text.find_last_of(set);
    return at == std::string_view::npos ? -1 : static_cast<std::ptrdiff_t>(at);
}

std::string odb_path_extension(std::string_view path) {
    // "job.d/features" therefore gives ".d/features".
    const std::size_t dot = path.rfind('.');
    return std::string(dot == std::string_view::npos ? path : path.substr(dot));
}

std::string odb_path_folder(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

std::string odb_path_file_name(std::string_view path) {
    // A path ending in '/' gives an empty name.
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace dova::odb
