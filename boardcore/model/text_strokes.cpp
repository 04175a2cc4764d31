/*
 * Turns text into polylines by way of an outline callback supplied by the host, and draws them
 * through the boardpaint table. The text is split into lines, the callback answers with one stream
 * of points, and that stream is cut into polylines. The first polyline serves only as the frame
 * that fixes the anchor; the others are turned, mirrored, moved into place and measured into the
 * caller's box.
 */
#include "model/text_strokes.h"

#include <algorithm>
#include <cmath>

#include "document/bindings/boardpaint_binding.h"
#include "document/work/settings.h"
#include "geometry/plane.h"
#include "geometry/shape.h"

namespace dova::boardcore {

namespace {

// A point of the outliner's stream with x at or below this ends a polyline.
constexpr double stream_end_x = -100.0;
// The outliner is asked for, and its strokes raised by, the size times this:
// its lines stand on the baseline, with room for descenders below.
constexpr double outline_size_factor = 1.25;
// Strokes are turned only above this angle [degrees].
constexpr double stroke_turn_above_deg = 1e-4;

// A zero byte breaks a line too: the lines are handed on as C strings, which would end at it.
bool is_line_break(char c) { return c == '\n' || c == '\r' || c == '\0'; }

// The host's stream as polylines. An end right after another end (or at
// the very start) ends the stream, so no polyline comes back empty.
stroke_list read_outline_stream(const geo_point* p) {
    // The points (0,0), (1,0), (-100,0), (-100,0) give one polyline of two points: the third
    // closes it, the fourth ends the stream. Without that second end the loop would read on past
    // the data.
    stroke_list out;
    if (!p) return out;
    stroke_polyline current;
    for (bool after_end = true;; ++p) {
        if (p->x <= stream_end_x) {
            if (after_end) break;
            out.push_back(std::move(current));
            current = {};
            after_end = true;
        } else {
            current.push_back(*p);
            after_end = false;
        }
    }
    return out;
}

void extend(geo_rect& box, geo_point p) {
    box.x1 = std::min(box.x1, p.x);
    box.y1 = std::min(box.y1, p.y);
    box.x2 = std::max(box.x2, p.x);
    box.y2 = std::max(box.y2, p.y);
}

}  // namespace

std::vector<std::string> split_text_lines(std::string_view text) {
    std::vector<std::string> lines;
    if (text.empty()) return lines;
    size_t start = 0;
    for (size_t i = 1; i < text.size(); ++i) {
        if (!is_line_break(text[i])) continue;
        lines.emplace_back(text.substr(start, i - start));
        start = i + 1;
    }
    // A break at the very end adds no empty line, while one between two breaks is kept: "A\n\nB"
    // gives "A", "" and "B".
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

void text_to_strokes(geo_rect& box, std::string_view text, geo_point origin, double angle, double size,
                     bool centre, stroke_list& strokes, bool mirror) {
    if (text.empty()) return;
    // Empty text leaves the caller's box untouched; from here on, a failure leaves it empty.
    box = geo_rect_empty;
    const text_outline_fn outliner = text_outline_callback.load();
    if (!outliner) return;
    const std::vector<std::string> lines = split_text_lines(text);
    // These pointers reach into lines, which must stay unchanged until the outliner returns.
    std::vector<const char*> line_texts;
    line_texts.reserve(lines.size());
    for (const std::string& l : lines) line_texts.push_back(l.c_str());
    const double outline_size = size * outline_size_factor;
    stroke_list got = read_outline_stream(
        outliner(outline_size, line_texts.data(), static_cast<int32_t>(line_texts.size())));
    if (got.empty()) return;
    for (stroke_polyline& s : got)
        for (geo_point& p : s) p.y += outline_size;

    const geo_rect first = get_points_bounds(got[0].data(), static_cast<int32_t>(got[0].size()));
    const geo_point anchor = centre ? geo_point{(first.x1 + first.x2) / 2, (first.y1 + first.y2) / 2}
                                    : geo_point{first.x1, first.y1};
    // With a frame from (0,0) to (4,2) and origin (10,10), centring gives anchor (2,1) and place
    // (8,9), so the frame's middle lands on the origin.
    const geo_point place = centre ? geo_point{origin.x - anchor.x, origin.y - anchor.y} : origin;
    const bool turn = std::fabs(angle) > stroke_turn_above_deg;
    for (size_t k = 1; k < got.size(); ++k) {
        stroke_polyline& s = got[k];
        if (turn) {
            for (geo_point& p : s) p = {p.x - anchor.x, p.y - anchor.y};
            rotate_points(s.data(), static_cast<int32_t>(s.size()), angle);
            for (geo_point& p : s) p = {p.x + anchor.x, p.y + anchor.y};
        }
        for (geo_point& p : s) {
            // Mirroring follows the turn, so the turned text is flipped about the vertical line
            // through the anchor.
            if (mirror) p.x = 2 * anchor.x - p.x;
            p = {p.x + place.x, p.y + place.y};
            extend(box, p);
        }
        strokes.push_back(std::move(s));
    }
}

void draw_text_strokes(boardpaint_api::draw_handle o, geo_rect& box, std::string_view text, geo_point position,
                       double size) {
    stroke_list strokes;
    text_to_strokes(box, text, position, 0.0, size, true, strokes, false);
    const boardpaint_table& t = boardpaint_entries();
    // The box is already filled here, so callers get the extent even when nothing can be drawn.
    if (!t.drawObjLine) return;
    for (const stroke_polyline& s : strokes) {
        shape_value line;
        if (line.set_polyline(s.data(), static_cast<int32_t>(s.size()), 0.0, 0, 0.0)) t.drawObjLine(o, &line.entry());
    }
}

}  // namespace dova::boardcore
