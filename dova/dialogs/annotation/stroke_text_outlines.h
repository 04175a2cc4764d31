#pragma once

#include <span>
#include <string>
#include <vector>

#include "common/geo_types.h"
#include "common/host_primitive.h"

namespace dova::tools {
class StrokeTextWriter;
}

// Lines of text in the stroke font as point-list outline entries [inches]:
// line i from the top, i line pitches down, the block's top-left corner at
// (0, 0). Every line is written with "gH" after it, so that each line's
// scale spans a descender and a capital; those strokes count for the
// block's corner but are not handed out.
class stroke_text_outlines {
public:
    // height: line pitch and nominal character height, limited to
    // [0.00005, 500]; line_width: each entry's size. Lines are code page 936;
    // an empty line gives nothing but still counts. The entries (kind 11)
    // point into this object's store and stay valid until the next Build.
    std::span<const host_primitive> Build(dova::tools::StrokeTextWriter& writer, double height, double line_width,
                                          std::span<const std::string> lines);
    std::span<const host_primitive> records() const { return records_; }

private:
    std::vector<std::vector<geo_point>> store_;
    std::vector<host_primitive> records_;
};

inline constexpr double stroke_text_height_min = 0.00005;  // [inches]
inline constexpr double stroke_text_height_max = 500.0;    // [inches]

// The program's one builder, which the add-text panel and the frame and
// text generator share (user-interface thread only).
stroke_text_outlines& StrokeTextOutlines();

// Cuts a text into the lines its line feeds end, after appending one: a
// carriage return before a line feed stays in its line.
std::vector<std::string> SplitStrokeTextLines(std::string_view text);
