#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace dova::test {

// A round hole [inch].
struct drill_hole {
    double x = 0;
    double y = 0;
    double diameter = 0;
};

// The holes gerbv reads in a drill file, taken from its own Excellon
// export (inch, positions in ten-thousandths, sizes in thousandths); slots
// are left out. False with a message when gerbv failed.
bool gerbv_drill_holes(const std::filesystem::path& file, std::vector<drill_hole>& out, std::string* error = nullptr);

// The holes of an export in that one dialect, as gerbv writes it.
std::vector<drill_hole> parse_drill_export(const std::string& text);

struct hole_matching {
    std::size_t ours = 0;
    std::size_t theirs = 0;
    std::size_t unmatched = 0;  // of ours, with no hole of theirs left within the tolerance
    std::string first_unmatched;
    bool all_matched() const { return ours == theirs && unmatched == 0; }
};

// Pairs each of our holes with an unused one of theirs whose position and
// diameter are both within tolerance [inch].
hole_matching match_holes(std::span<const drill_hole> ours, std::span<const drill_hole> theirs, double tolerance);

}  // namespace dova::test
