#pragma once

// What every arc routine shares: the reading of a raster_arc record, its end
// points and boxes, and the octant-bounded midpoint circle ("the walk").
// Coordinates are pixels; angles degrees counter-clockwise from +x.

#include <cmath>
#include <cstdint>

#include "common/raster_canvas.h"
#include "pixels_p.h"
#include "shapes.h"

namespace dova::raster {

inline constexpr double degrees_to_radians = 0.017453292519943295;
inline constexpr double min_sweep_deg = 1e-10;  // a smaller sweep is no arc
// Angles beyond this (or not finite) make a record a plain vertex: the
// turn arithmetic below has no meaning for them and must not spin.
inline constexpr double max_angle_deg = 1e9;

inline bool usable_angles(double a, double b) {
    return std::isfinite(a) && std::isfinite(b) && std::abs(a) <= max_angle_deg && std::abs(b) <= max_angle_deg;
}

inline i64 arc_radius(const raster_arc& a) { return (static_cast<i64>(a.diameter) + 1) / 2; }
// The margin by which the boxes grow for the width: at least the pen's
// reach (pen_p.h), so a box never cuts a stroke.
inline i64 arc_half_width(const raster_arc& a) { return (static_cast<i64>(a.width) + 1) / 2; }

inline bool has_sweep(const raster_arc& a) {
    return usable_angles(a.start, a.end) && std::abs(a.end - a.start) >= min_sweep_deg;
}
inline bool is_arc(const raster_arc& a) { return a.diameter >= 1 && has_sweep(a); }

// An offset rounded half away from zero, with |v| <= 0.1 taken as 0.
inline i64 round_offset(double v) {
    if (v > 0.1) return static_cast<i64>(std::trunc(v + 0.5));
    if (v < -0.1) return static_cast<i64>(std::trunc(v - 0.5));
    return 0;
}

struct offset {
    i64 dx = 0;
    i64 dy = 0;
};

inline offset offset_at(i64 r, double angle_deg) {
    const double t = angle_deg * degrees_to_radians;
    return {round_offset(static_cast<double>(r) * std::cos(t)), round_offset(static_cast<double>(r) * std::sin(t))};
}

struct point {
    i64 x = 0;
    i64 y = 0;
};

struct end_pair {
    point start;
    point end;
};

// Start and end point of the record's centre line; a plain vertex gives
// (x, y) twice.
end_pair arc_end_points(const raster_arc& a);
// The two rounded offsets from the centre, without the plain-vertex test.
struct offset_pair {
    offset start;
    offset end;
};
offset_pair arc_end_offsets(const raster_arc& a);
// The way an even pen at an end grows: away from the centre, so its extra
// pixel joins the band's outer side.
inline pen_growth outward(const offset& o) { return {o.dx < 0 ? -1 : 1, o.dy < 0 ? -1 : 1}; }

// The same record with another diameter or other angles.
inline raster_arc with_diameter(raster_arc a, i64 d) {
    a.diameter = static_cast<int32_t>(std::clamp<i64>(d, INT32_MIN, INT32_MAX));
    return a;
}

struct arc_box {
    i64 left;
    i64 top;  // the largest row
    i64 right;
    i64 bottom;
};

// Box of a path: end points and the quadrant points at radius r + h + 2,
// grown by the largest half width. The thin box takes radius r, no growth.
arc_box arc_bounds(const raster_arc* a, int64_t n);
arc_box arc_bounds_thin(const raster_arc* a, int64_t n);

// Whether a box can touch the picture drawn on.
inline bool box_touches(const raster_canvas& t, const arc_box& b) {
    return !(std::min<i64>(b.right, t.column_count - 1) < 0 || std::max<i64>(b.left, 0) > t.column_count ||
             std::min<i64>(b.top, t.row_count - 1) < 0 || std::max<i64>(b.bottom, 0) > t.row_count);
}

// Raises a <= b together by whole turns until a >= 0.
inline void raise_to_positive(double& a, double& b) {
    if (a < -3600) {
        const double k = std::ceil(-a / 360);
        a += 360 * k;
        b += 360 * k;
    }
    while (a < 0) {
        a += 360;
        b += 360;
    }
}

// ---- the walk ----

enum octant_flag : uint32_t {
    oct_from = 1,      // drawing starts at the from point
    oct_until = 2,     // drawing stops after the until point
    oct_whole = 4,     // the whole octant is drawn (stored alone)
    oct_started = 16,
    oct_ended = 32,
    oct_pending = 64,
};

struct octant_bound {
    uint32_t flags = 0;
    offset from;
    offset until;
    offset saved;
};

enum class start_rule {
    first_match,  // start at the first point matching the from point
    deferred,     // start at the last point of a run of matching points
};

struct walk_options {
    start_rule rule = start_rule::first_match;
    bool reduce_angles = false;          // also take whole turns off while a > 360
    bool single_pixel_shortcut = false;  // an arc within one row of one octant is its until point
};

// The octant tables of one walk, with its radius.
struct walk_plan {
    i64 r = 0;
    octant_bound first[8];
    octant_bound second[8];
    bool use_second = false;
    bool single_pixel = false;  // the shortcut applies: only `shortcut` is drawn
    int shortcut_octant = 0;
    offset shortcut;
};

// Sets up the bounds of the arc from start to end on the circle of this
// diameter; false when nothing is walked (no sweep or diameter below 1).
bool plan_walk(i64 diameter, double start, double end, const walk_options& opt, walk_plan& plan);

// The point of octant k at walk step (x, y).
inline offset octant_point(int k, i64 x, i64 y) {
    switch (k) {
        case 0: return {y, x};
        case 1: return {x, y};
        case 2: return {-x, y};
        case 3: return {-y, x};
        case 4: return {-y, -x};
        case 5: return {-x, -y};
        case 6: return {x, -y};
        default: return {y, -x};
    }
}

inline bool bound_match(const offset& p, const offset& q) {
    return p.dy == q.dy && std::abs(p.dx - q.dx) <= 1;
}

// The bound rule of one octant for its point p.
template <class Visit>
void apply_bound(octant_bound& b, int k, const offset& p, start_rule rule, Visit& visit) {
    const uint32_t f = b.flags;
    if (f == oct_whole) {
        visit(k, p.dx, p.dy);
        return;
    }
    if (f & oct_from) {
        if (!(f & oct_started)) {
            if (rule == start_rule::first_match) {
                if (bound_match(p, b.from)) {
                    b.flags |= oct_started;
                    visit(k, p.dx, p.dy);
                }
            } else if (bound_match(p, b.from)) {
                b.saved = p;
                b.flags |= oct_pending;
            } else if (f & oct_pending) {
                b.flags |= oct_started;
                visit(k, b.saved.dx, b.saved.dy);
                visit(k, p.dx, p.dy);
            }
            return;
        }
        if (!(f & oct_until)) {
            visit(k, p.dx, p.dy);
        } else if (!(f & oct_ended)) {
            visit(k, p.dx, p.dy);
            if (bound_match(p, b.until)) b.flags |= oct_ended;
        }
        return;
    }
    if ((f & oct_until) && !(f & oct_ended)) {
        visit(k, p.dx, p.dy);
        if (bound_match(p, b.until)) b.flags |= oct_ended;
    }
}

// Rows that matter to a visitor: points on other rows are skipped on large
// circles, where only the steps near the rows and near the bounds are run.
struct row_window {
    i64 cy;      // the walk's centre row
    i64 bottom;  // rows bottom..top matter
    i64 top;
};

// Steps of a large walk that must be run, as sorted disjoint [lo, hi] ranges
// of the step counter x: those whose points can reach the row window and
// those where a bound can match (and the step after).
struct step_ranges {
    i64 lo[64];
    i64 hi[64];
    int n = 0;
};
void plan_steps(const walk_plan& plan, const row_window& rows, step_ranges& out);

// Circles below this radius walk every step.
inline constexpr i64 walk_every_step_below = 4096;

// Runs the midpoint circle and hands every point that its octant's bound
// rule lets through to visit(octant, dx, dy). Points off the row window
// may be left out.
template <class Visit>
void run_walk(walk_plan& plan, start_rule rule, const row_window& rows, Visit&& visit,
              i64 every_step_below = walk_every_step_below) {
    if (plan.single_pixel) {
        visit(plan.shortcut_octant, plan.shortcut.dx, plan.shortcut.dy);
        return;
    }
    // Octants without flags never draw; the others keep their order.
    octant_bound* active[16];
    int active_octant[16];
    int n_active = 0;
    for (octant_bound* table : {plan.second, plan.first}) {
        if (table == plan.second && !plan.use_second) continue;
        for (int k = 0; k < 8; ++k) {
            if (table[k].flags == 0) continue;
            active[n_active] = &table[k];
            active_octant[n_active++] = k;
        }
    }
    const auto step = [&](i64 x, i64 y) {
        for (int i = 0; i < n_active; ++i)
            apply_bound(*active[i], active_octant[i], octant_point(active_octant[i], x, y), rule, visit);
    };
    const i64 r = plan.r;
    if (r < every_step_below) {
        i64 x = 0, y = r, d = 3 - 2 * r;
        while (y >= x) {
            step(x, y);
            if (d >= 0) {
                d += 4 * (x - y) + 10;
                --y;
            } else {
                d += 4 * x + 6;
            }
            ++x;
        }
        return;
    }
    // Between the ranges no bound can match, so every octant keeps drawing
    // or keeps not drawing, and none of its points reaches the rows.
    step_ranges ranges;
    plan_steps(plan, rows, ranges);
    for (int i = 0; i < ranges.n; ++i) {
        for (i64 x = ranges.lo[i]; x <= ranges.hi[i]; ++x) {
            const i64 y = midpoint_walk_y(r, x);
            if (y < x) return;
            step(x, y);
        }
    }
}

}  // namespace dova::raster
