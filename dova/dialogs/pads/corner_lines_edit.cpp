/*
 * Keeps the values of the two line dialogs in the settings, computes their strokes in inches and
 * hands them to boardcore. Lines() and Outline() build line_add lists without touching the board;
 * AddLines() then sends a list to the current layer so that it forms one undo step. Extents must
 * pass UsableExtent() before they are used for geometry.
 */
#include "dialogs/pads/corner_lines_edit.h"

#include <algorithm>
#include <cmath>

namespace {

// Load() and Store() must agree on sections and keys. The letters a to d recur with other
// meanings: c is the distance in the first section and the rectangle's height in the last.
constexpr char lines_section[] = "CDialog_form_addsideline";
constexpr char switches_section[] = "addsideline";
constexpr char rect_section[] = "CDialog_form_addsideline_rec";
// Extents beyond this are boardcore's empty box, not a board [in].
constexpr double extent_limit = 1e100;
// A corner radius below this gives a plain rectangle [in].
constexpr double least_radius = 1e-6;

// The width pair counts as a point, so a closed frame of 5 vertices is handed over as 6 pairs.
line_add polyline(double w, std::initializer_list<geo_point> points) {
    line_add a{stroked_polyline, {{w, w}}, {}};
    a.points.insert(a.points.end(), points);
    return a;
}

}  // namespace

// Rejects NaN, infinities, huge values such as 1e200 and inverted boxes. A box of zero width or
// height passes, so a single point or line can still be framed.
bool UsableExtent(const geo_rect& r) {
    for (double v : {r.x1, r.y1, r.x2, r.y2})
        if (!std::isfinite(v) || std::fabs(v) > extent_limit) return false;
    return r.x1 <= r.x2 && r.y1 <= r.y2;
}

void corner_lines_edit::Load(CIni& env) {
    width = env.GetDouble(lines_section, "a", 0.002);
    corner_length = env.GetDouble(lines_section, "b", 1.0);
    distance = env.GetDouble(lines_section, "c", 1.0);
    centre_length = env.GetDouble(lines_section, "d", 0.5);
    // 2 means the selection; any other stored value means the visible layers.
    selection_extent = env.GetInt(switches_section, "type1", 2) == 2;
    frame_only = env.GetInt(switches_section, "reconly", 0) != 0;
    corners = env.GetInt(switches_section, "ad1", 1) != 0;
    centres = env.GetInt(switches_section, "ad2", 1) != 0;
}

void corner_lines_edit::Store(CIni& env) const {
    env.WriteDouble(lines_section, "a", width);
    env.WriteDouble(lines_section, "b", corner_length);
    env.WriteDouble(lines_section, "c", distance);
    env.WriteDouble(lines_section, "d", centre_length);
    env.WriteInt(switches_section, "type1", selection_extent ? 2 : 1);
    env.WriteInt(switches_section, "reconly", frame_only ? 1 : 0);
    env.WriteInt(switches_section, "ad1", corners ? 1 : 0);
    env.WriteInt(switches_section, "ad2", centres ? 1 : 0);
}

std::vector<line_add> corner_lines_edit::Lines(const geo_rect& e) const {
    if (!UsableExtent(e)) return {};
    const double c = distance, b = corner_length, d = centre_length, w = width;
    // The box grown by the distance: 0 to 4 by 0 to 2 with distance 1 becomes -1 to 5 by -1 to 3,
    // with its middle at (2, 1).
    const double x0 = e.x1 - c, y0 = e.y1 - c, x1 = e.x2 + c, y1 = e.y2 + c;
    const double xm = (x0 + x1) / 2, ym = (y0 + y1) / 2;
    if (frame_only) return {polyline(w, {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}})};
    struct segment {
        bool corner;
        geo_point from, to;
    };
    // Runs clockwise from the left side with y upwards. Centre strokes start inside and end on the
    // box: with length 0.5 the left one goes from (-0.5, 1) to (-1, 1) in the example above.
    const segment table[] = {
        {false, {x0 + d, ym}, {x0, ym}}, {true, {x0, y1 - b}, {x0, y1}}, {true, {x0, y1}, {x0 + b, y1}},
        {false, {xm, y1 - d}, {xm, y1}}, {true, {x1 - b, y1}, {x1, y1}}, {true, {x1, y1}, {x1, y1 - b}},
        {false, {x1 - d, ym}, {x1, ym}}, {true, {x1, y0 + b}, {x1, y0}}, {true, {x1, y0}, {x1 - b, y0}},
        {false, {xm, y0 + d}, {xm, y0}}, {true, {x0 + b, y0}, {x0, y0}}, {true, {x0, y0}, {x0, y0 + b}},
    };
    std::vector<line_add> out;
    // Corners give eight strokes and centres four; with both off the result is empty.
    for (const segment& s : table)
        if (s.corner ? corners : centres) out.push_back(polyline(w, {s.from, s.to}));
    return out;
}

void outline_rect_edit::Load(CIni& env) {
    width = env.GetDouble(rect_section, "a", 0.002);
    rect_width = env.GetDouble(rect_section, "b", 1.0);
    rect_height = env.GetDouble(rect_section, "c", 1.0);
    radius = env.GetDouble(rect_section, "d", 0.2);
}

void outline_rect_edit::Store(CIni& env) const {
    env.WriteDouble(rect_section, "a", width);
    env.WriteDouble(rect_section, "b", rect_width);
    env.WriteDouble(rect_section, "c", rect_height);
    env.WriteDouble(rect_section, "d", radius);
}

line_add outline_rect_edit::Outline(geo_point c) const {
    const double w = std::fabs(width), W = std::fabs(rect_width), H = std::fabs(rect_height);
    const double left = c.x - W / 2, right = c.x + W / 2, bottom = c.y - H / 2, top = c.y + H / 2;
    const double r0 = std::fabs(radius);
    // Written as a negated comparison so that a NaN radius also gives the plain rectangle.
    if (!(r0 >= least_radius)) return polyline(w, {{left, bottom}, {left, top}, {right, top}, {right, bottom}, {left, bottom}});
    // Limited so that neighbouring arcs cannot overlap: 1 by 0.5 with radius 0.4 uses 0.25.
    const double r = std::min({r0, H / 2, W / 2});
    line_add a{stroked_arc_path, {}, {}};
    // Four arcs counterclockwise from the bottom right, each as centre, diameter and angles, then
    // the point where the first arc began, which closes the path. A unit square at (0, 0) with
    // radius 0.2 starts with centre (0.3, -0.3) and diameter 0.4 and ends at (0.3, -0.5).
    a.arcs = {
        {w, right - r, bottom + r, 2 * r, 270, 360}, {0, right - r, top - r, 2 * r, 0, 90},
        {0, left + r, top - r, 2 * r, 90, 180},      {0, left + r, bottom + r, 2 * r, 180, 270},
        {0, right - r, bottom, 0, 0, 0},
    };
    return a;
}

void AddLines(const pad_tool_links& links, const std::vector<line_add>& adds) {
    if (links.core == nullptr) return;
    const int32_t layer = links.current_layer ? links.current_layer() : 0;
    bool first = true;
    for (const line_add& a : adds) {
        if (links.make_layers_of_empty_board) links.make_layers_of_empty_board();
        // Three polylines go out as 11, -11, -11. The sign is put on a copy, because data() and
        // count() choose their list by a.kind.
        const int32_t kind = first ? a.kind : -a.kind;
        first = false;
        links.core->_EDIT_bmp_gbr_add(links.Work(), add_to_layer_mode + layer, a.data(), a.count(), kind, 1);
        if (links.update_undo_redo) links.update_undo_redo();
    }
}
