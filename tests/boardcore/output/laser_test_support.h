#pragma once

#include <cmath>
#include <numbers>
#include <vector>

#include "common/geo_types.h"
#include "geometry/shape.h"
#include "output/laser/stencil_job.h"

// Helpers of the laser path tests: shapes made in one call, and cut paths
// traced back into point chains by the tests' own arc sampling (so the
// checks do not lean on the kernel's flattening).
namespace laser_test {

using dova::boardcore::cut_path;
using dova::boardcore::cut_step;
using dova::boardcore::shape_value;

inline shape_value polygon(const std::vector<geo_point>& p) {
    shape_value s;
    s.set_polygon(p.data(), static_cast<int>(p.size()));
    return s;
}
inline shape_value arc_polygon(const std::vector<arc_vertex>& v) {
    shape_value s;
    s.set_arc_polygon(v.data(), static_cast<int>(v.size()));
    return s;
}
inline shape_value center_rect(geo_point c, double w, double h) {
    shape_value s;
    s.set_center_rect(c, w, h);
    return s;
}
inline shape_value rect(geo_rect r) {
    shape_value s;
    s.set_rect(r);
    return s;
}
inline shape_value circle(geo_point c, double d) {
    shape_value s;
    s.set_circle(c, d);
    return s;
}
inline shape_value track(double w, double h, geo_point a, geo_point b, int rect_pen) {
    shape_value s;
    s.set_track(w, h, a, b, rect_pen);
    return s;
}

// A w by h rectangle about c with corners of radius r, as four
// counter-clockwise quarter arcs (the straight sides join them).
inline std::vector<arc_vertex> rounded_rect(geo_point c, double w, double h, double r) {
    const double x1 = c.x - w / 2 + r, x2 = c.x + w / 2 - r, y1 = c.y - h / 2 + r, y2 = c.y + h / 2 - r;
    return {{0, x2, y1, 2 * r, 270, 360}, {0, x2, y2, 2 * r, 0, 90}, {0, x1, y2, 2 * r, 90, 180},
            {0, x1, y1, 2 * r, 180, 270}};
}

inline double distance(geo_point a, geo_point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Points of the arc about c from a to b, sweeping sweep_deg (signed), every
// step_deg at most; a excluded, b included.
inline void sample_arc(geo_point c, geo_point a, double sweep_deg, double step_deg, std::vector<geo_point>& out) {
    const double r = distance(a, c);
    const double a0 = std::atan2(a.y - c.y, a.x - c.x);
    const int n = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep_deg) / step_deg)));
    for (int i = 1; i <= n; ++i) {
        const double t = a0 + sweep_deg * std::numbers::pi / 180.0 * i / n;
        out.push_back({c.x + r * std::cos(t), c.y + r * std::sin(t)});
    }
}

// The sweep [deg] from a to b about c, in the direction the radius step's
// sign gives (negative radius: counter-clockwise); a full turn when the
// ends meet.
inline double arc_sweep(geo_point c, geo_point a, geo_point b, double radius_value) {
    double s = (std::atan2(b.y - c.y, b.x - c.x) - std::atan2(a.y - c.y, a.x - c.x)) * 180.0 / std::numbers::pi;
    const bool ccw = radius_value < 0;
    if (ccw && s <= 1e-9) s += 360.0;
    if (!ccw && s >= -1e-9) s -= 360.0;
    return s;
}

// The points a path runs through after its first move, lines as their
// ends and arcs sampled every step_deg. The move point itself is not
// included.
inline std::vector<geo_point> traced_points(const cut_path& path, size_t from, double step_deg = 0.5) {
    std::vector<geo_point> out;
    geo_point cur{path[from].x, path[from].y};
    for (size_t i = from + 1; i < path.size(); ++i) {
        const cut_step& s = path[i];
        if (s.code == dova::boardcore::CUT_MOVE) break;
        if (s.code == dova::boardcore::CUT_LINE) {
            cur = {s.x, s.y};
            out.push_back(cur);
        } else if (s.code == dova::boardcore::CUT_ARC_END && i + 2 < path.size()) {
            const geo_point end{s.x, s.y}, centre{path[i + 1].x, path[i + 1].y};
            sample_arc(centre, cur, arc_sweep(centre, cur, end, path[i + 2].x), step_deg, out);
            cur = end;
            i += 2;
        }
    }
    return out;
}

}  // namespace laser_test
