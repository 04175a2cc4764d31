/*
 * Builds a list of named blocks from lines fed one at a time. add_block_line tells a block's name
 * from a KEY=VALUE pair by list.inside_braces, which carries over between lines, and stores each
 * pair in the last block opened. The lines must therefore come in file order, with one list per
 * file.
 */
#include "odb_block.h"

namespace dova::odb {

bool length_first_less::operator()(const std::string& a, const std::string& b) const {
    if (a.size() != b.size()) return a.size() < b.size();
    // As signed values, bytes from 0x80 up are negative and sort before ASCII.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return static_cast<signed char>(a[i]) < static_cast<signed char>(b[i]);
    return false;
}

int split_key_value(std::string_view line, std::string& key, std::string& value) {
    std::size_t start = 0;
    while (start < line.size() && line[start] == ' ') ++start;
    // The first '=' divides the line, so "A=B=C" gives key "A" and value "B=C".
    const std::size_t equals = line.find('=', start);
    if (equals == std::string_view::npos) return 0;

    int result = 0;
    std::size_t value_start = equals + 1;
    while (value_start < line.size() && line[value_start] == ' ') ++value_start;
    std::size_t value_end = line.find('\n', value_start);
    if (value_end == std::string_view::npos) value_end = line.size();
    while (value_end > value_start && (line[value_end - 1] == ' ' || line[value_end - 1] == '\n'))
        --value_end;
    if (value_end > value_start) {
        value.assign(line.substr(value_start, value_end - value_start));
        result = 2;
    }

    std::size_t key_end = equals;
    while (key_end > start && (line[key_end - 1] == ' ' || line[key_end - 1] == '\n')) --key_end;
    if (key_end > start) {
        key.assign(line.substr(start, key_end - start));
        // This replaces a 2 set above, so 1 does not promise a value: "NAME=" returns 1 and leaves
        // value as the caller passed it.
        return 1;
    }
    return result;
}

odb_block& append_block(odb_block_list& list) { return list.blocks.emplace_back(); }

std::string& block_value(odb_block& block, const std::string& key) { return block.values[key]; }

void add_block_line(odb_block_list& list, std::string_view line) {
    split_first_line_words(list.words, line);
    // Further words of a KEY=VALUE line would only store the same pair again.
    bool stored = false;
    for (std::size_t k = 1; k < list.words.words.size(); ++k) {
        const odb_word word = list.words.words[k];
        if (word.front() == '{') {
            list.inside_braces = true;
        } else if (word.front() == '}') {
            list.inside_braces = false;
        } else if (list.inside_braces) {
            // Only this word is passed over; a '}' later on the same line still closes the block.
            if (list.blocks.empty() || stored) continue;
            stored = true;
            std::string key;
            std::string value;
            split_key_value(line, key, value);
            // A key that comes again in the same block replaces its earlier value.
            block_value(list.blocks.back(), key) = std::move(value);
        } else {
            append_block(list).name = word_text(word);
        }
    }
}

}  // namespace dova::odb
