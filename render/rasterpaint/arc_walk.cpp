/*
 * Works out end points, bounding boxes and the octant bounds of a midpoint circle walk from arc
 * records. plan_walk turns two angles into a walk_plan, which run_walk steps through; on large
 * radii run_walk first asks plan_steps which steps can matter. The octant flags in a plan also
 * hold the progress of the walk, so callers build a new plan for each one.
 */
#include <algorithm>

#include "arc_walk_p.h"

namespace dova::raster {
namespace {

constexpr double per_45_deg = 0.022222222222222223;  // 1/45
constexpr double per_90_deg = 0.011111111111111112;  // 1/90
constexpr double full_turn_deg = 359.9999;           // a longer sweep draws the whole circle

// Truncation acts as a floor because the angles are raised to 0 or more first; 100 degrees gives
// 2. Angles past one turn give 8 and up.
i64 octant_index(double angle) { return static_cast<i64>(angle * per_45_deg); }

void take_in(arc_box& b, i64 x, i64 y) {
    b.left = std::min(b.left, x);
    b.right = std::max(b.right, x);
    b.bottom = std::min(b.bottom, y);
    b.top = std::max(b.top, y);
}

// Needs n >= 1, as the first record seeds the box.
arc_box bounds(const raster_arc* recs, int64_t n, bool thin) {
    const point p0 = arc_end_points(recs[0]).start;
    arc_box box{p0.x, p0.y, p0.x, p0.y};
    i64 grow = 0;
    for (int64_t i = 0; i < n; ++i) {
        const raster_arc& a = recs[i];
        if (a.diameter == 0) {
            take_in(box, a.x, a.y);
            continue;
        }
        const end_pair ends = arc_end_points(a);
        take_in(box, ends.start.x, ends.start.y);
        take_in(box, ends.end.x, ends.end.y);
        const i64 h = arc_half_width(a);
        if (!thin) grow = std::max(grow, h);
        if (!usable_angles(a.start, a.end)) continue;
        double lo = std::min(a.start, a.end), hi = std::max(a.start, a.end);
        raise_to_positive(lo, hi);
        const i64 qa = static_cast<i64>(lo * per_90_deg), qb = static_cast<i64>(hi * per_90_deg);
        const i64 R = thin ? arc_radius(a) : arc_radius(a) + h + 2;
        // An arc can bulge past its end points, so each multiple of 90 degrees it passes adds an
        // extreme point. From 80 to 190 degrees qa is 0 and qb is 2, so the top and left points
        // are added. Four steps cover a whole turn.
        for (i64 q = qa + 1; q <= std::min(qa + 4, qb); ++q) {
            switch (q % 4) {
                case 0: take_in(box, a.x + R, a.y); break;
                case 1: take_in(box, a.x, a.y + R); break;
                case 2: take_in(box, a.x - R, a.y); break;
                default: take_in(box, a.x, a.y - R); break;
            }
        }
    }
    box.left -= grow;
    box.bottom -= grow;
    box.right += grow;
    box.top += grow;
    return box;
}

// Clips to steps 0..r and drops empty ranges. plan_walk sets at most two bounds, which with the
// four row ranges makes six entries.
void add_range(step_ranges& s, i64 lo, i64 hi, i64 r) {
    lo = std::max<i64>(lo, 0);
    hi = std::min(hi, r);
    if (lo > hi || s.n >= 64) return;
    s.lo[s.n] = lo;
    s.hi[s.n] = hi;
    ++s.n;
}

// Steps whose point of an octant of type "dy = +-y" lies on rows v0..v1 of
// |dy|: the walk's y falls as x grows, so they form one range.
void add_y_rows(step_ranges& s, i64 r, i64 v0, i64 v1) {
    v0 = std::max<i64>(v0, 0);
    if (v1 < v0) return;
    add_range(s, midpoint_last_step_reaching(r, v1 + 1) + 1, midpoint_last_step_reaching(r, v0), r);
}

}  // namespace

end_pair arc_end_points(const raster_arc& a) {
    if (!is_arc(a)) return {{a.x, a.y}, {a.x, a.y}};
    const offset_pair o = arc_end_offsets(a);
    return {{a.x + o.start.dx, a.y + o.start.dy}, {a.x + o.end.dx, a.y + o.end.dy}};
}

offset_pair arc_end_offsets(const raster_arc& a) {
    // A sweep too small to be an arc still gets its offsets here, whereas arc_end_points gives the
    // centre.
    if (!usable_angles(a.start, a.end)) return {};
    const i64 r = arc_radius(a);
    return {offset_at(r, a.start), offset_at(r, a.end)};
}

arc_box arc_bounds(const raster_arc* a, int64_t n) { return bounds(a, n, false); }
arc_box arc_bounds_thin(const raster_arc* a, int64_t n) { return bounds(a, n, true); }

bool plan_walk(i64 diameter, double start, double end, const walk_options& opt, walk_plan& plan) {
    plan = walk_plan{};
    if (diameter < 1 || !usable_angles(start, end) || std::abs(end - start) < min_sweep_deg) return false;
    // Direction is lost here: both directions walk the same points in the same order.
    double a = std::min(start, end), b = std::max(start, end);
    raise_to_positive(a, b);
    if (opt.reduce_angles) {
        if (a > 3600) {
            // Takes most turns off at once so the loop below stays short: 4000 becomes 400 here,
            // then 40.
            const double k = std::floor(a / 360) - 1;
            a -= 360 * k;
            b -= 360 * k;
        }
        while (a > 360) {
            a -= 360;
            b -= 360;
        }
    }
    const i64 r = (diameter + 1) / 2;
    plan.r = r;
    const i64 fa = octant_index(a), fb = octant_index(b);
    const int oa = static_cast<int>(fa % 8), ob = static_cast<int>(fb % 8);
    // Even octants are walked with rising angle, odd ones with falling
    // angle, so the arc's lower angle starts an even octant and ends an odd.
    const offset off_a = offset_at(r, a), off_b = offset_at(r, b);
    octant_bound& ba = plan.first[oa];
    if (oa % 2 == 0) ba.from = off_a, ba.flags |= oct_from;
    else ba.until = off_a, ba.flags |= oct_until;
    // A long arc can leave an octant and come back into it, leaving two separate pieces that one
    // bound cannot hold. From 40 to 370 degrees, first[0] starts at 40 and second[0] stops at 10.
    plan.use_second = oa == ob && b - a > 180;
    octant_bound& bb = plan.use_second ? plan.second[ob] : plan.first[ob];
    if (ob % 2 == 0) bb.until = off_b, bb.flags |= oct_until;
    else bb.from = off_b, bb.flags |= oct_from;
    // Octants strictly between the two ends are drawn whole: 30 to 200 degrees gives fa 0 and fb
    // 4, so 1, 2 and 3.
    for (i64 q = fa + 1; q <= std::min(fb - 1, fa + 8); ++q) plan.first[q % 8].flags = oct_whole;
    if (b - a > full_turn_deg) {
        for (auto& o : plan.first) o.flags = oct_whole;
    }
    if (opt.single_pixel_shortcut && fa + 1 >= fb) {
        // apply_bound does not test the until point on the step that starts a first_match arc. In
        // octants 0, 3, 4 and 7 the next step is already on another row, so a one-row arc would
        // run on to the octant's end.
        for (int k = 0; k < 8; ++k) {
            const octant_bound& o = plan.first[k];
            if (o.flags == (oct_from | oct_until) && o.from.dy == o.until.dy) {
                plan.single_pixel = true;
                plan.shortcut = o.until;
                plan.shortcut_octant = k;
                break;
            }
        }
    }
    return true;
}

void plan_steps(const walk_plan& plan, const row_window& rows, step_ranges& out) {
    const i64 r = plan.r;
    out.n = 0;
    // Where a bound point can match, and the step after (where a deferred
    // start takes effect).
    const auto bound_steps = [&](int k, const offset& q) {
        // In octants 0, 3, 4 and 7 |dy| equals the step, so a bound at dy 100 in octant 0 needs
        // steps 100 and 101. In the others |dy| is the walk's y, which can stay on one row for a
        // run of steps. A bound on the wrong side of the centre cannot match.
        switch (k) {
            case 0: case 3: if (q.dy >= 0) add_range(out, q.dy, q.dy + 1, r); break;
            case 4: case 7: if (q.dy <= 0) add_range(out, -q.dy, -q.dy + 1, r); break;
            case 1: case 2:
                if (q.dy >= 0)
                    add_range(out, midpoint_last_step_reaching(r, q.dy + 1) + 1,
                              midpoint_last_step_reaching(r, q.dy) + 1, r);
                break;
            default:
                if (q.dy <= 0)
                    add_range(out, midpoint_last_step_reaching(r, -q.dy + 1) + 1,
                              midpoint_last_step_reaching(r, -q.dy) + 1, r);
                break;
        }
    };
    for (const octant_bound* table : {plan.first, plan.second}) {
        if (table == plan.second && !plan.use_second) continue;
        for (int k = 0; k < 8; ++k) {
            const octant_bound& o = table[k];
            if (o.flags == oct_whole) continue;
            if (o.flags & oct_from) bound_steps(k, o.from);
            if (o.flags & oct_until) bound_steps(k, o.until);
        }
    }
    // Steps whose points reach the rows: dy = +-x or dy = +-y.
    add_range(out, rows.bottom - rows.cy, rows.top - rows.cy, r);
    // The mirrored half. With the centre on row 3000 and rows 0..99, the call above gives
    // -3000..-2901, which is dropped, and this one 2901..3000.
    add_range(out, rows.cy - rows.top, rows.cy - rows.bottom, r);
    add_y_rows(out, r, rows.bottom - rows.cy, rows.top - rows.cy);
    add_y_rows(out, r, rows.cy - rows.top, rows.cy - rows.bottom);
    // Sorted and merged, so every step runs once and in order.
    for (int i = 1; i < out.n; ++i) {
        for (int j = i; j > 0 && out.lo[j] < out.lo[j - 1]; --j) {
            std::swap(out.lo[j], out.lo[j - 1]);
            std::swap(out.hi[j], out.hi[j - 1]);
        }
    }
    int m = 0;
    for (int i = 0; i < out.n; ++i) {
        // Touching ranges join too: 100..101 and 102..110 become 100..110. A repeated or misplaced
        // step would upset the flags that apply_bound carries from point to point.
        if (m > 0 && out.lo[i] <= out.hi[m - 1] + 1) {
            out.hi[m - 1] = std::max(out.hi[m - 1], out.hi[i]);
        } else {
            out.lo[m] = out.lo[i];
            out.hi[m] = out.hi[i];
            ++m;
        }
    }
    out.n = m;
}

}  // namespace dova::raster
