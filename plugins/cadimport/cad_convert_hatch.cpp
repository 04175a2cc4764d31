// HATCH: a solid fill becomes filled regions, its boundary loops flattened
// in the hatch's own plane and placed through the transform stack like any
// point (so a mirrored or unevenly scaled insert places it exactly). Holes
// follow the loops' nesting: the island between a loop and the loops
// directly inside it is one region whose holes are joined to its outline by
// cut-ins (a hole is never sent clear: that would erase whatever else the
// layer holds there). A pattern hatch is not painted solid: its boundary
// loops are drawn as lines, so the area stays visible without becoming
// copper.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <limits>
#include <numbers>

#include "cad_convert_p.h"
#include "cad_curves.h"

namespace dova::cad {

namespace {

using loop_points = std::vector<geo_point>;
using edge_kind = dxf::dxf_hatch_edge::edge_kind;

constexpr double rad_per_deg = std::numbers::pi / 180.0;
constexpr double full_turn = 2.0 * std::numbers::pi;
// Largest deviation of a chord from its curve once placed [in].
constexpr double chord_tolerance = 1.9685039370078743e-5;
constexpr int max_arc_steps = 3600;       // per edge: a tenth of a degree on a full turn
constexpr double straight_bulge = 1e-8;
// Points one hatch may flatten into; a hostile boundary of many curves is
// refused before it fills memory.
constexpr std::size_t max_hatch_points = 1'000'000;
// Loops one hatch may nest; their nesting is found pair by pair.
constexpr std::size_t max_hatch_loops = 10'000;
// Edge tests the nesting may take (about a second); loops side by side
// take next to none, as their boxes rule each other out.
constexpr double max_nesting_work = 3e8;
constexpr int32_t style_outer = 1;   // group 75: the outermost loops and their holes only
constexpr int32_t style_ignore = 2;  // group 75: the outermost loops only

void note(const char* text) {
    std::fputs(text, stdout);
    std::fflush(stdout);
}

// The flattening of one hatch's loops in its own coordinates. Fails (and
// the hatch is skipped) when the points would pass max_hatch_points.
class loop_flattener {
public:
    explicit loop_flattener(double scale) : scale_(scale) {}

    bool polyline(const dxf::dxf_hatch_loop& loop, loop_points& out) {
        const std::size_t n = loop.vertices.size();
        for (std::size_t i = 0; i < n; ++i) {
            const dxf::dxf_lw_vertex& v = loop.vertices[i];
            if (!add(out, {v.x, v.y})) return false;
            // The closing segment bulges only when the loop says it is closed.
            if (i + 1 == n && !loop.closed) break;
            const dxf::dxf_lw_vertex& w = loop.vertices[(i + 1) % n];
            if (std::fabs(v.bulge) <= straight_bulge || !std::isfinite(v.bulge)) continue;
            const arc_vertex a = bulge_to_arc_vertex({v.x, v.y}, {w.x, w.y}, v.bulge);
            const double r = a.diameter / 2.0;
            const double start = a.start_angle * rad_per_deg, end = a.end_angle * rad_per_deg;
            if (!arc({a.x, a.y}, r, r, 0.0, start, end, false, out)) return false;
        }
        return true;
    }

    bool edges(const dxf::dxf_hatch_loop& loop, loop_points& out) {
        for (const dxf::dxf_hatch_edge& e : loop.edges) {
            bool ok = true;
            switch (e.type) {
            case edge_kind::line: ok = add(out, {e.start.x, e.start.y}) && add(out, {e.end.x, e.end.y}); break;
            case edge_kind::arc: ok = arc_edge(e, out); break;
            case edge_kind::ellipse: ok = ellipse_edge(e, out); break;
            case edge_kind::spline: ok = spline_edge(e, out); break;
            }
            if (!ok) return false;
        }
        return true;
    }

private:
    bool add(loop_points& out, geo_point p) {
        if (++count_ > max_hatch_points) return false;
        if (!out.empty() && out.back().x == p.x && out.back().y == p.y) return true;
        out.push_back(p);
        return true;
    }

    // Stored angles of an edge [degrees] as a sweep in radians: counter-
    // clockwise from start to end, or (a clockwise edge, whose angles are
    // stored as their complements) clockwise from -start to -end.
    static void edge_span(const dxf::dxf_hatch_edge& e, double& start, double& end) {
        double sweep = std::fmod(e.end_angle - e.start_angle, 360.0);
        if (sweep < 0.0) sweep += 360.0;
        if (sweep == 0.0 && e.end_angle != e.start_angle) sweep = 360.0;
        sweep *= rad_per_deg;
        start = (e.counter_clockwise ? e.start_angle : -e.start_angle) * rad_per_deg;
        end = e.counter_clockwise ? start + sweep : start - sweep;
    }

    bool arc_edge(const dxf::dxf_hatch_edge& e, loop_points& out) {
        double start = 0.0, end = 0.0;
        edge_span(e, start, end);
        return arc({e.start.x, e.start.y}, e.radius, e.radius, 0.0, start, end, false, out);
    }

