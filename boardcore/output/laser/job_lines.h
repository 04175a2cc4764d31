#pragma once

#include <cstddef>
#include <string_view>

namespace dova::boardcore {

// The lines of a text stencil job (STC, TCM) as the job readers take them,
// from the job's bytes held in memory. A carriage return or line feed ends
// a non-empty line and is skipped while the line is still empty, so CR LF,
// LF and CR ends, and blank lines, all read alike. A line longer than
// job_line_max characters is cut there and its rest read as the next line.
inline constexpr std::size_t job_line_max = 1001;

class job_line_reader {
public:
    // Characters a line may hold: any (TCM), or the STC set only (digits,
    // space, '-', '.', 'D', 'G', 'I', 'J', 'M', 'T', 'X', 'Y').
    enum class charset { any, stc };
    enum class result { line, end, bad_character };

    job_line_reader(std::string_view bytes, charset set) : bytes_(bytes), set_(set) {}

    // The next line (a view into the bytes); end at the end of the bytes;
    // bad_character at a character outside the set, at offset().
    result next(std::string_view& line);
    // Where the next read starts [bytes from the start].
    std::size_t offset() const { return at_; }
    // 1-based number of the last line given.
    std::size_t line_number() const { return lines_; }

private:
    std::string_view bytes_;
    charset set_;
    std::size_t at_ = 0;
    std::size_t lines_ = 0;
};

// True for the characters an STC line may hold.
bool stc_character(char c);

}  // namespace dova::boardcore
