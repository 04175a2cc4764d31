/*
 * Cuts a byte buffer into numbered lines and splits each at its first semicolon into code and
 * comment, both views into the caller's buffer, which must outlive them.
 */
#include "drill_lexer.h"

namespace dova::drill {

namespace {

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

}  // namespace

bool drill_lexer::next(drill_line& out) {
    if (pos_ >= in_.size()) return false;
    // A line ends at LF, CR LF or a lone CR (old Mac output).
    std::size_t end = in_.find_first_of("\r\n", pos_);
    if (end == std::string_view::npos) end = in_.size();
    std::string_view text = in_.substr(pos_, end - pos_);
    // Without a final line break this is one past the size, hence the >= test on entry.
    pos_ = end + 1;
    if (end < in_.size() && in_[end] == '\r' && pos_ < in_.size() && in_[pos_] == '\n') ++pos_;
    out.line = ++line_;
    const std::size_t semi = text.find(';');
    out.comment = semi == std::string_view::npos ? std::string_view{} : trimmed(text.substr(semi + 1));
    out.code = trimmed(semi == std::string_view::npos ? text : text.substr(0, semi));
    return true;
}

}  // namespace dova::drill
