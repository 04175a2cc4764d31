// Lines, circles, arcs, ellipses, solids, splines and texts.

#include <cmath>
#include <numbers>

#include "cad_arc_flatten.h"
#include "cad_convert_p.h"
#include "cad_curves.h"
#include "cad_text.h"

namespace dova::cad {

namespace {

constexpr double deg_per_rad = 180.0 / std::numbers::pi;
constexpr double full_turn_deg = 360.0;
constexpr double closed_arc_deg = 359.99;    // an arc spanning more is a round dot
constexpr double circular_ratio = 0.001;     // an ellipse this close to a circle is an arc
constexpr double ellipse_step_deg = 5.0;
constexpr double no_length_sq = 1e-100;
constexpr double mirrored_solid_z = -1e-5;   // a solid seen from below: x mirrored
constexpr double text_char_width = 1.0;      // character width per height
constexpr double text_gap = 0.1;             // gap between characters per height
constexpr double text_size4 = 0.01;

geo_point xy(const dxf::dxf_point& p) { return {p.x, p.y}; }

geo_point transformed(const cad_pass& pass, geo_point p) {
    pass.stack.transform_points({&p, 1});
    return p;
}

// The angle span of an ARC or ELLIPSE in its direction of travel: a
// counter-clockwise end below the start goes once round, a clockwise end
// above it once back.
void orient(double start, double& end, bool counter_clockwise) {
    if (counter_clockwise && end < start) end += full_turn_deg;
    if (!counter_clockwise && end > start) end -= full_turn_deg;
}

// The points of an arc about its centre, as the host would flatten it.
std::vector<geo_point> arc_points(const arc_vertex& a) {
    std::vector<geo_point> out(static_cast<std::size_t>(max_grid_points) + 2);
    out.resize(static_cast<std::size_t>(arc_vertex_to_points(a, out.data())));
    return out;
}

// An arc, or its dashes when the entity's line type has some.
void send_arc(cad_pass& pass, void* layer, const arc_vertex& a, const dxf::dxf_entity_common& e) {
    const int32_t dcode = width0_dcode(pass, layer);
    if (const std::vector<double> pattern = host_dash_pattern(pass, e); !pattern.empty()) {
        if (send_dashes(pass, layer, dcode, pattern, arc_points(a))) return;
    }
    if (!pass.host.add_arc || !pass.charge_points(1)) return;
    pass.host.add_arc(layer, ignored_int, dcode, dark, a.x, a.y, a.diameter, a.start_angle, a.end_angle);
}

void send_trace(cad_pass& pass, void* layer, std::vector<geo_point>& points) {
    if (!pass.host.add_trace || points.size() < 2 || !pass.charge_points(points.size())) return;
    const int32_t dcode = width0_dcode(pass, layer);
    pass.host.add_trace(layer, ignored_int, dcode, dark, points.data(), static_cast<int32_t>(points.size()));
}

// Points of an ellipse already in host coordinates: centre c, semi-axes a
// and b, the major axis at phi; t runs from start to end in 5 degree steps.
std::vector<geo_point> ellipse_points(geo_point c, double a, double b, double phi, double start, double end) {
    const double ur = phi / deg_per_rad;
    const geo_point u{std::cos(ur), std::sin(ur)};
    const geo_point v{-u.y, u.x};
    const auto at = [&](double t) {
        const double p = (t - phi) / deg_per_rad;
        const double ca = a * std::cos(p), sb = b * std::sin(p);
        return geo_point{c.x + ca * u.x + sb * v.x, c.y + ca * u.y + sb * v.y};
    };
    std::vector<geo_point> points{at(start)};
    const bool up = end > start;
    // Counted steps: at most one turn, whatever the parameters say.
    const double sweep = std::fabs(end - start);
    const auto steps = static_cast<int>(std::ceil(std::fmin(sweep, full_turn_deg) / ellipse_step_deg));
    for (int i = 1; i < steps; ++i) {
        const double t = up ? start + i * ellipse_step_deg : start - i * ellipse_step_deg;
        if (up ? !(t < end) : !(t > end)) break;
        points.push_back(at(t));
    }
    points.push_back(at(end));
    return points;
}

reader_text_record text_record(cad_pass& pass, const dxf::dxf_point& insertion, double height, double angle) {
    const double h = std::fabs(pass.stack.transform_length(height));
    reader_text_record r;
    r.height = h;
    r.char_width = text_char_width * h;
    r.gap = text_gap * h;
    r.size4 = text_size4 * h;
    const geo_point p = transformed(pass, xy(insertion));
    r.x = p.x;
    r.y = p.y;
    // The baseline turns and mirrors with the inserts around it.
    double end = angle;
    pass.stack.transform_arc_angles(angle, end);
    r.angle = angle;
    r.style = 0;
    return r;
}

void send_text(cad_pass& pass, void* layer, reader_text_record record, const std::string& utf8) {
    if (!pass.host.add_text || !pass.charge_points(1)) return;
    const std::string host_text = dxf_text_to_host(utf8);
    record.text = host_text.c_str();
    pass.host.add_text(layer, ignored_int, &record);
}

}  // namespace

void convert_line(cad_pass& pass, void* layer, const dxf::dxf_line& e) {
    std::vector<geo_point> points{xy(e.start), xy(e.end)};
    pass.stack.transform_points(points);
    if (const std::vector<double> pattern = host_dash_pattern(pass, e); !pattern.empty()) {
        if (send_dashes(pass, layer, width0_dcode(pass, layer), pattern, points)) return;
    }
    send_trace(pass, layer, points);
}

void convert_circle(cad_pass& pass, void* layer, const dxf::dxf_circle& e) {
    const geo_point c = transformed(pass, xy(e.centre));
    arc_vertex a{0.0, c.x, c.y, std::fabs(pass.stack.transform_length(e.radius) * 2.0), 0.0, full_turn_deg};
    mirror_arc_by_extrusion(a, e.extrusion.x, e.extrusion.y);
    send_arc(pass, layer, a, e);
}

void convert_arc(cad_pass& pass, void* layer, const dxf::dxf_arc& e) {
    const geo_point c = transformed(pass, xy(e.centre));
    arc_vertex a{0.0, c.x, c.y, std::fabs(pass.stack.transform_length(e.radius) * 2.0), e.start_angle * deg_per_rad,
                 e.end_angle * deg_per_rad};
    orient(a.start_angle, a.end_angle, e.counter_clockwise);
    pass.stack.transform_arc_angles(a.start_angle, a.end_angle);
    mirror_arc_by_extrusion(a, e.extrusion.x, e.extrusion.y);
    if (std::fabs(a.end_angle - a.start_angle) <= closed_arc_deg) {
        send_arc(pass, layer, a, e);
        return;
    }
    // A closed arc is a filled round dot.
    if (!pass.host.add_flash || !pass.charge_points(1)) return;
    const int32_t dcode = round_aperture_for_diameter(pass.cache, pass.host, layer, a.diameter);
    pass.host.add_flash(layer, ignored_int, dcode, dark, a.x, a.y, 0.0);
}

void convert_ellipse(cad_pass& pass, void* layer, const dxf::dxf_ellipse& e) {
    const geo_point c = xy(e.centre);
    const geo_point m = xy(e.major_axis);
    const double a_sq = m.x * m.x + m.y * m.y;
    const double a = a_sq < no_length_sq ? 0.0 : std::sqrt(a_sq);
    double phi = vector_direction_deg(c, {c.x + m.x, c.y + m.y});
    double start = e.start_param * deg_per_rad + phi, end = e.end_param * deg_per_rad + phi;
    orient(start, end, e.counter_clockwise);
    const geo_point ct = transformed(pass, c);
    if (std::fabs(e.ratio - 1.0) < circular_ratio) {
        arc_vertex arc{0.0, ct.x, ct.y, std::fabs(pass.stack.transform_length(a) * 2.0), start, end};
        pass.stack.transform_arc_angles(arc.start_angle, arc.end_angle);
        mirror_arc_by_extrusion(arc, e.extrusion.x, e.extrusion.y);
        send_arc(pass, layer, arc, e);
        return;
    }
    const double major = std::fabs(pass.stack.transform_length(a));
    pass.stack.transform_arc_angles(start, end);
    double phi_end = phi;
    pass.stack.transform_arc_angles(phi, phi_end);
    std::vector<geo_point> points = ellipse_points(ct, major, major * e.ratio, phi, start, end);
    send_trace(pass, layer, points);
}

void convert_solid(cad_pass& pass, void* layer, const dxf::dxf_solid& e) {
    if (!pass.host.add_region || !pass.charge_points(4)) return;
    geo_point p[5] = {xy(e.corners[0]), xy(e.corners[1]), xy(e.corners[3]), xy(e.corners[2]), xy(e.corners[0])};
    if (e.extrusion.z < mirrored_solid_z)
        for (geo_point& q : p) q.x = -q.x;
    pass.stack.transform_points(p);
    const bool triangle = e.corners[2].x == e.corners[3].x && e.corners[2].y == e.corners[3].y;
    pass.host.add_region(layer, ignored_int, dark, p, triangle ? 3 : 4);
}

void convert_spline(cad_pass& pass, void* layer, const dxf::dxf_spline& e) {
    constexpr int32_t closed_flag = 1;
    std::vector<geo_point> points = spline_points(e);
    if (points.empty()) return;
    if (e.flags & closed_flag) points.push_back(points.front());
    pass.stack.transform_points(points);
    send_trace(pass, layer, points);
}

void convert_text(cad_pass& pass, void* layer, const dxf::dxf_text& e) {
    if (e.text.empty()) return;
    send_text(pass, layer, text_record(pass, e.insertion, e.height, e.angle), e.text);
}

void convert_mtext(cad_pass& pass, void* layer, const dxf::dxf_mtext& e) {
    send_text(pass, layer, text_record(pass, e.insertion, e.height, e.angle), e.text);
}

}  // namespace dova::cad
