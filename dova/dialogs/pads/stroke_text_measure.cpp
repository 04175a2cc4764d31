#include "dialogs/pads/stroke_text_measure.h"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "tools/stroke_text_writer.h"

namespace {

constexpr std::size_t longest_text = 4090;  // [bytes]
constexpr int32_t measure_scale = 15;
constexpr std::size_t stroke_points = 1024;

}  // namespace

stroke_text_extent MeasureStrokeText(dova::tools::StrokeTextWriter& writer, std::string_view text) {
    // The writer reads the text while it writes, so it lives here until done.
    const std::string measured = std::string(text.substr(0, std::min(text.size(), longest_text))) + "gH";
    writer.Begin(measured.c_str(), measure_scale, 0, 0);
    std::vector<int32_t> buffer(stroke_points * 2);
    int32_t min_x = INT32_MAX, min_y = INT32_MAX, max_x = INT32_MIN, max_y = INT32_MIN;
    for (int n; (n = writer.NextStroke(buffer)) != 0;) {
        // A stroke longer than the buffer: the writer tells how many values
        // are missing, and the same stroke comes again.
        if (n < 0) {
            buffer.resize(buffer.size() + static_cast<std::size_t>(-static_cast<int64_t>(n)));
            continue;
        }
        for (int i = 0; i < n; ++i) {
            min_x = std::min(min_x, buffer[2 * i]);
            max_x = std::max(max_x, buffer[2 * i]);
            min_y = std::min(min_y, buffer[2 * i + 1]);
            max_y = std::max(max_y, buffer[2 * i + 1]);
        }
    }
    // The writer must not keep a pointer to this text once it is gone.
    writer.Begin("", measure_scale, 0, 0);
    if (min_x > max_x) return {};
    return {static_cast<double>(max_x) - min_x, static_cast<double>(max_y) - min_y};
}
