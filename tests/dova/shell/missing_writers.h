#pragma once

// The writers of the built boardcore.so that still answer with nothing: the
// one list of them. Their export commands show the failure pop-up and leave
// no file. When a writer lands, its name leaves this list, and the
// real-library test then demands its file and reads it back.

#include <algorithm>
#include <array>
#include <string_view>

namespace dova::test {

inline constexpr std::array<std::string_view, 0> known_missing_writers{};

inline bool writer_known_missing(std::string_view name) {
    return std::find(known_missing_writers.begin(), known_missing_writers.end(), name) != known_missing_writers.end();
}

}  // namespace dova::test
