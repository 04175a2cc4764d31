#include "dialogs/layers/xy_import_text.h"

#include <QString>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "services/ini_numbers.h"
#include "text/text.h"

namespace {

constexpr std::string_view utf8_mark = "\xEF\xBB\xBF";
// Below this a multiplier scales every position onto the origin.
constexpr double smallest_multiplier = 1e-100;

bool is_digit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool is_blank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }
char16_t ascii_lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

// The ASCII form of a text for the number readers; other characters become
// a byte no number contains, so reading stops there.
std::string ascii(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char16_t c : text) out.push_back(c < 0x80 ? static_cast<char>(c) : '\x01');
    return out;
}

bool equals_ignoring_case(std::u16string_view text, std::u16string_view lower_word) {
    if (text.size() != lower_word.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (ascii_lower(text[i]) != lower_word[i]) return false;
    return true;
}

struct unit_word {
    std::u16string_view word;
    double mm;
};
constexpr unit_word unit_words[] = {
    {u"mm", 1.0}, {u"cm", 10.0}, {u"mil", 0.0254}, {u"in", 25.4}, {u"inch", 25.4},
};

}  // namespace

std::u16string DecodeXyText(std::string_view bytes) {
    bytes = bytes.substr(0, bytes.find('\0'));
    if (bytes.starts_with(utf8_mark)) {
        bytes.remove_prefix(utf8_mark.size());
        return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())).toStdU16String();
    }
    return dova::platform::gbk_to_utf16(bytes);
}

std::vector<std::u16string> SplitTextLines(std::u16string_view text) {
    std::vector<std::u16string> lines;
    std::size_t start = 0;
    const auto take = [&](std::size_t end) {
        if (end > start) lines.emplace_back(text.substr(start, end - start));
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n') {
            take(i);
            start = i + 1;
        } else if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            take(i);
            start = i + 2;
            ++i;
        }
    }
    take(text.size());
    return lines;
}

std::vector<std::u16string> SplitCommaList(std::u16string_view list) {
    std::vector<std::u16string> parts;
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t comma = std::min(list.find(u',', start), list.size());
        if (comma > start) parts.emplace_back(list.substr(start, comma - start));
        start = comma + 1;
    }
    return parts;
}

int ClassifyByMarkerLists(std::u16string_view text, std::u16string_view first, std::u16string_view second) {
    int answer = 0;
    for (const std::u16string_view list : {first, second}) {
        for (const std::u16string& part : SplitCommaList(list))
            if (part == text) return answer;
        ++answer;
    }
    return -1;
}

bool IsCoordinateText(std::u16string_view text) {
    bool digit = false;
    for (const char16_t c : text) {
        if (is_digit(c)) {
            digit = true;
            continue;
        }
        if (c == u'+' || c == u'-' || c == u'.') continue;
        if (std::u16string_view(u"chilmn").find(ascii_lower(c)) == std::u16string_view::npos) return false;
    }
    return digit;
}

bool StartsLikeNumber(std::u16string_view text) {
    if (text.empty() || is_digit(text[0])) return true;
    return (text[0] == u'.' || text[0] == u'-') && text.size() > 1 && is_digit(text[1]);
}

std::u16string TrimBlanks(std::u16string_view text) {
    std::size_t first = 0, last = text.size();
    while (first < last && is_blank(text[first])) ++first;
    while (last > first && is_blank(text[last - 1])) --last;
    return std::u16string(text.substr(first, last - first));
}

namespace {

// A field in double quotes, as CAD tools write placement lists (every field
// quoted, or the texts only): its text and where it ends (at the separator
// or the row's end).
struct quoted_field {
    std::u16string text;
    std::size_t end = 0;
};

// The field starting at start when it is quoted: blanks before the opening
// quote and after the closing one are skipped, a separator inside does not
// end it, and a doubled quote inside stands for one. A quote that is not
// closed, or text after the closing quote, leaves the field as written.
std::optional<quoted_field> quoted_at(std::u16string_view row, std::size_t start, char16_t separator) {
    const auto skip_blanks = [&](std::size_t at) {
        while (at < row.size() && row[at] != separator && is_blank(row[at])) ++at;
        return at;
    };
    std::size_t at = skip_blanks(start);
    if (at == row.size() || row[at] != u'"') return std::nullopt;
    quoted_field f;
    for (++at; at < row.size(); ++at) {
        if (row[at] != u'"') {
            f.text += row[at];
        } else if (at + 1 < row.size() && row[at + 1] == u'"') {
            f.text += u'"';
            ++at;
        } else {
            f.end = skip_blanks(at + 1);
            if (f.end != row.size() && row[f.end] != separator) return std::nullopt;
            f.text = TrimBlanks(f.text);
            return f;
        }
    }
    return std::nullopt;
}

}  // namespace

