#pragma once

#include <string_view>

namespace dova::tools {
class StrokeTextWriter;
}

struct stroke_text_extent {
    double width = 0.0;  // font units at scale 15
    double height = 0.0;
};

// The extent of the text followed by "gH" in the stroke font at scale 15,
// so that every height spans a descender and a capital; texts over 4090
// bytes count by their first 4090. 0 x 0 when the writer has no strokes.
// The writer keeps this text afterwards.
stroke_text_extent MeasureStrokeText(dova::tools::StrokeTextWriter& writer, std::string_view text);