    bool ellipse_edge(const dxf::dxf_hatch_edge& e, loop_points& out) {
        const double a = std::hypot(e.end.x, e.end.y);
        const double ratio = e.radius;
        double start = 0.0, end = 0.0;
        edge_span(e, start, end);
        return arc({e.start.x, e.start.y}, a, a * ratio, std::atan2(e.end.y, e.end.x), start, end, true, out);
    }

    bool spline_edge(const dxf::dxf_hatch_edge& e, loop_points& out) {
        if (e.control_points.empty()) {
            // Fit points alone: the curve passes through them.
            for (const dxf::dxf_point& p : e.fit_points)
                if (!add(out, {p.x, p.y})) return false;
            return true;
        }
        std::vector<geo_point> control;
        control.reserve(e.control_points.size());
        for (const dxf::dxf_point& p : e.control_points) control.push_back({p.x, p.y});
        for (const geo_point& p : sample_bspline(control, e.knots, e.degree + 1))
            if (!add(out, p)) return false;
        return true;
    }

    // Points of an elliptic arc with semi-axes a (along phi) and b, from
    // t0 to t1 [radians]; the ends are angles about the centre when
    // by_angle (the parameter then follows from the axis ratio), else
    // parameters.
    bool arc(geo_point c, double a, double b, double phi, double t0, double t1, bool by_angle, loop_points& out) {
        if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(t0) || !std::isfinite(t1)) return false;
        if (by_angle && a > 0.0 && b > 0.0) {
            const double ratio = b / a;
            const double p0 = std::atan2(std::sin(t0) / ratio, std::cos(t0));
            double p1 = std::atan2(std::sin(t1) / ratio, std::cos(t1));
            // Keep the direction and the number of turns of the angles.
            const double sweep = t1 - t0;
            double ps = p1 - p0;
            if (sweep > 0.0) {
                while (ps <= 0.0) ps += full_turn;
                if (sweep >= full_turn - 1e-12) ps = full_turn;
            } else if (sweep < 0.0) {
                while (ps >= 0.0) ps -= full_turn;
                if (sweep <= -full_turn + 1e-12) ps = -full_turn;
            }
            t0 = p0;
            t1 = p0 + ps;
        }
        const double r = std::fabs(std::max(std::fabs(a), std::fabs(b)) * scale_);
        const double sweep = std::fmin(std::fabs(t1 - t0), full_turn);
        double step = r > chord_tolerance ? 2.0 * std::acos(1.0 - chord_tolerance / r) : std::numbers::pi / 2.0;
        if (!(step > 0.0)) step = full_turn / max_arc_steps;
        const int steps = std::clamp(static_cast<int>(std::ceil(sweep / step)), 1, max_arc_steps);
        const double dt = (t1 > t0 ? sweep : -sweep) / steps;
        const double cp = std::cos(phi), sp = std::sin(phi);
        for (int i = 0; i <= steps; ++i) {
            const double t = t0 + dt * i;
            const double x = a * std::cos(t), y = b * std::sin(t);
            if (!add(out, {c.x + x * cp - y * sp, c.y + x * sp + y * cp})) return false;
        }
        return true;
    }

