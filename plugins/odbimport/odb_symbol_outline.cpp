/*
 * Builds the outlines, strokes and discs of the kinds beyond plain round and square, laid out
 * about the origin. build_rect also passes rounded and chamfered names on to their own builders,
 * which share read_corner_rect. Points go through add_point, which grows the box as well; arcs and
 * circles are pushed straight into vertices, so their builders extend the box themselves. A kind's
 * code is returned even when nothing was drawn, so the code alone does not tell that a figure
 * exists.
 */
#include "odb_symbol.h"

#include "odb_text.h"

// The figure of each standard symbol kind. Sizes are scaled to inches
// before a figure is built; a size too large for its figure (a corner
// radius above half the width) gives a self-crossing outline, passed on as
// it is.
namespace dova::odb {
namespace {

constexpr int code_rect = 300;
constexpr int code_rounded_rect = 301;
constexpr int code_chamfered_rect = 302;
constexpr int code_oval = 400;
constexpr int code_diamond = 500;
constexpr int code_octagon = 600;
constexpr int code_donut = 700;
constexpr int code_hexagon = 800;
constexpr int code_butterfly = 900;
constexpr int code_triangle = 1000;
constexpr int code_half_oval = 1100;

bool contains(std::string_view text, char c) { return text.find(c) != std::string_view::npos; }

// A corner is modified when no corners are named, or when its digit is.
bool corner_named(std::string_view corners, char digit) { return corners.empty() || contains(corners, digit); }

// Width, height, size and corner digits of a rounded or chamfered
// rectangle: "w x h x r size [x corners]" (or 'c' for a chamfer).
struct corner_rect {
    double w = 0, h = 0, size = 0;
    std::string corners;
};

// From "60x30xr5x13" the two next() calls take 60 and 30 and leave "r5x13"; skipping past the
// letter gives size 5 and corners "13", the upper right and lower left. Without a further 'x' the
// corner list stays empty, which corner_named takes as all four.
corner_rect read_corner_rect(std::string_view text, char letter, double scale) {
    symbol_fields fields(text);
    corner_rect r;
    r.w = fields.next() * scale;
    r.h = fields.next() * scale;
    std::string_view rest = fields.rest();
    const std::size_t at = rest.find(letter);
    if (at != std::string_view::npos) rest.remove_prefix(at + 1);
    const std::size_t x = rest.find('x');
    r.size = symbol_field_value(rest.substr(0, x)) * scale;
    if (x != std::string_view::npos) r.corners = rest.substr(x + 1);
    return r;
}

}  // namespace

int odb_symbol::build_rect(std::string_view text) {
    const std::string variant = trimmed_copy(text);
    // The text no longer holds the "rect" prefix, so that word's own 'r' and 'c' cannot match
    // here. The 'r' is tested first, so a name with both letters is read as rounded.
    if (contains(variant, 'r')) return build_rounded_rect(variant);
    if (contains(variant, 'c')) return build_chamfered_rect(variant);
    symbol_fields fields(text);
    const double w = fields.next() * scale / 2;
    const double h = fields.last() * scale / 2;
    odb_symbol_shape& s = shapes.emplace_back();
    s.add_point(-w, -h);
    s.add_point(-w, h);
    s.add_point(w, h);
    s.add_point(w, -h);
    s.add_point(-w, -h);
    return code_rect;
}

int odb_symbol::build_rounded_rect(std::string_view text) {
    const corner_rect c = read_corner_rect(text, 'r', scale);
    const double w = c.w / 2, h = c.h / 2, r = c.size;
    odb_symbol_shape& s = shapes.emplace_back();
    // Corners 1 to 4: upper right, upper left, lower left, lower right. The
    // outline is not closed by a repeated vertex.
    const auto corner = [&](char digit, geo_point from, geo_point to, geo_point centre, geo_point sharp) {
        if (corner_named(c.corners, digit)) {
            // For 60 x 30 with radius 5, corner 1 runs from (30, 10) to (25, 15) about (25, 10).
            // Its two end points already reach the full half width and half height, so they are
            // enough for the box.
            s.vertices.push_back(arc_from_points(from, to, centre));
            odb_box_add_point(s.box, from.x, from.y);
            odb_box_add_point(s.box, to.x, to.y);
        } else {
            s.add_point(sharp.x, sharp.y);
        }
    };
    // The calls must keep this counter-clockwise order: the straight sides are the joins between
    // one corner's last point and the next corner's first.
    corner('1', {w, h - r}, {w - r, h}, {w - r, h - r}, {w, h});
    corner('2', {-(w - r), h}, {-w, h - r}, {-(w - r), h - r}, {-w, h});
    corner('3', {-w, -(h - r)}, {-(w - r), -h}, {-(w - r), -(h - r)}, {-w, -h});
    corner('4', {w - r, -h}, {w, -(h - r)}, {w - r, -(h - r)}, {w, -h});
    return code_rounded_rect;
}

int odb_symbol::build_chamfered_rect(std::string_view text) {
    const corner_rect c = read_corner_rect(text, 'c', scale);
    const double w = c.w / 2, h = c.h / 2, k = c.size;
    odb_symbol_shape& s = shapes.emplace_back();
    const auto corner = [&](char digit, geo_point a, geo_point b, geo_point sharp) {
        if (corner_named(c.corners, digit)) {
            s.add_point(a.x, a.y);
            s.add_point(b.x, b.y);
        } else {
            s.add_point(sharp.x, sharp.y);
        }
    };
    corner('1', {w, h - k}, {w - k, h}, {w, h});
    corner('2', {-(w - k), h}, {-w, h - k}, {-w, h});
    corner('3', {-w, -(h - k)}, {-(w - k), -h}, {-w, -h});
    corner('4', {w - k, -h}, {w, -(h - k)}, {w, -h});
    // Closed only when every corner is cut.
    if (c.corners.empty()) s.add_point(s.vertices.front().x, s.vertices.front().y);
    return code_chamfered_rect;
}

int odb_symbol::build_oval(std::string_view text) {
    symbol_fields fields(text);
    const double w = fields.next() * scale;
    const double h = fields.last() * scale;
    odb_symbol_shape& s = shapes.emplace_back();
    s.kind = symbol_shape_stroke;
    // The pen's round ends supply the rest of the length: 60 x 30 becomes a line from -15 to 15
    // with a pen of 30, which again spans 60. Equal sizes take the other branch, where both points
    // fall on the origin and the pen leaves a round dot. The box covers the centre line only, not
    // the pen's width.
    if (w > h) {
        s.add_point(-(w - h) / 2, 0);
        s.add_point((w - h) / 2, 0);
        s.stroke_diameter = h;
    } else {
        s.add_point(0, -(h - w) / 2);
        s.add_point(0, (h - w) / 2);
        s.stroke_diameter = w;
    }
    return code_oval;
}

int odb_symbol::build_diamond(std::string_view text) {
    symbol_fields fields(text);
    const double w = fields.next() * scale / 2;
    const double h = fields.last() * scale / 2;
    odb_symbol_shape& s = shapes.emplace_back();
    s.add_point(w, 0);
    s.add_point(0, h);
    s.add_point(-w, 0);
    s.add_point(0, -h);
    s.add_point(w, 0);
    return code_diamond;
}

int odb_symbol::build_octagon(std::string_view text) {
    symbol_fields fields(text);
    const double w = fields.next() * scale / 2;
    const double h = fields.next() * scale / 2;
    // Unlike w and h this is not halved: it is the length cut off each side at a corner. For 60 x
    // 60 with 20 the first cut runs from (10, 30) to (30, 10).
    const double r = fields.last() * scale;
    odb_symbol_shape& s = shapes.emplace_back();
    s.add_point(w - r, h);
    s.add_point(w, h - r);
    s.add_point(w, -(h - r));
    s.add_point(w - r, -h);
    s.add_point(-(w - r), -h);
    s.add_point(-w, -(h - r));
    s.add_point(-w, h - r);
    s.add_point(-(w - r), h);
    s.add_point(w - r, h);
    return code_octagon;
}

int odb_symbol::build_donut(std::string_view text) {
    const bool round = contains(text, 'r');
    const bool square = !round && contains(text, 's');
    if (!round && !square) return code_donut;  // no figure for the other forms
    // Skips the form letter; the text cannot be empty here, since one of the two letters was found
    // in it.
    symbol_fields fields(text.substr(1));
    const double od = fields.next() * scale;
    const double id = fields.last() * scale;
    if (round) {
        // A dark disc with a clear one cut out of it.
        for (const auto& [diameter, polarity] : {std::pair{od, 1}, std::pair{id, 0}}) {
            odb_symbol_shape& s = shapes.emplace_back();
            s.kind = symbol_shape_circle;
            s.polarity = static_cast<uint8_t>(polarity);
            odb_box_add_point(s.box, -diameter / 2, -diameter / 2);
            odb_box_add_point(s.box, diameter / 2, diameter / 2);
            s.vertices.push_back({true, 0, 0, 0, 360, diameter});
        }
        return code_donut;
    }
    // The outer square counter-clockwise, the hole clockwise, joined at a corner.
    const double o = od / 2, i = id / 2;
    odb_symbol_shape& s = shapes.emplace_back();
    s.add_point(o, o);
    s.add_point(-o, o);
    s.add_point(-o, -o);
    s.add_point(o, -o);
    s.add_point(o, o);
    // Steps inward from the outer corner; the last point steps back along the same line, so the
    // joint encloses no area. Walking the hole against the outer square's direction lets one
    // contour carry both. For 50 and 30 the corners lie at 25 and 15.
    s.add_point(i, i);
    s.add_point(i, -i);
    s.add_point(-i, -i);
    s.add_point(-i, i);
    s.add_point(i, i);
    s.add_point(o, o);
    return code_donut;
}

int odb_symbol::build_hexagon(std::string_view text) {
    const bool horizontal = contains(text, 'l');
    const bool vertical = !horizontal && contains(text, 's');
    odb_symbol_shape& s = shapes.emplace_back();
    if (!horizontal && !vertical) {
        // With neither form letter the record still gets a closed hexagon's seven points, all at
        // the origin.
        for (int k = 0; k < 7; ++k) s.add_point(0, 0);
        return code_hexagon;
    }
    symbol_fields fields(text.substr(1));
    const double w = fields.next() * scale / 2;
    const double h = fields.next() * scale / 2;
    // The distance from a tip back to the flat side, not halved. With "l60x40x10" the tips are at
    // (30, 0) and (-30, 0) and the top side runs from x = 20 to -20; the 's' form has its tips at
    // top and bottom instead.
    const double r = fields.last() * scale;
    if (horizontal) {
        s.add_point(w, 0);
        s.add_point(w - r, h);
        s.add_point(-(w - r), h);
        s.add_point(-w, 0);
        s.add_point(-(w - r), -h);
        s.add_point(w - r, -h);
        s.add_point(w, 0);
    } else {
        s.add_point(w, h - r);
        s.add_point(0, h);
        s.add_point(-w, h - r);
        s.add_point(-w, -(h - r));
        s.add_point(0, -h);
        s.add_point(w, -(h - r));
        s.add_point(w, h - r);
    }
    return code_hexagon;
}

int odb_symbol::build_butterfly(std::string_view text) {
    const bool round = contains(text, 'r');
    const bool square = !round && contains(text, 's');
    odb_symbol_shape& s = shapes.emplace_back();
    if (!round && !square) return code_butterfly;  // a record without vertices
    // Only the first field counts: bfs10x5 is a butterfly of side 10.
    const double a = symbol_field_value(text.substr(1)) * scale / 2;
    if (round) {
        // The second and fourth quadrants of the disc.
        s.add_point(0, 0);
        // The path returns to the origin between the two arcs, which makes each a closed quarter
        // wedge; without that point a straight line would join one wing's arc to the other's.
        s.vertices.push_back(arc_from_points({0, a}, {-a, 0}, {0, 0}));
        s.add_point(0, 0);
        s.vertices.push_back(arc_from_points({0, -a}, {a, 0}, {0, 0}));
        s.add_point(0, 0);
        odb_box_add_point(s.box, -a, -a);
        odb_box_add_point(s.box, a, a);
        return code_butterfly;
    }
    // Both square wings run counter-clockwise, upper left and then lower right, and meet only at
    // the origin.
    s.add_point(0, 0);
    s.add_point(0, a);
    s.add_point(-a, a);
    s.add_point(-a, 0);
    s.add_point(0, 0);
    s.add_point(0, -a);
    s.add_point(a, -a);
    s.add_point(a, 0);
    s.add_point(0, 0);
    return code_butterfly;
}

int odb_symbol::build_triangle(std::string_view text) {
    symbol_fields fields(text);
    const double b = fields.next() * scale / 2;
    // The height is halved as well, so the triangle is centred on its bounding box and not on its
    // centroid: 60 x 40 puts the base at y = -20 and the tip at y = 20.
    const double h = fields.last() * scale / 2;
    odb_symbol_shape& s = shapes.emplace_back();
    s.add_point(b, -h);
    s.add_point(0, h);
    s.add_point(-b, -h);
    s.add_point(b, -h);
    return code_triangle;
}

int odb_symbol::build_half_oval(std::string_view text) {
    symbol_fields fields(text);
    const double w = fields.next() * scale / 2;
    const double h = fields.last() * scale / 2;
    odb_symbol_shape& s = shapes.emplace_back();
    // The round end on the right, then the square end; the last point is
    // the arc's start.
    const double cx = w - h;
    // For 60 x 30, w is 30, h is 15 and cx is 15, so the arc turns from (15, -15) through (30, 0)
    // to (15, 15). The box needs only the tip from it, because the later points supply the left
    // edge and both heights.
    s.vertices.push_back(arc_from_points({cx, -h}, {cx, h}, {cx, 0}));
    odb_box_add_point(s.box, cx + h, 0);
    s.add_point(-w, h);
    s.add_point(-w, -h);
    s.add_point(cx, -h);
    return code_half_oval;
}

}  // namespace dova::odb
