#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/boardpaint_api.h"
#include "common/geo_types.h"

namespace dova::boardcore {

// Texts rendered into outline strokes by the host's text outliner
// (text_outline_callback, document/work/settings.h). Without an outliner nothing
// is rendered: callers that have a fallback (text items) check for it first.

using stroke_polyline = std::vector<geo_point>;
using stroke_list = std::vector<stroke_polyline>;

// The lines of a text: line feed, carriage return and NUL after the first
// character break a line; a break that ends the text starts no further
// line, and consecutive breaks give empty lines. "A\r\nB" is "A", "", "B".
std::vector<std::string> split_text_lines(std::string_view text);

// The text as outline strokes of height size [in] appended to strokes, and
// box extended by every point appended (box is reset to the empty box
// first). The outliner's first polyline only places the text: its lower-left
// corner (with centre, its centre) is the point the strokes turn about by
// angle [deg] and that lands on origin (with centre; otherwise the strokes
// keep their own offset from origin). mirror reflects x about that point.
// Nothing for an empty text or without outliner.
void text_to_strokes(geo_rect& box, std::string_view text, geo_point origin, double angle, double size,
                     bool centre, stroke_list& strokes, bool mirror);

// The same rendering, centred on position, unturned and not mirrored,
// drawn at once stroke by stroke as zero-width polylines in the draw
// object's colour; box receives the strokes' extent.
void draw_text_strokes(boardpaint_api::draw_handle o, geo_rect& box, std::string_view text, geo_point position,
                       double size);

}  // namespace dova::boardcore
