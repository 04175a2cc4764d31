/*
 * Turns dictionary entries into host apertures and into the context's tables of line widths and
 * fills. An aperture is opened through the context, add_shape picks the routine for the shape,
 * which draws it about the origin with its Xform rotation worked into the coordinates, and the
 * number the host returns goes into a record. A standard entry adds one record, a user entry one
 * per UserSpecial and at least one. The numbers requested from the host follow the record count,
 * so entries that yield no aperture are recorded as well.
 */
#include "ipc_dictionary.h"

#include <cmath>
#include <cstdio>
#include <numbers>

#include "ipc_poly.h"

namespace dova::ipc {
namespace {

constexpr double deg = std::numbers::pi / 180.0;
constexpr int default_spoke_count = 4;
constexpr int max_spoke_count = 360;

// A point turned counter-clockwise about the origin; quarter turns swap
// coordinates exactly.
geo_point turned(geo_point p, double angle) {
    // fmod keeps the sign, so -90 becomes 270 and still takes an exact branch. Through cos and sin
    // a quarter turn would leave tiny remainders where zeros belong.
    const double a = std::fmod(angle, 360.0);
    const double q = a < 0 ? a + 360 : a;
    if (q == 0) return p;
    if (q == 90) return {-p.y, p.x};
    if (q == 180) return {-p.x, -p.y};
    if (q == 270) return {p.y, -p.x};
    return {p.x * std::cos(a * deg) - p.y * std::sin(a * deg), p.x * std::sin(a * deg) + p.y * std::cos(a * deg)};
}

std::vector<geo_point> turned(std::vector<geo_point> points, double angle) {
    for (geo_point& p : points) p = turned(p, angle);
    return points;
}

// The rotation of a shape's Xform child, 0 without one.
double rotation_of(const xml_element& shape) {
    // With several Xform children the last one counts.
    double rotation = 0;
    for_each_child(shape, [&](const xml_element& c) {
        if (is(c, "Xform")) rotation = attr_double(c, "rotation");
    });
    return rotation;
}

void rect(ipc_reader_context& ctx, double w, double h, double rotation) {
    // A half turn leaves a rectangle as it was, and the sign makes no difference at a quarter
    // turn: -90 and 270 both come to 90 and just swap the sides. Other angles need a polygon,
    // since aperture_rect takes no rotation.
    const double q = std::fmod(std::abs(rotation), 180.0);
    if (q == 0) return ctx.aperture_rect(true, 0, 0, w, h);
    if (q == 90) return ctx.aperture_rect(true, 0, 0, h, w);
    const double x = w / 2, y = h / 2;
    ctx.aperture_polygon(true, turned({{x, y}, {-x, y}, {-x, -y}, {x, -y}}, rotation));
}

void oval(ipc_reader_context& ctx, double w, double h, double rotation) {
    geo_point a{0, 0}, b{0, 0};
    double width = w;
    // The centre line is shorter than the oval by the track's width, which leaves half a width
    // beyond each end: a 3 by 1 oval is a track of width 1 from x = -1 to x = 1. Equal sides give
    // a line of length zero.
    if (w > h) {
        width = h;
        a.x = -(w - h) / 2, b.x = (w - h) / 2;
    } else {
        a.y = -(h - w) / 2, b.y = (h - w) / 2;
    }
    a = turned(a, rotation), b = turned(b, rotation);
    ctx.aperture_track(true, width, a.x, a.y, b.x, b.y);
}

void contour(ipc_reader_context& ctx, const xml_element& shape, double rotation) {
    for_each_child(shape, [&](const xml_element& c) {
        const bool dark = is(c, "Polygon");
        if (!dark && !is(c, "Cutout")) return;
        ipc_poly_element poly = ipc_read_poly_element(ctx, c);
        // Polygons and cutouts go out in the order of the file, and an outline of fewer than two
        // points is left out.
        if (poly.points.size() >= 2) ctx.aperture_polygon(dark, turned(std::move(poly.points), rotation));
    });
}

void rounded_rect(ipc_reader_context& ctx, const xml_element& shape, double rotation) {
    // Counter-clockwise from the upper right, the order in which ipc_rounded_rect_outline numbers
    // its corners; the two must agree.
    const bool corners[4] = {attr_flag(shape, "upperRight"), attr_flag(shape, "upperLeft"),
                             attr_flag(shape, "lowerLeft"), attr_flag(shape, "lowerRight")};
    ctx.aperture_polygon(true, turned(ipc_rounded_rect_outline(attr_double(shape, "width"), attr_double(shape, "height"),
                                                               attr_double(shape, "radius"), corners),
                                      rotation));
}

// A ring from the outer to the inner diameter, cut by spokeCount clear
// gaps of width gap, the first at spokeStartAngle.
void thermal(ipc_reader_context& ctx, const xml_element& shape, double rotation) {
    const double outer = attr_double(shape, "outerDiameter");
    const double inner = attr_double(shape, "innerDiameter");
    const double gap = attr_double(shape, "gap");
    const double first = attr_double(shape, "spokeStartAngle") + rotation;
    const int count = attr_int(shape, "spokeCount", default_spoke_count, 0, max_spoke_count);
    // The dark disc has to come first: the clear circle and the clear gaps then cut into it.
    ctx.aperture_circle(true, 0, 0, outer);
    if (inner > 0) ctx.aperture_circle(false, 0, 0, inner);
    if (gap <= 0) return;
    // From the centre out to the outer edge, so the cut crosses the whole ring.
    const double r = outer / 2, g = gap / 2;
    // Four spokes starting at 45 put the gaps at 45, 135, 225 and 315. A count of 0 skips the
    // loop, so there is no division by it.
    for (int i = 0; i < count; ++i)
        ctx.aperture_polygon(false, turned({{0, -g}, {r, -g}, {r, g}, {0, g}}, first + i * 360.0 / count));
}

bool is_round_thermal(const xml_element& shape) {
    const std::string* kind = attr_text(shape, "shape");
    return is(shape, "Thermal") && kind && kind->find("ROUND") != std::string::npos;
}

// Has to accept the same shapes as add_shape has branches for. One accepted only here would open
// an aperture and leave it empty.
bool is_standard_shape(const xml_element& shape) {
    return is(shape, "Circle") || is(shape, "RectCenter") || is(shape, "Oval") || is(shape, "Contour") ||
           is(shape, "RectRound") || is_round_thermal(shape);
}

// The primitives of one standard shape, turned by its Xform.
void add_shape(ipc_reader_context& ctx, const xml_element& shape) {
    const double rotation = rotation_of(shape);
    if (is(shape, "Circle")) ctx.aperture_circle(true, 0, 0, attr_double(shape, "diameter"));
    else if (is(shape, "RectCenter")) rect(ctx, attr_double(shape, "width"), attr_double(shape, "height"), rotation);
    else if (is(shape, "Oval")) oval(ctx, attr_double(shape, "width"), attr_double(shape, "height"), rotation);
    else if (is(shape, "Contour")) contour(ctx, shape, rotation);
    else if (is(shape, "RectRound")) rounded_rect(ctx, shape, rotation);
    else if (is_round_thermal(shape)) thermal(ctx, shape, rotation);
}

// A Polyline of a user primitive, closed, as dark tracks of its width.
void closed_polyline(ipc_reader_context& ctx, const xml_element& polyline) {
    ipc_poly_element poly = ipc_read_poly_element(ctx, polyline);
    if (poly.points.empty()) return;
    // Repeating the first point closes the line, so three points give three tracks. A single point
    // gives one track of length zero.
    poly.points.push_back(poly.points.front());
    for (std::size_t i = 1; i < poly.points.size(); ++i) {
        const geo_point& a = poly.points[i - 1];
        const geo_point& b = poly.points[i];
        ctx.aperture_track(true, poly.line_width, a.x, a.y, b.x, b.y);
    }
}

void note_unknown(const xml_element& e) { std::printf("prase_node_EntryStandard :: %s\r\n", e.Value()); }

std::optional<std::string> id_of(const xml_element& e) {
    const std::string* id = attr_text(e, "id");
    return id ? std::optional<std::string>(*id) : std::nullopt;
}

}  // namespace

// Goes counter-clockwise from the upper right. A square corner gives one point, a rounded one 90,
// a degree apart: corner 0 covers 0 to 89 and starts at (hw, hh - r), and corner 1 begins at 90.
// With four rounded corners the outline has 360 points.
std::vector<geo_point> ipc_rounded_rect_outline(double width, double height, double r, const bool rounded[4]) {
    const double hw = width / 2, hh = height / 2;
    const geo_point centres[4] = {{hw - r, hh - r}, {-hw + r, hh - r}, {-hw + r, -hh + r}, {hw - r, -hh + r}};
    const geo_point corners[4] = {{hw, hh}, {-hw, hh}, {-hw, -hh}, {hw, -hh}};
    std::vector<geo_point> out;
    for (int c = 0; c < 4; ++c) {
        if (!rounded[c]) {
            out.push_back(corners[c]);
            continue;
        }
        for (int k = c * 90; k < c * 90 + 90; ++k)
            out.push_back({centres[c].x + r * std::cos(k * deg), centres[c].y + r * std::sin(k * deg)});
    }
    return out;
}

void ipc_read_line_desc_dictionary(ipc_reader_context& ctx, const xml_element& dictionary) {
    // The dictionary's own units apply here, not the factor in force in the context. Widths are
    // stored in inches so that they stay right when the units change later.
    const double factor = ipc_units_factor(attr_text(dictionary, "units"));
    for_each_child(dictionary, [&](const xml_element& entry) {
        const std::string* id = attr_text(entry, "id");
        if (!is(entry, "EntryLineDesc") || !id) return;
        for_each_child(entry, [&](const xml_element& desc) {
            if (is(desc, "LineDesc")) ctx.add_line_width(*id, attr_double(desc, "lineWidth") * factor);
        });
    });
}

void ipc_read_fill_desc_dictionary(ipc_reader_context& ctx, const xml_element& dictionary) {
    for_each_child(dictionary, [&](const xml_element& entry) {
        const std::string* id = attr_text(entry, "id");
        if (!is(entry, "EntryFillDesc") || !id) return;
        for_each_child(entry, [&](const xml_element& desc) {
            const std::string* p = attr_text(desc, "fillProperty");
            // Only the exact text FILL counts as filled; a missing fillProperty or another value
            // is stored as not filled.
            if (is(desc, "FillDesc")) ctx.add_fill(*id, p && *p == "FILL");
        });
    });
}

namespace {

// Whether the shape mirrored in x is the same shape: a circle, and an
// upright or lying rectangle or oval whose corners match left and right.
bool mirror_symmetric(const xml_element& shape) {
    if (is(shape, "Circle")) return true;
    // At 45 degrees, for example, a mirrored rectangle leans the other way and is no longer the
    // same shape.
    if (std::fmod(std::abs(rotation_of(shape)), 90.0) != 0) return false;
    if (is(shape, "RectCenter") || is(shape, "Oval")) return true;
    if (!is(shape, "RectRound")) return false;
    const bool ur = attr_flag(shape, "upperRight"), ul = attr_flag(shape, "upperLeft");
    const bool lr = attr_flag(shape, "lowerRight"), ll = attr_flag(shape, "lowerLeft");
    // All four have to agree, because a quarter turn moves corners to other sides: with only the
    // upper two rounded, a turn by 90 puts both on the left.
    return ur == ul && ul == lr && lr == ll;
}

}  // namespace

void ipc_read_entry_standard(ipc_reader_context& ctx, const xml_element& entry) {
    ipc_aperture_record record;
    record.id = id_of(entry);
    const std::string name = record.id.value_or("");
    // Taken once for the entry, because its record is added only after the loop. If the entry
    // holds several shapes, each asks for this number and the record describes the last one built.
    const int32_t requested = ctx.next_requested_dcode();
    for_each_child(entry, [&](const xml_element& shape) {
        if (!is_standard_shape(shape)) return note_unknown(shape);
        if (!ctx.begin_aperture(requested, name)) return;
        add_shape(ctx, shape);
        record.dcode = ctx.end_aperture();
        record.circle = is(shape, "Circle");
        // In inches, to match what round_aperture_for_width compares, so traces of the same width
        // can reuse this circle.
        if (record.circle) record.diameter_in = attr_double(shape, "diameter") * ctx.unit_factor();
        record.mirror_symmetric = mirror_symmetric(shape);
    });
    ctx.add_record(std::move(record));
}

void ipc_read_entry_user(ipc_reader_context& ctx, const xml_element& entry) {
    const std::optional<std::string> id = id_of(entry);
    bool any = false;
    // Each UserSpecial becomes an aperture and a record of its own under the same id; a lookup by
    // that id finds the first.
    for_each_child(entry, [&](const xml_element& special) {
        if (!is(special, "UserSpecial")) return;
        any = true;
        ipc_aperture_record record;
        record.id = id;
        if (ctx.begin_aperture(ctx.next_requested_dcode(), id.value_or(""))) {
            for_each_child(special, [&](const xml_element& c) {
                if (is(c, "Polyline")) closed_polyline(ctx, c);
                else if (is_standard_shape(c)) add_shape(ctx, c);
            });
            record.dcode = ctx.end_aperture();
        }
        // Added even when no aperture was begun, with dcode 0, so the count behind the requested
        // numbers still moves on.
        ctx.add_record(std::move(record));
    });
    // An entry without a UserSpecial still takes its place in the list.
    if (!any) ctx.add_record({id, false, 0, 0});
}

}  // namespace dova::ipc
