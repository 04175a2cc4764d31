#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "common/geo_types.h"
#include "stroke_text.h"

namespace dova::paint {

// Glyph contours of a text written with the system's sans-serif face at 60
// points and 96 dots per inch, flattened, in pixels with y upwards and the
// pen starting at (0, 0). Empty when the face cannot be loaded.
using text_contour = std::vector<geo_point>;
std::vector<text_contour> text_outline(std::string_view text);

// Extent (min x, min y, max x, max y), relative to the text's centre, of the
// text's outline scaled to fill the record's box (its characters' widths and
// spacings by its height) with a 5 % margin in the tighter direction, turned
// clockwise by the record's angle. All zeros when there is nothing to fit.
geo_rect measure_text_in_rect(const text_record* record);

}  // namespace dova::paint
