#pragma once

#include <cstddef>
#include <string>

namespace dova::platform {

// What this process writes on its standard output while the object lives:
// the reader libraries say there why they refused a file, and the window
// shows it. Everything captured is passed on to the real standard output
// when the capture ends, so nothing is lost to a terminal or a log. The
// capture holds file descriptor 1 for the whole process: one at a time.
class output_capture {
public:
    output_capture();
    ~output_capture();
    output_capture(const output_capture&) = delete;
    output_capture& operator=(const output_capture&) = delete;

    // Ends the capture (the standard output is as it was before), passes
    // the text on and returns its last max_kept bytes. Empty when the
    // capture could not start or has ended already.
    std::string finish(std::size_t max_kept = std::size_t{64} << 10);

private:
    int saved_ = -1;    // the standard output before the capture
    int captured_ = -1; // an unnamed file in memory that took its place
};

// The lines of text that start with one of the prefixes (a library's name
// and a colon), prefixes removed, in order, at most max_lines of them (the
// last ones).
std::string lines_with_prefix(const std::string& text, std::initializer_list<const char*> prefixes,
                              std::size_t max_lines = 5);

}  // namespace dova::platform
