/*
 * Holds the one shared, changeable font face and recognises default shape names by substring.
 */
#include "services/program_texts.h"

std::u16string& CurrentTextFontFace() {
    static std::u16string face(initial_text_font_face);
    return face;
}

bool IsDefaultShapeName(std::string_view shape_name) {
    return shape_name.find(default_shape_marker) != std::string_view::npos;
}
