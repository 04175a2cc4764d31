#pragma once

// Process-wide state of part naming, character finding and display flags:
// one set for every document, used from the thread that drives them.

#include <cstdint>

namespace dova::boardcore {

// Layer kinds these operations look for.
inline constexpr uint32_t layer_kind_characters = 8;  // character finding's results
inline constexpr uint32_t layer_kind_placement_top = 5;
inline constexpr uint32_t layer_kind_placement_bottom = 6;
// The layer character finding adds when the document has none.
inline constexpr const char* character_layer_name = "get_X/Y";

// The index of the layer last handed to character finding (-1: none yet).
extern int32_t char_finding_layer;
// The layer of the last display-flag listing with a valid index (-1: none
// yet); the listing's entries belong to it.
extern int32_t display_flag_layer;

}  // namespace dova::boardcore
