/*
 * Cuts a job's bytes into non-empty lines, one per call, by moving an offset forward. The lines
 * are views that copy nothing, so the bytes must outlive them.
 */
#include "output/laser/job_lines.h"

namespace dova::boardcore {

namespace {

bool line_end(char c) { return c == '\r' || c == '\n'; }

}  // namespace

bool stc_character(char c) {
    if (c >= '0' && c <= '9') return true;
    switch (c) {
    case ' ': case '-': case '.': case 'D': case 'G': case 'I': case 'J': case 'M': case 'T': case 'X': case 'Y':
        return true;
    default:
        return false;
    }
}

job_line_reader::result job_line_reader::next(std::string_view& line) {
    while (at_ < bytes_.size() && line_end(bytes_[at_])) ++at_;
    if (at_ >= bytes_.size()) return result::end;
    const std::size_t start = at_;
    while (at_ < bytes_.size() && at_ - start < job_line_max && !line_end(bytes_[at_])) {
        // line and lines_ stay unchanged here and at_ stays on the character, so another call
        // answers bad_character again.
        if (set_ == charset::stc && !stc_character(bytes_[at_])) return result::bad_character;
        ++at_;
    }
    line = bytes_.substr(start, at_ - start);
    ++lines_;
    return result::line;
}

}  // namespace dova::boardcore
