/*
 * Cuts a definition text into lines, a line's tail into fields, and reads a number from a field.
 * Lines and fields are views into the caller's text, not copies, so that text must outlive them.
 */
#include "services/definition_lines.h"

#include <algorithm>
#include <limits>

namespace dova::services {

std::vector<std::string_view> definition_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    // The limit is inclusive, so "a" followed by a line feed gives "a" and an empty line, and an
    // empty text gives one empty line.
    while (start <= text.size()) {
        const std::size_t feed = text.find('\n', start);
        std::string_view line = text.substr(start, feed == std::string_view::npos ? std::string_view::npos
                                                                                    : feed - start);
        // Only the rest of this line is lost after a zero byte; the next one still starts behind
        // the line feed.
        line = line.substr(0, line.find('\0'));
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (feed == std::string_view::npos) break;
        start = feed + 1;
    }
    return lines;
}

std::vector<std::string_view> definition_fields(std::string_view after_keyword) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = after_keyword.find(',', start);
        fields.push_back(after_keyword.substr(start, comma == std::string_view::npos ? std::string_view::npos
                                                                                     : comma - start));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    for (std::size_t i = 0; i < fields.size(); ++i) {
        std::string_view& field = fields[i];
        // The outer ends are left alone: 7,"ab","c" gives 7, then ab, then c with its closing
        // quote.
        if (i > 0 && !field.empty() && field.front() == '"') field.remove_prefix(1);
        if (i + 1 < fields.size() && !field.empty() && field.back() == '"') field.remove_suffix(1);
    }
    return fields;
}

std::int32_t definition_int(std::string_view field) {
    std::size_t at = 0;
    while (at < field.size() && (field[at] == ' ' || field[at] == '\t')) ++at;
    bool negative = false;
    if (at < field.size() && (field[at] == '-' || field[at] == '+')) negative = field[at++] == '-';
    // Accumulated as a negative number, whose range reaches the lowest value.
    constexpr std::int64_t lowest = std::numeric_limits<std::int32_t>::min();
    // Limiting at every digit keeps the product far inside 64 bits however long the number is.
    // "3000000000" stops at -2147483648, and negating that in 64 bits and capping it gives
    // 2147483647.
    std::int64_t value = 0;
    for (; at < field.size() && field[at] >= '0' && field[at] <= '9'; ++at)
        value = std::max(lowest, value * 10 - (field[at] - '0'));
    if (!negative) value = std::min<std::int64_t>(-value, std::numeric_limits<std::int32_t>::max());
    return static_cast<std::int32_t>(value);
}

}  // namespace dova::services
