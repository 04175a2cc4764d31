#include "gerber_lexer.h"

#include <bit>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dova::gerber {

namespace {

bool is_line_end(char c) { return c == '\n' || c == '\r'; }
// The command text without line ends, in the scratch buffer.
std::string_view without_line_ends(std::string_view body, std::string& scratch) {
    for (char c : body)
        if (!is_line_end(c)) scratch.push_back(c);
    return scratch;
}

#if defined(__SSE2__)
// The offset of the first '*', '\n' or '\r' in the 16 bytes at p, 16 when none.
constexpr std::size_t word_step = 16;
int first_word_stop(const char* p) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i stops = _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('*')),
                                       _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('\n')),
                                                    _mm_cmpeq_epi8(x, _mm_set1_epi8('\r'))));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(stops));
    return mask == 0 ? 16 : std::countr_zero(mask);
}
#else
constexpr std::size_t word_step = 0;  // byte by byte only
int first_word_stop(const char*) { return 0; }
#endif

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
    // searches. It steps over sixteen bytes at a time to the first of them,
    // then byte by byte.
    const std::size_t start = pos_;
    bool has_line_end = false;
    if constexpr (word_step > 0) {
        while (in_.size() - pos_ >= word_step) {
            const auto k = static_cast<std::size_t>(first_word_stop(in_.data() + pos_));
            pos_ += k;
            if (k < word_step) break;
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
