#pragma once

#include <string>
#include <string_view>

// Texts the whole program shares.

// The font face texts are turned into outlines with; the text dialogs
// replace it with the face the user chose (the drawing layer maps it to an
// installed face).
std::u16string& CurrentTextFontFace();
inline constexpr std::u16string_view initial_text_font_face = u"MS Sans Serif";

// A part whose shape name contains this has no shape of its own: the
// placement import gives it to rows without a shape name, and part lists
// show such a name as empty. Code page 936.
inline constexpr std::string_view default_shape_marker = "_d_e_f_a_u_l_t_s_h_a_p_e_";
bool IsDefaultShapeName(std::string_view shape_name);