std::vector<std::u16string> SplitFields(std::u16string_view row, char16_t separator, bool merge_runs) {
    std::vector<std::u16string> fields;
    std::size_t start = 0;
    while (true) {
        std::size_t end = 0;
        if (std::optional<quoted_field> quoted = quoted_at(row, start, separator)) {
            fields.push_back(std::move(quoted->text));
            end = quoted->end;
        } else {
            end = std::min(row.find(separator, start), row.size());
            if (!merge_runs || end > start) fields.push_back(TrimBlanks(row.substr(start, end - start)));
        }
        if (end == row.size()) break;
        start = end + 1;
    }
    return fields;
}

std::vector<std::vector<std::u16string>> SplitFixedWidth(std::span<const std::u16string> rows) {
    // One pass marks the positions where some row holds more than a blank:
    // asking every row at every position took rows times width, hours for
    // one long line among many short ones.
    std::vector<bool> inked;
    for (const std::u16string& r : rows) {
        if (r.size() > inked.size()) inked.resize(r.size(), false);
        for (std::size_t at = 0; at < r.size(); ++at)
            if (r[at] != u' ') inked[at] = true;
    }
    const std::size_t width = inked.size();
    // Field ranges [first, end) over the padded rows.
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    std::size_t start = 0;
    for (std::size_t at = 1; at + 2 <= width; ++at) {
        if (inked[at]) continue;
        if (at > start) ranges.emplace_back(start, at);
        start = at + 1;
    }
    if (width > start) ranges.emplace_back(start, width);

    // A row ends at its last field that holds any of it: the padding's empty
    // fields would make the result rows times columns, however short the
    // rows (a missing field reads as an empty one).
    std::vector<std::vector<std::u16string>> out;
    out.reserve(rows.size());
    for (const std::u16string& r : rows) {
        std::vector<std::u16string> fields;
        for (const auto& [first, end] : ranges) {
            if (first >= r.size()) break;
            fields.push_back(TrimBlanks(std::u16string_view(r).substr(first, end - first)));
        }
        out.push_back(std::move(fields));
    }
    return out;
}

double LeadingNumber(std::u16string_view text) { return dova::services::leading_double(ascii(text)); }

int LeadingWholeNumber(std::u16string_view text) { return dova::services::leading_int(ascii(text)); }

std::optional<double> CoordinateMm(std::u16string_view text, double mm_per_unit) {
    std::size_t at = 0;
    if (at < text.size() && (text[at] == u'+' || text[at] == u'-')) ++at;
    std::size_t digits = 0;
    while (at < text.size() && is_digit(text[at])) ++at, ++digits;
    if (at < text.size() && text[at] == u'.') ++at;
    while (at < text.size() && is_digit(text[at])) ++at, ++digits;
    if (digits == 0) return std::nullopt;
    const std::u16string_view rest = text.substr(at);
    double factor = mm_per_unit;
    if (!rest.empty()) {
        const auto word = std::find_if(std::begin(unit_words), std::end(unit_words),
                                       [rest](const unit_word& w) { return equals_ignoring_case(rest, w.word); });
        if (word == std::end(unit_words)) return std::nullopt;
        factor = word->mm;
    }
    return LeadingNumber(text.substr(0, at)) * factor;
}

std::optional<double> MultiplierValue(std::u16string_view text) {
    std::string number = ascii(TrimBlanks(text));
    if (number.empty()) return 1.0;
    if (number.front() == '+') number.erase(0, 1);
    double value = 0.0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (ec != std::errc() || end != number.data() + number.size() || !std::isfinite(value) ||
        !(value > smallest_multiplier))
        return std::nullopt;
    return value;
}
