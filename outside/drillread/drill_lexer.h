#pragma once

#include <cstddef>
#include <string_view>

namespace dova::drill {

// One line of an Excellon file, trimmed, with its comment split off.
struct drill_line {
    std::string_view code;     // before any ';' (blank-trimmed)
    std::string_view comment;  // after the ';', or empty
    int line = 0;              // 1-based
};

// Splits the bytes into lines (LF, CR LF or a lone CR). Knows syntax only.
class drill_lexer {
public:
    explicit drill_lexer(std::string_view bytes) : in_(bytes) {}
    bool next(drill_line& out);
    std::size_t offset() const { return pos_; }

private:
    std::string_view in_;
    std::size_t pos_ = 0;
    int line_ = 0;
};

}  // namespace dova::drill
