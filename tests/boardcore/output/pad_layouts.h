#pragma once

// Pads laid out in code for the pad pattern search: rectangles, rounds and
// obrounds described in a template's frame [mm], placed turned and moved as
// trace items, the way the extraction hands pads to the search.
#include <cmath>
#include <memory>
#include <vector>

#include "geometry/plane.h"
#include "geometry/shape_list.h"
#include "model/gbr_item.h"
#include "model/shape_traces.h"

namespace dova::test {

inline double mm_in(double v) { return v / 25.4; }

enum class pad_form { rect, round, obround };

// A pad: its form, centre, width and height [mm] (a round one's diameter in
// w) and its own angle [deg].
struct pad_def {
    pad_form form = pad_form::rect;
    double x = 0.0, y = 0.0, w = 1.0, h = 1.0, angle = 0.0;
};

// A pad's centre [in] after the template is turned by angle about its
// origin and moved by (dx, dy) [mm]. Quarter turns swap coordinates.
inline ::geo_point placed_centre(const pad_def& p, double angle, double dx, double dy) {
    ::geo_point c{mm_in(p.x), mm_in(p.y)};
    const double q = std::fmod(std::fmod(angle, 360.0) + 360.0, 360.0);
    if (q == 90.0)
        c = {-c.y, c.x};
    else if (q == 180.0)
        c = {-c.x, -c.y};
    else if (q == 270.0)
        c = {c.y, -c.x};
    else
        boardcore::rotate_points(&c, 1, angle);
    return {c.x + mm_in(dx), c.y + mm_in(dy)};
}

// The pad as a trace, turned by angle with the template and moved.
inline boardcore::item_ptr pad_trace(const pad_def& p, double angle = 0.0, double dx = 0.0, double dy = 0.0) {
    boardcore::Tbase_shapeEx shapes;
    const double w = mm_in(p.w), h = mm_in(p.h);
    switch (p.form) {
    case pad_form::rect:
        shapes.add_center_rect({0, 0}, w, h);
        break;
    case pad_form::round:
        shapes.add_circle({0, 0}, w);
        break;
    case pad_form::obround:
        // A round pen of the height along the longer side.
        shapes.add_track(h, {-(w - h) / 2, 0}, {(w - h) / 2, 0}, 0);
        break;
    }
    shapes.at(0).rotate(p.angle + angle);
    shapes.at(0).move_by(placed_centre(p, angle, dx, dy));
    boardcore::item_list out;
    boardcore::take_shapes_as_traces(shapes, out);
    return out.front();
}

// Appends the template's pads placed at (angle, dx, dy).
inline void place(const std::vector<pad_def>& pads, double angle, double dx, double dy,
                  boardcore::item_list& out) {
    for (const pad_def& p : pads) out.push_back(pad_trace(p, angle, dx, dy));
}

inline std::vector<boardcore::gbr_item*> plain_items(const boardcore::item_list& items) {
    std::vector<boardcore::gbr_item*> out;
    for (const auto& i : items) out.push_back(i.get());
    return out;
}

}  // namespace dova::test
