#include "ipc_poly.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace dova::ipc {
namespace {

// Below this a point is taken to sit on the centre [file units].
constexpr double on_centre = 1e-10;
constexpr double deg = std::numbers::pi / 180.0;
// At most one step per degree, a full turn at most; at least one per
// quarter turn, so a circle far smaller than the tolerance keeps its place.
constexpr int max_arc_steps = 360;
constexpr double min_steps_per_degree = 1.0 / 90.0;

// The steps over span [degrees] of a circle of radius r that keep every
// chord within tolerance of the arc.
int arc_steps(double span, double r, double tolerance) {
    const double ceiling = std::min<double>(max_arc_steps, std::floor(span) + 1);
    double per_step = 2 * std::numbers::pi;  // [radians]
    if (tolerance > 0 && tolerance < r) per_step = 2 * std::acos(1 - tolerance / r);
    else if (!(tolerance > 0)) per_step = 0;
    const double wanted = per_step > 0 ? std::ceil(span * deg / per_step) : ceiling;
    const double floor_steps = std::ceil(span * min_steps_per_degree);
    return static_cast<int>(std::clamp(std::max(wanted, floor_steps), 1.0, ceiling));
}

double angle_deg(double dx, double dy) {
    if (std::abs(dx) < on_centre && std::abs(dy) < on_centre) return 0;
    const double a = std::atan2(dy, dx) / deg;
    return a < 0 ? a + 360 : a;
}

void add_curve(const ipc_vertex& from, const ipc_vertex& v, double tolerance, std::vector<geo_point>& out) {
    const double start = angle_deg(from.x - v.cx, from.y - v.cy);
    double end = angle_deg(v.x - v.cx, v.y - v.cy);
    const double r = std::hypot(v.x - v.cx, v.y - v.cy);
    if (!std::isfinite(start) || !std::isfinite(end) || !std::isfinite(r)) return;
    // The same start and end angle is a full turn in the curve's direction.
    if (v.clockwise) {
        if (end >= start) end -= 360;
    } else if (end <= start) {
        end += 360;
    }
    const double span = std::abs(end - start);
    const int n = arc_steps(span, r, tolerance);
    // Each point is the previous one turned by one step about the centre;
    // over at most 360 steps the rounding stays far below 1e-12.
    const double step = (end - start) / n * deg;
    const double cs = std::cos(step), sn = std::sin(step);
    double c = std::cos(start * deg), s = std::sin(start * deg);
    out.reserve(out.size() + static_cast<std::size_t>(n) + 1);
    for (int k = 0; k <= n; ++k) {
        const geo_point p{v.cx + r * c, v.cy + r * s};
        if (std::isfinite(p.x) && std::isfinite(p.y)) out.push_back(p);
        const double next_c = c * cs - s * sn;
        s = s * cs + c * sn;
        c = next_c;
    }
}

ipc_vertex read_vertex(const xml_element& e, bool curve) {
    ipc_vertex v;
    v.x = attr_double(e, "x");
    v.y = attr_double(e, "y");
    if (curve) {
        v.curve = true;
        v.cx = attr_double(e, "centerX");
        v.cy = attr_double(e, "centerY");
        v.clockwise = attr_flag(e, "clockwise");
    }
    return v;
}

bool fill_of(const ipc_reader_context& ctx, const xml_element& e) {
    bool filled = false;
    for_each_child(e, [&](const xml_element& c) {
        if (is(c, "FillDesc")) {
            const std::string* p = attr_text(c, "fillProperty");
            filled = p && *p == "FILL";
        } else if (is(c, "FillDescRef")) {
            const std::string* id = attr_text(c, "id");
            filled = id && ctx.filled(*id);
        }
    });
    return filled;
}

}  // namespace

std::vector<geo_point> ipc_flatten_vertices(std::span<const ipc_vertex> vertices, double tolerance) {
    std::vector<geo_point> out;
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const ipc_vertex& v = vertices[i];
        if (v.curve && i > 0) add_curve(vertices[i - 1], v, tolerance, out);
        else out.push_back({v.x, v.y});
    }
    return out;
}

double ipc_chord_tolerance(const ipc_reader_context& ctx) { return ipc_chord_tolerance_in / ctx.unit_factor(); }

double ipc_line_width(const ipc_reader_context& ctx, const xml_element& e, double fallback) {
    double width = fallback;
    for_each_child(e, [&](const xml_element& c) {
        if (is(c, "LineDesc")) {
            width = attr_double(c, "lineWidth", width);
        } else if (is(c, "LineDescRef")) {
            const std::string* id = attr_text(c, "id");
            if (const auto w = id ? ctx.line_width(*id) : std::nullopt) width = *w;
        }
    });
    return width;
}

ipc_poly_element ipc_read_poly_element(const ipc_reader_context& ctx, const xml_element& e, double line_width) {
    std::vector<ipc_vertex> vertices;
    for_each_child(e, [&](const xml_element& c) {
        if (is(c, "PolyBegin") || is(c, "PolyStepSegment")) vertices.push_back(read_vertex(c, false));
        else if (is(c, "PolyStepCurve")) vertices.push_back(read_vertex(c, true));
    });
    ipc_poly_element poly;
    poly.points = ipc_flatten_vertices(vertices, ipc_chord_tolerance(ctx));
    poly.line_width = ipc_line_width(ctx, e, line_width);
    poly.filled = fill_of(ctx, e);
    return poly;
}

}  // namespace dova::ipc
