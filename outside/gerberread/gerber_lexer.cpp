#include "gerber_lexer.h"

namespace dova::gerber {

namespace {

bool is_line_end(char c) { return c == '\n' || c == '\r'; }
// The command text without line ends: a view of the input when it has
// none, else a copy in the scratch buffer.
std::string_view without_line_ends(std::string_view body, bool has_line_end, std::string& scratch) {
    if (!has_line_end) return body;
    for (char c : body)
        if (!is_line_end(c)) scratch.push_back(c);
    return scratch;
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

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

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
        out.text = without_line_ends(body, has_line_end, scratch_);
        return lex_status::command;
    }

    // A word command runs to its '*'. A '%' inside it (a comment such as
    // "G04 50%*") belongs to the word; a missing '*' at the end of the
    // stream still yields the word. Words are a dozen bytes or so: one pass
    // that finds the '*' and the line ends together costs less than
    // searches, and most bytes are digits or letters, above every byte it
    // looks for.
    const std::size_t start = pos_;
    bool has_line_end = false;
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
    out.text = without_line_ends(body, has_line_end, scratch_);
    return lex_status::command;
}

}  // namespace dova::gerber
