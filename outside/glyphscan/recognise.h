#pragma once

#include <filesystem>

#include "glyph_grid.h"

namespace glyphscan {

// One template: the grid of a character of the stroke font drawn with a
// pen of one width. Made at build time (glyph_templates.cpp).
struct glyph_template {
    char ch;
    glyph_grid grid;
};
extern const glyph_template glyph_templates[];
extern const int glyph_template_count;

// Below this likeness the best template is no answer.
inline constexpr double least_likeness = 0.8;

struct recognition {
    char ch = 0;            // 0: none sure enough
    double likeness = 0.0;  // of the best template
    char nearest = 0;       // the best template's character, sure or not
};

recognition recognise(const ink_picture& picture);
// The character of a picture file; 0 for a file that is no readable
// picture, or no sure character.
char recognise_file(const std::filesystem::path& path);

}  // namespace glyphscan
