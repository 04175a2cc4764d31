#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace dova::gerber {

// One command of a Gerber byte stream. Knows syntax, not meaning.
struct gerber_command {
    enum class kind { word, extended };
    kind type = kind::word;
    // A word command without its '*'; an extended command is everything
    // between its two '%', data blocks still separated by '*'. Line ends are
    // removed. Valid until the next call of next().
    std::string_view text;
    int line = 0;  // 1-based line of the command's first byte
};

enum class lex_status { command, end, truncated };

// Splits the stream into word commands ("X10Y20D01") and extended commands
// ("%FSLAX24Y24*%"). Pull-based so that a large file never becomes a list
// of commands in memory; the one scratch buffer grows only to the longest
// command.
class gerber_lexer {
public:
    explicit gerber_lexer(std::string_view bytes) : in_(bytes) {}

    // command: `out` holds the next command. end: the stream is used up.
    // truncated: an extended command is not closed before the end.
    lex_status next(gerber_command& out);

    std::size_t offset() const { return pos_; }
    std::size_t size() const { return in_.size(); }

private:
    std::string_view in_;
    std::size_t pos_ = 0;
    int line_ = 1;
    std::string scratch_;
};

}  // namespace dova::gerber
