#include "dialogs/annotation/stroke_text_outlines.h"

#include <algorithm>

#include "dialogs/pads/stroke_text_measure.h"
#include "tools/stroke_text_writer.h"

namespace {

using dova::tools::StrokeTextWriter;

constexpr std::size_t longest_line = 4090;  // [bytes]
// The scale the strokes are measured and written at (that of MeasureStrokeText).
constexpr int32_t write_scale = 15;
constexpr std::size_t first_stroke_points = 4096;
constexpr std::size_t later_stroke_points = 1024;
constexpr char measuring_tail[] = "gH";
// Of the "gH" height, the part a line's characters fill.
constexpr double character_share = 0.6;

// The next stroke's integer points; the buffer grows to what the writer
// says a stroke needs. Empty at the end of the text.
std::span<const int32_t> next_stroke(StrokeTextWriter& writer, std::vector<int32_t>& buffer) {
    for (;;) {
        const int n = writer.NextStroke(buffer);
        if (n > 0) return std::span<const int32_t>(buffer).first(static_cast<std::size_t>(n) * 2);
        if (n == 0) return {};
        // n is the room left minus the values needed: never 0 or more here.
        buffer.resize(buffer.size() + static_cast<std::size_t>(-static_cast<int64_t>(n)));
    }
}

// How many strokes the tail writes on its own in the writer's font.
std::size_t tail_strokes(StrokeTextWriter& writer) {
    std::vector<int32_t> buffer(later_stroke_points * 2);
    writer.Begin(measuring_tail, write_scale, 0, 0);
    std::size_t count = 0;
    while (!next_stroke(writer, buffer).empty()) ++count;
    writer.Begin("", write_scale, 0, 0);
    return count;
}

}  // namespace

std::span<const host_primitive> stroke_text_outlines::Build(StrokeTextWriter& writer, double height,
                                                            double line_width, std::span<const std::string> lines) {
    store_.clear();
    records_.clear();
    const double f = std::clamp(height, stroke_text_height_min, stroke_text_height_max);
    const std::size_t dropped = tail_strokes(writer);
    double min_x = 0.0, max_y = 0.0;
    std::vector<int32_t> buffer;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        const double y0 = static_cast<double>(i) * f;
        const double hs = MeasureStrokeText(writer, lines[i]).height;
        if (!(hs > 0.0)) continue;  // a font without these strokes writes nothing
        const double m = character_share * f / hs;
        // The writer reads the text while it writes, so it lives here until done.
        const std::string text = lines[i].substr(0, longest_line) + measuring_tail;
        writer.Begin(text.c_str(), write_scale, 0, 0);
        const std::size_t line_start = store_.size();
        buffer.assign(first_stroke_points * 2, 0);
        for (std::span<const int32_t> s; !(s = next_stroke(writer, buffer)).empty();) {
            std::vector<geo_point>& polyline = store_.emplace_back();
            polyline.reserve(s.size() / 2);
            for (std::size_t k = 0; k + 1 < s.size(); k += 2) {
                const geo_point p{s[k] * m, s[k + 1] * m - y0};
                polyline.push_back(p);
                min_x = std::min(min_x, p.x);
                max_y = std::max(max_y, p.y);
            }
            if (buffer.size() > later_stroke_points * 2) buffer.resize(later_stroke_points * 2);
        }
        writer.Begin("", write_scale, 0, 0);
        const std::size_t written = store_.size() - line_start;
        store_.resize(store_.size() - std::min(dropped, written));
    }
    records_.reserve(store_.size());
    for (std::vector<geo_point>& polyline : store_) {
        for (geo_point& p : polyline) {
            p.x -= min_x;
            p.y -= max_y;
        }
        host_primitive r{};
        r.kind = host_kind_point_list;
        r.size = line_width;
        r.points = polyline.data();
        r.count = static_cast<int32_t>(polyline.size());
        records_.push_back(r);
    }
    return records_;
}

stroke_text_outlines& StrokeTextOutlines() {
    static stroke_text_outlines builder;
    return builder;
}

std::vector<std::string> SplitStrokeTextLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find('\n', from)) != std::string_view::npos; from = at + 1)
        lines.emplace_back(text.substr(from, at - from));
    lines.emplace_back(text.substr(from));
    return lines;
}
