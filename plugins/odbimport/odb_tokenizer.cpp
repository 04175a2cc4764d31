/*
 * Cuts lines into words and attributes that view the caller's text, so characters are copied only
 * when word_text is asked for a string. split_line_words resets both lists, then hands a line
 * starting with 'T' to split_text_record or scans it once, with the quote and ';' state deciding
 * what a blank or comma means. Words from every splitter go through append_word, which drops empty
 * ones, so a run of blanks leaves no gap in an ordinary line's field numbers. word_code then turns
 * a word into a number to switch on.
 */
#include "odb_tokenizer.h"

#include "odb_number.h"

namespace dova::odb {
namespace {

bool ends_line(char c) { return c == '\r' || c == '\n'; }

// The word of line from start to end, leading blanks skipped and trailing
// blanks and carriage returns dropped; nothing when only blanks remain.
void append_word(odb_line_words& out, std::string_view line, std::size_t start, std::size_t end) {
    while (start < end && line[start] == ' ') ++start;
    if (start >= end) return;
    while (end - start > 1 && (line[end - 1] == ' ' || line[end - 1] == '\r')) --end;
    out.words.push_back(line.substr(start, end - start));
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// An attribute item read as "%d=%lf": kept when at least its number reads.
void append_attribute(odb_line_words& out, std::string_view item) {
    std::size_t i = 0;
    while (i < item.size() && (item[i] == ' ' || (item[i] >= '\t' && item[i] <= '\r'))) ++i;
    std::size_t digits = i;
    if (digits < item.size() && (item[digits] == '-' || item[digits] == '+')) ++digits;
    // An item without a leading number is dropped whole, so "ID=7" adds no attribute.
    if (digits >= item.size() || !is_digit(item[digits])) return;
    odb_attribute_value attribute;
    std::size_t end = digits;
    while (end < item.size() && is_digit(item[end])) ++end;
    // The sign and digits are read together: "12=0.5" gives number 12 and value 0.5, while "12"
    // alone keeps the default value -1.
    attribute.number = leading_int(item.substr(i, end - i));
    if (end < item.size() && item[end] == '=') {
        std::string_view rest = item.substr(end + 1);
        std::size_t j = 0;
        while (j < rest.size() && (rest[j] == ' ' || (rest[j] >= '\t' && rest[j] <= '\r'))) ++j;
        const number_prefix value = read_number_prefix(rest.substr(j));
        if (value.length > 0) attribute.value = value.value;
    }
    out.attributes.push_back(attribute);
}

int split_text_record(odb_line_words& out, std::string_view line) {
    // T, x, y, font, polarity, orientation, x size, y size, width factor;
    // an orientation of 8 or 9 has its angle as a word of its own after it.
    constexpr int orientation_word = 6;
    int plain_words = 9;
    std::size_t boundary = 0;
    int blanks = 0;
    for (std::size_t j = 1; j < line.size() && blanks < plain_words; ++j) {
        if (line[j] != ' ') continue;
        append_word(out, line, boundary, j);
        boundary = j + 1;
        ++blanks;
        // The placeholder keeps words.back() valid even before a real word is added. After an
        // orientation of 8 or 9 the angle counts as one more plain word, so the quoted text is
        // looked for after ten words instead of nine.
        if (blanks == orientation_word && (out.words.back() == "8" || out.words.back() == "9")) ++plain_words;
    }
    std::size_t tail = line.size();
    // Searching from the end keeps an apostrophe inside the text as part of it. A quote before
    // boundary lies in the plain words and does not count.
    const std::size_t quote = line.rfind('\'');
    if (quote != std::string_view::npos && quote >= boundary && quote >= 1) tail = quote + 1;
    append_word(out, line, boundary, tail);
    std::size_t start = tail;
    for (std::size_t j = tail; j < line.size(); ++j) {
        const char c = line[j];
        if (c != ' ' && c != ';' && !ends_line(c)) continue;
        append_word(out, line, start, c == ';' ? j + 1 : j);
        start = j + 1;
    }
    append_word(out, line, start, line.size());
    return 'T';
}

}  // namespace

void odb_line_words::reset() {
    words.assign(1, odb_word());
    attributes.assign(1, odb_attribute_value());
}

std::size_t split_first_line_words(odb_line_words& out, std::string_view text) {
    // Only the words are reset here; the attributes keep what they held before.
    out.words.assign(1, odb_word());
    std::size_t start = 0;
    std::size_t i = 0;
    for (; i < text.size() && !ends_line(text[i]); ++i) {
        if (text[i] != ' ') continue;
        append_word(out, text, start, i);
        start = i + 1;
    }
    // The last word has no blank after it, so it is added here: "UNITS MM" gives a count of 3.
    append_word(out, text, start, i);
    return out.words.size();
}

int split_line_words(odb_line_words& out, std::string_view line) {
    out.reset();
    // This looks at the very first character, so a 'T' after leading blanks is split as an
    // ordinary line.
    if (!line.empty() && line.front() == 'T') return split_text_record(out, line);
    std::size_t first = 0;
    while (first < line.size() && line[first] == ' ') ++first;
    if (first == line.size() || line[first] == '#') return 0;

    bool in_double = false;
    bool in_single = false;
    bool in_attributes = false;
    std::size_t start = first;
    for (std::size_t j = first; j < line.size(); ++j) {
        const char c = line[j];
        if (c == '"') in_double = !in_double;
        else if (c == '\'') in_single = !in_single;
        // This test must come before the separators, or a blank or ';' inside quotes would end a
        // word.
        if (in_double || in_single) continue;
        if (!in_attributes) {
            if (c == ' ' || ends_line(c)) {
                append_word(out, line, start, j);
                start = j + 1;
            } else if (c == ';') {
                append_word(out, line, start, j + 1);
                in_attributes = true;
                start = j + 1;
            }
        } else if (c == ',' || ends_line(c)) {
            append_attribute(out, line.substr(start, j - start));
            start = j + 1;
        } else if (c == ';') {
            start = j + 1;
        }
    }
    if (in_attributes) append_attribute(out, line.substr(start));
    else append_word(out, line, start, line.size());
    return static_cast<signed char>(line[first]);
}

std::string word_text(odb_word word) { return std::string(word); }

int32_t word_code(odb_word word) {
    if (word.empty()) return 0;
    // For these first characters the rest of the word does not count: "$12" and "$" both give 36,
    // where packing would give them different codes.
    switch (word.front()) {
    case '#': return 35;
    case '$': return 36;
    case '&': return 38;
    case '@': return 64;
    case 'U': return word.substr(0, 5) == "UNITS" ? code_units : 0;
    default: break;
    }
    if (word.front() == '0' || (word.front() >= '2' && word.front() <= '9')) return 1;
    return packed_code(word);
}

}  // namespace dova::odb
