/*
 * Turns a tab-separated table of texts into rows of UTF-16 fields. parse_language_texts walks the
 * bytes line by line, cuts a row with split_tabs, converts its fields through utf8_to_utf16 and
 * checks them before the row is appended. The first failing row ends the walk, and the result then
 * carries a message and a line number beside the rows gathered before it.
 */
#include "language_texts.h"

#include <set>
#include <utility>

namespace {

constexpr int field_count = 5;

// Empty fields are kept, so n tabs give n + 1 fields: "a", two tabs and "b" give three, the middle
// one empty. The views point into line and hold no text of their own.
std::vector<std::string_view> split_tabs(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos) return fields;
        start = tab + 1;
    }
}

}  // namespace

std::optional<std::u16string> utf8_to_utf16(std::string_view utf8) {
    std::u16string out;
    for (std::size_t at = 0; at < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[at]);
        int extra = 0;
        char32_t code = 0;
        char32_t lowest = 0;
        if (lead < 0x80) { code = lead; }
        else if ((lead & 0xE0) == 0xC0) { extra = 1; code = lead & 0x1F; lowest = 0x80; }
        else if ((lead & 0xF0) == 0xE0) { extra = 2; code = lead & 0x0F; lowest = 0x800; }
        else if ((lead & 0xF8) == 0xF0) { extra = 3; code = lead & 0x07; lowest = 0x10000; }
        else return std::nullopt;
        // The whole sequence must fit before its continuation bytes are read: a three-byte lead
        // with only one byte after it leaves 2 <= 2 and fails.
        if (utf8.size() - at <= static_cast<std::size_t>(extra)) return std::nullopt;
        for (int i = 1; i <= extra; ++i) {
            const auto next = static_cast<unsigned char>(utf8[at + static_cast<std::size_t>(i)]);
            if ((next & 0xC0) != 0x80) return std::nullopt;
            code = code << 6 | (next & 0x3F);
        }
        // lowest rejects overlong forms: the bytes C0 80 decode to 0, below the 0x80 a two-byte
        // form starts at.
        if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
        if (code >= 0x10000) {
            // A surrogate pair carries 20 bits, ten in each half: U+1F600 leaves 0xF600, which
            // gives 0xD83D and 0xDE00.
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
        at += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

language_texts parse_language_texts(std::string_view utf8) {
    language_texts table;
    std::set<std::pair<std::u16string, std::u16string>> named;
    int line_number = 0;
    const auto fail = [&](std::string message) {
        table.error = std::move(message);
        table.error_line = line_number;
        return table;
    };
    std::size_t start = 0;
    while (start < utf8.size()) {
        const std::size_t feed = utf8.find('\n', start);
        std::string_view line = utf8.substr(start, feed == std::string_view::npos ? std::string_view::npos
                                                                                  : feed - start);
        start = feed == std::string_view::npos ? utf8.size() : feed + 1;
        // Counted before blank lines and comments are skipped, so error_line is the line's place
        // in the file, from 1.
        ++line_number;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        const auto fields = split_tabs(line);
        if (fields.size() != field_count) return fail("a row needs five tab-separated fields");
        std::u16string wide[field_count];
        for (int i = 0; i < field_count; ++i) {
            auto text = utf8_to_utf16(fields[static_cast<std::size_t>(i)]);
            if (!text) return fail("not UTF-8 text");
            if (text->empty()) return fail("an empty field");
            wide[i] = std::move(*text);
        }
        // The set takes copies here, because the row below moves the section and key out of wide.
        if (!named.emplace(wide[0], wide[1]).second) return fail("section and key named twice");
        table.rows.push_back({std::move(wide[0]), std::move(wide[1]), std::move(wide[2]), std::move(wide[3]),
                              std::move(wide[4])});
    }
    return table;
}