    double scale_;
    std::size_t count_ = 0;
};

double signed_area(const loop_points& p) {
    double s = 0.0;
    for (std::size_t i = 0, n = p.size(); i < n; ++i) {
        const geo_point& a = p[i];
        const geo_point& b = p[(i + 1) % n];
        s += a.x * b.y - b.x * a.y;
    }
    return s / 2.0;
}

geo_rect bounds(const loop_points& p) {
    geo_rect r = geo_rect_empty;
    for (const geo_point& q : p)
        r = {std::min(r.x1, q.x), std::min(r.y1, q.y), std::max(r.x2, q.x), std::max(r.y2, q.y)};
    return r;
}

bool within(const geo_rect& inner, const geo_rect& outer) {
    return inner.x1 >= outer.x1 && inner.y1 >= outer.y1 && inner.x2 <= outer.x2 && inner.y2 <= outer.y2;
}

// Even-odd point in polygon.
bool inside(geo_point p, const loop_points& poly) {
    bool in = false;
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const geo_point& a = poly[i];
        const geo_point& b = poly[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

struct placed_loop {
    loop_points points;  // placed, without the closing point
    geo_rect box;
    int depth = 0;       // loops around it
    int parent = -1;     // the innermost loop around it
};

// Each loop's depth and innermost enclosing loop; false, with nothing
// nested, when that would take more than max_nesting_work edge tests (a
// hostile hatch of thousands of loops each boxed inside all the others).
bool nest(std::vector<placed_loop>& loops) {
    // Weighed from the boxes first, so that a refused hatch costs no tests.
    double work = 0.0;
    for (std::size_t i = 0; i < loops.size(); ++i)
        for (std::size_t j = 0; j < loops.size(); ++j)
            if (i != j && within(loops[i].box, loops[j].box)) work += static_cast<double>(loops[j].points.size());
    if (work > max_nesting_work) return false;
    for (std::size_t i = 0; i < loops.size(); ++i) {
        double parent_area = 0.0;
        for (std::size_t j = 0; j < loops.size(); ++j) {
            if (i == j || !within(loops[i].box, loops[j].box)) continue;
            if (!inside(loops[i].points.front(), loops[j].points)) continue;
            ++loops[i].depth;
            const double area = std::fabs(signed_area(loops[j].points));
            if (loops[i].parent < 0 || area < parent_area) loops[i].parent = static_cast<int>(j), parent_area = area;
        }
    }
    return true;
}

// One island: its outline counter-clockwise, then each hole clockwise,
// joined to the outline's first point by a cut-in there and back.
std::vector<geo_point> island_region(const placed_loop& outline, const std::vector<const placed_loop*>& holes) {
    std::vector<geo_point> out(outline.points);
    if (signed_area(out) < 0.0) std::reverse(out.begin(), out.end());
    const geo_point start = out.front();
    out.push_back(start);
    for (const placed_loop* h : holes) {
        loop_points ring(h->points);
        if (signed_area(ring) > 0.0) std::reverse(ring.begin(), ring.end());
        // The cut-in goes to the hole's point nearest the outline's start.
        std::size_t near = 0;
        double best = std::numeric_limits<double>::infinity();
        for (std::size_t k = 0; k < ring.size(); ++k) {
            const double d = std::hypot(ring[k].x - start.x, ring[k].y - start.y);
            if (d < best) best = d, near = k;
        }
        std::rotate(ring.begin(), ring.begin() + static_cast<std::ptrdiff_t>(near), ring.end());
        out.insert(out.end(), ring.begin(), ring.end());
        out.push_back(ring.front());
        out.push_back(start);
    }
    return out;
}

bool all_finite(const loop_points& p) {
    return std::all_of(p.begin(), p.end(), [](const geo_point& q) { return std::isfinite(q.x) && std::isfinite(q.y); });
}

// How much the stack enlarges a length at most: chords are chosen from it.
double placement_scale(const cad_pass& pass) {
    geo_point p[3] = {{0.0, 0.0}, {1.0, 0.0}, {0.0, 1.0}};
    pass.stack.transform_points(p);
    const double k = std::max(std::hypot(p[1].x - p[0].x, p[1].y - p[0].y), std::hypot(p[2].x - p[0].x, p[2].y - p[0].y));
    return std::isfinite(k) && k > 0.0 ? k : 1.0;
}

}  // namespace

void convert_hatch(cad_pass& pass, void* layer, const dxf::dxf_hatch& e) {
    if (e.loops.empty()) return;
    if (e.loops.size() > max_hatch_loops) {
        note("DXF: a HATCH of more than 10000 boundary loops skipped\n");
        return;
    }
    loop_flattener flatten(placement_scale(pass));
    std::vector<placed_loop> loops;
    bool dropped = false;
    for (const dxf::dxf_hatch_loop& l : e.loops) {
        placed_loop p;
        if (!(l.is_polyline() ? flatten.polyline(l, p.points) : flatten.edges(l, p.points))) {
            note("DXF: a HATCH whose boundary flattens into more than 1000000 points skipped\n");
            return;
        }
        // A loop that ends where it starts needs no closing point.
        if (p.points.size() > 1 && p.points.front().x == p.points.back().x && p.points.front().y == p.points.back().y)
            p.points.pop_back();
        pass.stack.transform_points(p.points);
        if (p.points.size() < 3 || !all_finite(p.points)) {
            dropped = dropped || !p.points.empty();
            continue;
        }
        p.box = bounds(p.points);
        loops.push_back(std::move(p));
    }
    if (dropped) note("DXF: a HATCH boundary loop of fewer than 3 points or of a value out of range skipped\n");
    if (loops.empty()) return;

    if (!e.solid) {
        // A pattern is not copper: the boundary shows where it lies.
        if (!pass.host.add_trace) return;
        const int32_t dcode = width0_dcode(pass, layer);
        for (placed_loop& l : loops) {
            l.points.push_back(l.points.front());
            if (!pass.charge_points(l.points.size())) return;
            pass.host.add_trace(layer, ignored_int, dcode, dark, l.points.data(), static_cast<int32_t>(l.points.size()));
        }
        return;
    }
    if (!pass.host.add_region) return;
    if (!nest(loops)) {
        note("DXF: a HATCH whose boundary loops nest too deeply to sort out skipped\n");
        return;
    }
    const int deepest = e.style == style_ignore ? 0 : e.style == style_outer ? 1 : INT32_MAX;
    for (std::size_t i = 0; i < loops.size(); ++i) {
        const placed_loop& l = loops[i];
        if (l.depth % 2 != 0 || l.depth > deepest) continue;
        std::vector<const placed_loop*> holes;
        for (const placed_loop& h : loops)
            if (h.parent == static_cast<int>(i) && h.depth == l.depth + 1 && h.depth <= deepest) holes.push_back(&h);
        std::vector<geo_point> region = island_region(l, holes);
        if (!pass.charge_points(region.size())) return;
        pass.host.add_region(layer, ignored_int, dark, region.data(), static_cast<int32_t>(region.size()));
    }
}

}  // namespace dova::cad
