#pragma once

#include <string>
#include <vector>

// A silkscreen of stroke-font characters as a Gerber file, written through
// the program's stroke writer from the font file in the program folder:
// the capitals and digits in several heights, each alone, and a few
// reference designators as words. Character search tests read it back.
namespace dova::test {

struct placed_character {
    char ch = 0;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // inked box [in]
    bool in_word = false;
};

struct silk_sheet {
    std::string gerber;
    std::vector<placed_character> characters;
};

// Character heights of the alphabet rows [in], and the round pen [in].
inline const std::vector<double> silk_heights = {0.04, 0.06, 0.08, 0.1};
inline constexpr double silk_pen = 0.008;
// The words, at one height, far from the rows and from each other.
inline const std::vector<std::string> silk_words = {"R12", "C3", "U1", "LED5"};
inline constexpr double silk_word_height = 0.06;
// The character size a search of the sheet is given [in]: above the tallest
// character with its tail and pen.
inline constexpr double silk_search_size = 0.13;

silk_sheet write_silk_sheet();

// The character placed where a box found on the sheet lies (its centre
// inside the inked box); 0 when none.
char character_at(const silk_sheet& sheet, double x1, double y1, double x2, double y2);

}  // namespace dova::test
