// Stroke characters drawn as the character search draws the shapes it
// cannot name: the source of the reader's templates.
#include "stroke_picture.h"

#include <algorithm>
#include <cmath>

namespace glyphscan {

namespace {

// t is the place of the nearest point along the segment, held to 0..1 so that points beyond an end
// measure to that end. From (0,0) to (10,0), the point (13,4) has t = 1.3, held to 1, and distance
// 5. A segment of no length measures to a.
double distance_to_segment(stroke_point p, stroke_point a, stroke_point b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

}  // namespace

ink_picture draw_strokes(const std::vector<stroke_path>& strokes, double pen_diameter, int side) {
    ink_picture p;
    p.width = p.height = side;
    p.ink.assign(static_cast<size_t>(side) * static_cast<size_t>(side), 0);
    const double r = pen_diameter / 2.0;
    double x1 = 1e300, y1 = 1e300, x2 = -1e300, y2 = -1e300;
    for (const stroke_path& s : strokes)
        for (const stroke_point& q : s) {
            x1 = std::min(x1, q.x - r);
            y1 = std::min(y1, q.y - r);
            x2 = std::max(x2, q.x + r);
            y2 = std::max(y2, q.y + r);
        }
    // Without points, or with a box of no width or height, the picture stays all background at its
    // full size.
    if (!(x2 > x1 && y2 > y1)) return p;
    // The margin is added on both sides, so a box 30 wide takes up 30 * 4/3 = 40 units.
    const double w = (x2 - x1) * (1.0 + 2.0 * picture_margin_share);
    const double h = (y2 - y1) * (1.0 + 2.0 * picture_margin_share);
    const double scale = std::max(w, h) / side;  // units per pixel
    const double left = (x1 + x2) / 2.0 - side * scale / 2.0;
    // Stroke y runs upwards and rows run downwards, so rows are counted down from the top edge.
    const double top = (y1 + y2) / 2.0 + side * scale / 2.0;
    for (int row = 0; row < side; ++row)
        for (int col = 0; col < side; ++col) {
            // A pixel is judged by its centre alone, so it is wholly ink or wholly background.
            const stroke_point c{left + (col + 0.5) * scale, top - (row + 0.5) * scale};
            bool inked = false;
            for (const stroke_path& s : strokes) {
                // The last point is paired with itself, so a path of a single point still draws a
                // round dot.
                for (size_t i = 0; i < s.size() && !inked; ++i)
                    inked = distance_to_segment(c, s[i], s[i + 1 < s.size() ? i + 1 : i]) <= r;
                if (inked) break;
            }
            p.ink[static_cast<size_t>(row) * static_cast<size_t>(side) + static_cast<size_t>(col)] = inked ? 1 : 0;
        }
    return p;
}

}  // namespace glyphscan
