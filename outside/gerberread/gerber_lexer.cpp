#include "gerber_lexer.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace dova::gerber {

namespace {

bool is_line_end(char c) { return c == '\n' || c == '\r'; }
// The command text without line ends, in the scratch buffer.
std::string_view without_line_ends(std::string_view body, std::string& scratch) {
    for (char c : body)
        if (!is_line_end(c)) scratch.push_back(c);
    return scratch;
}

// Bytes flagged where `x` holds a zero byte. Only the lowest flag is
// certain (a borrow may flag bytes above a zero one): enough to find the
// first.
constexpr uint64_t byte_ones = 0x0101010101010101ull;
uint64_t zero_bytes(uint64_t x) { return (x - byte_ones) & ~x & (byte_ones * 0x80); }

// The offset of the first '*', '\n' or '\r' in the 8 bytes at p, 8 when none.
int first_word_stop(const char* p) {
    uint64_t x;
    std::memcpy(&x, p, sizeof x);
    const uint64_t stops =
        zero_bytes(x ^ (byte_ones * '*')) | zero_bytes(x ^ (byte_ones * '\n')) | zero_bytes(x ^ (byte_ones * '\r'));
    return stops == 0 ? 8 : std::countr_zero(stops) / 8;
}

// Adds the body's line feeds to line; true when it holds any line end.
// Most commands hold none, and the searches run over whole words at once.
bool count_line_ends(std::string_view body, int& line) {
    const bool has_cr = body.find('\r') != std::string_view::npos;
    std::size_t from = body.find('\n');
    if (from == std::string_view::npos) return has_cr;
    for (; from != std::string_view::npos; from = body.find('\n', from + 1)) ++line;
    return true;
}

// ' ', or '\t', '\n', '\v', '\f', '\r' (9 to 13).
bool is_blank(char c) { return c == ' ' || static_cast<unsigned char>(c - '\t') <= '\r' - '\t'; }

}  // namespace

lex_status gerber_lexer::next(gerber_command& out) {
    // Skip blanks between commands, counting lines.
    while (pos_ < in_.size() && is_blank(in_[pos_])) {
        if (in_[pos_] == '\n') ++line_;
        ++pos_;
    }
    if (pos_ >= in_.size()) return lex_status::end;

    out.line = line_;
    scratch_.clear();
    if (in_[pos_] == '%') {
        ++pos_;
        // Copy up to the closing '%', dropping line ends inside.
        const std::size_t start = pos_;
        std::size_t close = in_.find('%', pos_);
        if (close == std::string_view::npos) {
            pos_ = in_.size();
            return lex_status::truncated;
        }
        const std::string_view body = in_.substr(start, close - start);
        const bool has_line_end = count_line_ends(body, line_);
        pos_ = close + 1;
        out.type = gerber_command::kind::extended;
        out.text = has_line_end ? without_line_ends(body, scratch_) : body;
        return lex_status::command;
    }

    // A word command runs to its '*'. A '%' inside it (a comment such as
    // "G04 50%*") belongs to the word; a missing '*' at the end of the
    // stream still yields the word. Words are a dozen bytes or so: one pass
    // that finds the '*' and the line ends together costs less than
    // searches. It steps over eight bytes at a time to the first of them,
    // then byte by byte.
    const std::size_t start = pos_;
    bool has_line_end = false;
    if constexpr (std::endian::native == std::endian::little) {
        while (in_.size() - pos_ >= 8) {
            const int k = first_word_stop(in_.data() + pos_);
            pos_ += static_cast<std::size_t>(k);
            if (k < 8) break;
        }
    }
    for (; pos_ < in_.size(); ++pos_) {
        const char c = in_[pos_];
        if (static_cast<unsigned char>(c) > '*') continue;
        if (c == '*') break;
        if (c == '\n') ++line_, has_line_end = true;
        else if (c == '\r') has_line_end = true;
    }
    const std::string_view body = in_.substr(start, pos_ - start);
    if (pos_ < in_.size()) ++pos_;  // the '*'
    out.type = gerber_command::kind::word;
    out.text = has_line_end ? without_line_ends(body, scratch_) : body;
    return lex_status::command;
}

}  // namespace dova::gerber
