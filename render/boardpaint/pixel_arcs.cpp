/*
 * Turns arcs into polylines with points at multiples of an angular step. Where the step depends on
 * size, chord_angle gives the widest allowed chord, a ladder rounds it down, grid_base finds the
 * first multiple and walk writes the points. Angles are not wrapped: a larger end angle means
 * counter-clockwise, so 350 to 10 runs 340 degrees clockwise.
 */
#include "pixel_arcs.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace dova::paint {

namespace {

constexpr double sweep_epsilon = 1e-10;        // below this an arc is a plain vertex
constexpr double coincident = 1e-6;            // flattened points closer than this coincide
constexpr double chord_sagitta_in = 1.9685039370078743e-5;  // half a micrometre in inches
constexpr double deg = std::numbers::pi / 180.0;

struct arc_frame {
    double x, y, r;
    geo_point at(double angle) const { return {x + r * std::cos(angle * deg), y + r * std::sin(angle * deg)}; }
};

// Equal angles mean no sweep, so a full circle must be given as 0 to 360, not 0 to 0.
bool degenerate(const arc_vertex& a) {
    return std::fabs(a.end_angle - a.start_angle) < sweep_epsilon || std::max(a.diameter, 0.0) < sweep_epsilon;
}

// Raw chord angle [degrees] for a sagitta on radius r.
double chord_angle(double r, double sagitta) {
    // For r = 1 and half a micrometre the chord spans about 0.72 degrees, so the ladders pick 0.5.
    // A sagitta of 2r or more clamps to -1, a full 360.
    const double c = std::clamp((r - sagitta) / r, -1.0, 1.0);
    return std::max(2.0 * std::acos(c) / deg, 0.0);
}

double cut_step(double step) { return std::trunc(step * 10) / 10; }

// Grid base of the flattening: the grid angle at or just past the start.
double grid_base(double start, double end, double h) {
    // With h = 5, start 12 gives 15 and -12 gives -10, since trunc already moves a negative start
    // forward. Start -10 gives -10 itself, which walk drops as a repeat.
    if (end > start) return start >= -sweep_epsilon ? (std::trunc(start / h) + 1) * h : std::trunc(start / h) * h;
    return start > sweep_epsilon ? std::trunc(start / h) * h : (std::trunc(start / h) - 1) * h;
}

bool near(const geo_point& a, const geo_point& b) {
    return std::fabs(a.x - b.x) < coincident && std::fabs(a.y - b.y) < coincident;
}

// Start point, grid points from `first` by h while before the end and the
// count stays below `grid_limit`, then the end point unless it coincides.
int32_t walk(const arc_vertex& a, const arc_frame& f, double first, double h, int32_t grid_limit, geo_point* out) {
    const bool ccw = a.end_angle > a.start_angle;
    int32_t n = 0;
    out[n++] = f.at(a.start_angle);
    // k * h avoids the rounding drift of a running sum. Repeats leave n alone while k advances, so
    // the end angle is still reached; stopping at grid_limit keeps a slot for the end point.
    for (int32_t k = 0; n < grid_limit; ++k) {
        const double g = ccw ? first + k * h : first - k * h;
        if (ccw ? g >= a.end_angle : g <= a.end_angle) break;
        const geo_point p = f.at(g);
        if (!near(p, out[n - 1])) out[n++] = p;
    }
    const geo_point e = f.at(a.end_angle);
    if (!near(e, out[n - 1])) out[n++] = e;
    return n;
}

}  // namespace

int32_t arc_centre_points(const arc_vertex& a, geo_point* out, double pixel_size) {
    const arc_frame f{a.x, a.y, std::max(a.diameter, 0.0) / 2};
    if (degenerate(a) || pixel_size > f.r) {
        out[0] = f.at(a.start_angle);
        return 1;
    }
    const double raw = chord_angle(f.r, chord_sagitta_in);
    const double step = raw > 5 ? 5 : raw > 2 ? 2 : raw > 1 ? 1 : raw > 0.5 ? 0.5 : raw > 0.2 ? 0.2 : 0.1;
    const double h = cut_step(step);
    const bool ccw = a.end_angle > a.start_angle;
    const double g0 = grid_base(a.start_angle, a.end_angle, h);
    // The first grid angle is passed over: start 12 with step 5 gives 12, 20, 25.
    return walk(a, f, ccw ? g0 + h : g0 - h, h, max_arc_points - 1, out);
}

int32_t arc_vertex_pixel_points(double scale, const arc_vertex& a, geo_point* out, double cap) {
    const arc_frame f{a.x, a.y, std::max(a.diameter, 0.0) / 2};
    if (degenerate(a)) {
        out[0] = f.at(a.start_angle);
        return 1;
    }
    // An arc under 3 pixels across after rounding becomes one chord: 2.4 pixels gives two points,
    // 2.6 is flattened.
    if (std::trunc(std::max(a.diameter, 0.0) / scale + 0.5) < 3) {
        out[0] = f.at(a.start_angle);
        out[1] = f.at(a.end_angle);
        return 2;
    }
    const double raw = chord_angle(f.r, std::min(chord_sagitta_in, cap));
    static constexpr double ladder[] = {90, 20, 10, 5, 2, 1, 0.5, 0.2};
    double step = 0.1;
    for (double s : ladder)
        if (raw > s) {
            step = s;
            break;
        }
    const double h = cut_step(step);
    return walk(a, f, grid_base(a.start_angle, a.end_angle, h), h, max_arc_points - 1, out);
}

int32_t arc_points_by_step(const arc_vertex& a, geo_point* out, double step) {
    const arc_frame f{a.x, a.y, std::max(a.diameter, 0.0) / 2};
    if (degenerate(a)) {
        out[0] = f.at(a.start_angle);
        return 1;
    }
    // The floor of 0.1 keeps h above zero, which grid_base divides by.
    const double h = cut_step(std::max(step, 0.1));
    return walk(a, f, grid_base(a.start_angle, a.end_angle, h), h, max_step_points - 1, out);
}

int32_t arc_path_pixel_points(double scale, const arc_vertex* arcs, int32_t count, geo_point* out) {
    int32_t n = 0;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t got = arc_vertex_pixel_points(scale, arcs[i], out + n, scale);
        if (got > 0)
            n += got;
        else
            out[n++] = {arcs[i].x, arcs[i].y};
    }
    return n;
}

void arc_path_pixel_points(double scale, const arc_vertex* arcs, int32_t count, std::vector<geo_point>& out) {
    std::vector<geo_point> one(max_arc_points);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t got = arc_vertex_pixel_points(scale, arcs[i], one.data(), scale);
        if (got > 0)
            out.insert(out.end(), one.begin(), one.begin() + got);
        else
            out.push_back({arcs[i].x, arcs[i].y});
    }
}

void rotate_point_array(geo_point* p, int32_t count, double angle) {
    if (count <= 0) return;
    const double c = std::cos(angle * deg), s = std::sin(angle * deg);
    // The new point is built from the old x and y before it is stored, so turning in place works.
    for (int32_t i = 0; i < count; ++i) p[i] = {p[i].x * c - p[i].y * s, p[i].x * s + p[i].y * c};
}

}  // namespace dova::paint
