#include "geometry/arc_fit.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>
#include <span>

#include "geometry/arc_flatten.h"
#include "geometry/hull.h"
#include "geometry/plane.h"
#include "geometry/polygon_operations.h"
#include "geometry/shape.h"
#include "geometry/shape_p.h"

namespace dova::boardcore {

namespace {

std::atomic<double> g_max_angle{6.0};
std::atomic<double> g_tolerance{0.0005};

constexpr double max_angle_low_deg = 3.0;
constexpr double max_angle_high_deg = 30.0;
// The tolerance never exceeds this share of the chain's larger side.
constexpr double tolerance_share_of_size = 0.2;

// Points this close in x and in y repeat each other (0.0005 mm).
constexpr double repeat_in = 1.9685039370078743e-5;
// A point this close to the line of its neighbours adds nothing (0.00015 mm).
constexpr double collinear_in = 5.905511811023622e-6;
constexpr double exactly_collinear_in = 1e-15;
// Near neighbours: within this many tolerances of both.
constexpr double near_tolerances = 5.0;

// Circles: coincident points and the largest radius worth an arc [in].
constexpr double circle_same_in = 1e-9;
constexpr double circle_max_radius_in = 10.0;

// Runs: fewest segments, largest turn per point about the centre [deg].
constexpr int32_t run_min_segments = 5;
constexpr double run_max_step_deg = 30.0;
// A run end is a corner when leaving it out makes the fit this much better.
constexpr double corner_ratio = 2.5;
// Arcs sweeping less than this are kept as their two end points [deg].
constexpr double arc_min_sweep_deg = 5.0;

// Full circle: the box is square within this share of its smaller side;
// area and radius tolerances.
constexpr double circle_box_share = 0.01;
constexpr double circle_chord_factor = 4.8;
constexpr double circle_area_share = 0.03;
constexpr double circle_radius_share = 0.2;

// Rounded rectangle.
constexpr double rect_area_share = 1e-4;
constexpr double rect_area_abs = 1e-8;
constexpr double rounded_area_share = 0.03;
constexpr double corner_min_gap_in = 1e-4;
constexpr double corner_too_big_long = 1.003;
constexpr double corner_too_big_short = 1.165;
constexpr double common_area_share = 0.01;
constexpr double candidate_area_share = 0.015;
// Below this [sq in] two areas agree whatever their share.
constexpr double common_area_abs = 2e-6;
constexpr double sides_equal_in = 1e-4;

double dist(geo_point a, geo_point b) { return std::hypot(a.x - b.x, a.y - b.y); }

bool near_xy(geo_point a, geo_point b, double d) { return std::fabs(a.x - b.x) < d && std::fabs(a.y - b.y) < d; }

// Smaller angle between two directions [deg], 0 ... 180.
double angle_between(double a, double b) {
    double d = std::fmod(std::fabs(a - b), 360.0);
    return d > 180.0 ? 360.0 - d : d;
}

int32_t wrap(int64_t i, int32_t n) { return static_cast<int32_t>(((i % n) + n) % n); }

// Number of segments in the run first ... last.
int32_t run_length(int32_t first, int32_t last, int32_t count) {
    return last <= first ? last - first + 1 + count : last - first + 1;
}

double clamp_setting(double v, double lo, double hi) {
    if (!(v >= lo)) return lo;  // NaN too
    return v > hi ? hi : v;
}

arc_vertex plain_vertex(geo_point p) {
    arc_vertex v{};
    v.x = p.x;
    v.y = p.y;
    return v;
}

// The circle through the run's first point, its middle point and its end.
bool run_circle(const arc_fit_context& ctx, int32_t first, int32_t last, int32_t e, geo_point& centre,
                double& radius) {
    const int32_t n = ctx.count;
    geo_point p1 = ctx.points[wrap(int64_t{first} - 1, n)];
    const geo_point p2 = ctx.points[wrap(int64_t{first} + e / 2, n)];
    geo_point p3 = ctx.points[wrap(last, n)];
    return circle_through_points(p1, p2, p3, centre, radius);
}

// Drops plain vertices that lie on the line between their neighbours (within
// the tolerance) and near both, or exactly on it. A vertex goes only when
// the points dropped before it since the last kept one stay within the
// tolerance of the new line. An open path keeps its first and last element.
void drop_plain_vertices(std::vector<arc_vertex>& path, double tol, bool open) {
    const int32_t n = static_cast<int32_t>(path.size());
    if (n < 3) return;
    std::vector<uint8_t> dropped(static_cast<size_t>(n), 0);
    std::vector<geo_point> collected;
    // The nearest kept element before i (the path is closed: the last one
    // for i = 0, not examined yet), and the next one after it.
    int32_t before = n - 1;
    for (int32_t i = 0; i < n; ++i) {
        if (i > 0 && !dropped[i - 1]) before = i - 1;
        if (!arc_vertex_is_plain(path[i]) || (open && (i == 0 || i == n - 1))) {
            collected.clear();
            continue;
        }
        int32_t after = i + 1;
        if (after == n)
            for (after = 0; after < i && dropped[after]; ++after) {
            }
        if (before == i || after == i || before == after) {
            collected.clear();
            continue;
        }
        const geo_point a = arc_vertex_end_point(path[before]);
        const geo_point b = arc_vertex_start_point(path[after]);
        const geo_point y{path[i].x, path[i].y};
        const double d = point_segment_distance(y, a, b);
        const bool far_from_ends = dist(y, a) >= near_tolerances * tol || dist(y, b) >= near_tolerances * tol;
        bool keep = d >= tol || (d >= exactly_collinear_in && far_from_ends);
        if (!keep)
            for (const geo_point& c : collected)
                if (point_segment_distance(c, a, b) > tol) {
                    keep = true;
                    break;
                }
        if (keep) {
            collected.clear();
        } else {
            dropped[i] = 1;
            collected.push_back(y);
        }
    }
    size_t kept = 0;
    for (int32_t i = 0; i < n; ++i)
        if (!dropped[i]) path[kept++] = path[i];
    path.resize(kept);
}

// Interior points that lie on the line between the last kept point and the
// next input point (within collinear_in and near both, or exactly on it)
// go; the first and last point stay. Returns the new count.
int32_t drop_collinear_points(geo_point* points, int32_t n, double tolerance) {
    if (n <= 2) return n;
    const double near = near_tolerances * tolerance;
    int32_t kept = 1;
    for (int32_t j = 1; j < n - 1; ++j) {
        const geo_point a = points[kept - 1], p = points[j], b = points[j + 1];
        const double d = point_segment_distance(p, a, b);
        const bool drop = (d < collinear_in && dist(p, a) < near && dist(p, b) < near) || d < exactly_collinear_in;
        if (!drop) points[kept++] = p;
    }
    points[kept++] = points[n - 1];
    return kept;
}

// The tolerance in force for a chain: the setting, lowered to a share of
// the chain's larger side.
double chain_tolerance(const geo_point* points, int32_t count) {
    const geo_rect box = get_points_bounds(points, count);
    return std::min(arc_fit_tolerance(), tolerance_share_of_size * std::max(box.x2 - box.x1, box.y2 - box.y1));
}

// Segments of an open chain: no closing edge and no rotation, so the path
// starts at the first point.
void build_open_segments(const geo_point* points, int32_t count, std::vector<fit_segment>& segments) {
    segments.assign(static_cast<size_t>(count), fit_segment{});
    for (int32_t i = 0; i < count; ++i) segments[i] = {i == 0 ? 0.0 : dist(points[i - 1], points[i]), i, -1};
}

}  // namespace

double arc_fit_max_angle() { return g_max_angle.load(std::memory_order_relaxed); }
void set_arc_fit_max_angle(double degrees) { g_max_angle.store(degrees, std::memory_order_relaxed); }
double arc_fit_tolerance() { return g_tolerance.load(std::memory_order_relaxed); }
void set_arc_fit_tolerance(double inches) { g_tolerance.store(inches, std::memory_order_relaxed); }

void arc_fit_context::release() {
    std::vector<fit_segment>().swap(segments);
    std::vector<arc_vertex>().swap(arcs);
    points = nullptr;
    count = 0;
}

// Both passes look at a sliding window of three points and run in one sweep
// with a write cursor, so a long chain of repeated points costs linear time.
int32_t clean_point_chain(geo_point* points, int32_t count, double tolerance) {
    if (!points || count < 1) return 0;
    int32_t n = count;
    if (n > 2) {
        // A point whose both neighbours repeat it takes the place of the
        // point before it: the window always holds three input points.
        int32_t kept = 0;
        for (int32_t j = 1; j < n - 1; ++j) {
            const bool drop_before =
                near_xy(points[j - 1], points[j], repeat_in) && near_xy(points[j + 1], points[j], repeat_in);
            if (!drop_before) points[kept++] = points[j - 1];
        }
        points[kept++] = points[n - 2];
        points[kept++] = points[n - 1];
        n = kept;
    }
    n = drop_collinear_points(points, n, tolerance);
    if (n > 2 && near_xy(points[n - 1], points[0], repeat_in) && near_xy(points[n - 1], points[n - 2], repeat_in))
        --n;
    return n;
}

int32_t clean_open_chain(geo_point* points, int32_t count, double tolerance) {
    if (!points || count < 1) return 0;
    // A point repeating the last kept one goes; the last point takes the
    // place of a kept point it repeats, unless that one is the first.
    int32_t kept = 1;
    for (int32_t j = 1; j < count; ++j) {
        if (!near_xy(points[j], points[kept - 1], repeat_in)) {
            points[kept++] = points[j];
        } else if (j == count - 1 && kept > 1) {
            points[kept - 1] = points[j];
        }
    }
    return drop_collinear_points(points, kept, tolerance);
}

void build_fit_segments(geo_point* points, int32_t count, std::vector<fit_segment>& segments) {
    segments.clear();
    if (!points || count < 1) return;
    segments.resize(static_cast<size_t>(count));
    int32_t longest = 0;
    for (int32_t i = 0; i < count; ++i) {
        const geo_point from = points[i == 0 ? count - 1 : i - 1];
        segments[i] = {dist(from, points[i]), i, -1};
        if (segments[i].length > segments[longest].length) longest = i;
    }
    if (longest == 0) return;
    std::rotate(points, points + longest, points + count);
    std::rotate(segments.begin(), segments.begin() + longest, segments.end());
    for (int32_t i = 0; i < count; ++i) segments[i].index = i;
}

bool circle_through_points(geo_point& first, geo_point middle, geo_point& last, geo_point& centre, double& radius) {
    const auto same = [](double a, double b) { return std::fabs(a - b) <= circle_same_in; };
    const auto same_point = [&](geo_point a, geo_point b) { return same(a.x, b.x) && same(a.y, b.y); };
    if (same_point(first, middle) || same_point(first, last) || same_point(middle, last)) return false;
    if (same(first.x, middle.x) && same(first.x, last.x)) return false;
    if (same(first.y, middle.y) && same(first.y, last.y)) return false;
    if (same(first.x, middle.x)) std::swap(first, last);
    const geo_point p1 = first, p2 = middle, p3 = last;
    const double v = (p3.y - p1.y) * (p2.x - p1.x) - (p3.x - p1.x) * (p2.y - p1.y);
    if (v == 0.0 || !std::isfinite(v)) return false;
    const double q1 = p1.x * p1.x + p1.y * p1.y;
    const double q2 = p2.x * p2.x + p2.y * p2.y;
    const double q3 = p3.x * p3.x + p3.y * p3.y;
    const double cy = ((q3 - q1) * (p2.x - p1.x) - (q2 - q1) * (p3.x - p1.x)) / (2.0 * v);
    const double cx = (q2 - q1 - 2.0 * cy * (p2.y - p1.y)) / (2.0 * (p2.x - p1.x));
    if (!std::isfinite(cx) || !std::isfinite(cy)) return false;
    centre = {cx, cy};
    radius = dist(centre, p1);
    return radius <= circle_max_radius_in;
}

bool check_arc_run(const arc_fit_context& ctx, int32_t first, int32_t last, double& deviation) {
    deviation = 0.0;
    const int32_t n = ctx.count;
    if (!ctx.points || n < 3) return false;
    const int32_t e = run_length(first, last, n);
    if (e < run_min_segments) return false;
    geo_point centre{};
    double radius = 0.0;
    if (!run_circle(ctx, first, last, e, centre, radius)) return false;
    geo_point prev = ctx.points[wrap(int64_t{first} - 1, n)];
    double theta = point_direction_deg(centre, prev);
    for (int32_t s = 0; s < e; ++s) {
        const geo_point p = ctx.points[wrap(int64_t{first} + s, n)];
        const double dir = point_direction_deg(centre, p);
        // Negated tests: a point with NaN coordinates fails the run.
        if (!(angle_between(dir, theta) <= run_max_step_deg)) return false;
        const double radial = std::fabs(dist(centre, p) - radius);
        if (!(radial <= ctx.tolerance)) return false;
        deviation = std::max(deviation, radial);
        const double chord = std::fabs(point_segment_distance(centre, prev, p) - radius);
        if (!(chord <= ctx.tolerance)) return false;
        deviation = std::max(deviation, chord);
        theta = dir;
        prev = p;
    }
    return true;
}

bool run_ends_are_corners(const arc_fit_context& ctx, int32_t first, int32_t last) {
    double x = 0.0, y = 0.0, z = 0.0;
    if (!check_arc_run(ctx, first + 1, last - 1, x)) return false;
    if (!check_arc_run(ctx, first + 1, last, y)) return false;
    if (!check_arc_run(ctx, first, last - 1, z)) return false;
    return y > corner_ratio * x && z > corner_ratio * x;
}

bool commit_arc_run(arc_fit_context& ctx, int32_t first, int32_t last) {
    const int32_t n = ctx.count;
    if (!ctx.points || n < 3 || ctx.segments.size() != static_cast<size_t>(n)) return false;
    const int32_t e = run_length(first, last, n);
    if (e < run_min_segments) return false;
    geo_point centre{};
    double radius = 0.0;
    if (!run_circle(ctx, first, last, e, centre, radius)) return false;
    const double start = point_direction_deg(centre, ctx.points[wrap(int64_t{first} - 1, n)]);
    const double middle = point_direction_deg(centre, ctx.points[wrap(int64_t{n} + e / 2 + first, n)]);
    double end = point_direction_deg(centre, ctx.points[wrap(last, n)]);
    double turn = std::fmod(middle - start, 360.0);
    if (turn < 0.0) turn += 360.0;
    if (turn >= 180.0 || turn == 0.0) {
        if (end > start) end -= 360.0;
    } else if (end < start) {
        end += 360.0;
    }
    const int32_t arc_index = static_cast<int32_t>(ctx.arcs.size());
    for (int32_t s = 0; s < e; ++s) ctx.segments[wrap(int64_t{first} + s, n)].arc_index = arc_index;
    arc_vertex a{};
    a.x = centre.x;
    a.y = centre.y;
    a.diameter = 2.0 * radius;
    a.start_angle = start;
    a.end_angle = end;
    ctx.arcs.push_back(a);
    return true;
}

bool fits_full_circle(const arc_fit_context& ctx, const geo_point* points, int32_t count, geo_point centre,
                      double radius) {
    if (!points || count < 3 || !(radius > 0.0)) return false;
    const double chord_limit =
        circle_chord_factor * radius * std::sin(ctx.max_angle / 2.0 * std::numbers::pi / 180.0);
    for (int32_t i = 0; i < count; ++i)
        if (dist(points[i], points[i == 0 ? count - 1 : i - 1]) > chord_limit) return false;
    const double area = polygon_area(count, points);
    if (std::fabs(area - std::numbers::pi * radius * radius) > circle_area_share * area) return false;
    for (int32_t i = 0; i < count; ++i)
        if (std::fabs(dist(points[i], centre) - radius) > circle_radius_share * radius) return false;
    return true;
}

int32_t fit_rounded_rect(const geo_point* points, int32_t count, std::vector<arc_vertex>& out) {
    if (!points || count < 3) return 0;
    const enclosing_rect r = points_min_area_rect(points, count);
    double c = r.w >= r.h ? r.angle : r.angle + 90.0;
    if (!std::isfinite(c)) return 0;
    c = std::fmod(c, 360.0);
    if (c < -1e-5) c += 360.0;
    if (c >= 359.999) c -= 360.0;
    const double long_side = std::max(r.w, r.h);
    const double short_side = std::min(r.w, r.h);
    if (long_side - short_side < sides_equal_in)
        while (c > 89.5) c -= 90.0;
    const point_rotation turn(c);
    const auto place = [&](geo_point local) {
        const geo_point p = turn(local);
        return geo_point{p.x + r.centre.x, p.y + r.centre.y};
    };

    const double area = polygon_area(count, points);
    const double box_area = long_side * short_side;
    if (std::fabs(area - box_area) < rect_area_share * area && std::fabs(area - box_area) < rect_area_abs) {
        const double hl = long_side / 2.0, hs = short_side / 2.0;
        out = {plain_vertex(place({-hl, -hs})), plain_vertex(place({-hl, hs})), plain_vertex(place({hl, hs})),
               plain_vertex(place({hl, -hs}))};
        return 4;
    }
    const double rounded = box_area - (4.0 - std::numbers::pi) * short_side * short_side / 4.0;
    if (std::fabs(area - rounded) > rounded_area_share * area || std::fabs(area - rounded) > rounded_area_share * rounded)
        return 0;

    const geo_point corner = place({-long_side / 2.0, -short_side / 2.0});
    double gap = long_side;
    for (int32_t i = 0; i < count; ++i) gap = std::min(gap, dist(corner, points[i]));
    if (gap < corner_min_gap_in) return 0;
    double rho = (1.0 + std::numbers::sqrt2) * gap;
    if (2.0 * rho >= corner_too_big_long * long_side || 2.0 * rho >= corner_too_big_short * short_side) return 0;
    if (2.0 * rho > long_side) rho = long_side / 2.0;
    if (2.0 * rho > short_side) rho = short_side / 2.0;

    const double ox = (long_side - 2.0 * rho) / 2.0, oy = (short_side - 2.0 * rho) / 2.0;
    const geo_point centres[4] = {{ox, oy}, {-ox, oy}, {-ox, -oy}, {ox, -oy}};
    std::vector<arc_vertex> candidate(4);
    for (int32_t k = 0; k < 4; ++k) {
        arc_vertex& a = candidate[k];
        const geo_point p = place(centres[k]);
        a.x = p.x;
        a.y = p.y;
        a.diameter = 2.0 * rho;
        a.start_angle = 90.0 * k + (turn.active ? c : 0.0);
        a.end_angle = a.start_angle + 90.0;
    }
    const double expected = box_area - (4.0 - std::numbers::pi) * rho * rho;

    std::vector<geo_point> flat;
    append_flattened_path(candidate.data(), 4, flat);
    const double common = polygons_common_area(std::span<const geo_point>(points, static_cast<size_t>(count)), flat);
    // Two areas agree within their share, or absolutely when both are tiny.
    const auto agree = [](double a, double b, double share) {
        const double d = std::fabs(a - b);
        return d < share * b || d < common_area_abs;
    };
    if (!agree(common, area, common_area_share) || !agree(common, expected, candidate_area_share)) return 0;
    out = std::move(candidate);
    return 4;
}

int32_t arc_path_to_fit_points(const arc_vertex* vertices, int32_t count, std::vector<geo_point>& out) {
    out.clear();
    if (!vertices || count < 1) return 0;
    append_flattened_path(vertices, count, out);
    return static_cast<int32_t>(out.size());
}

int32_t fit_arcs_to_points(arc_fit_context& ctx, geo_point* points, int32_t count, std::vector<arc_vertex>& out,
                           fit_chain kind) {
    if (!points || count < 3) return 0;
    // A stroke whose ends coincide is a closed outline drawn with a
    // repeated first point; that repeat goes before the fit.
    int32_t fit_count = count;
    bool closed = kind == fit_chain::closed;
    if (!closed && dist(points[0], points[count - 1]) <= chain_tolerance(points, count)) {
        closed = true;
        --fit_count;
    }
    ctx.closed = closed;
    const int32_t m = closed ? clean_point_chain(points, fit_count, arc_fit_tolerance())
                             : clean_open_chain(points, fit_count, arc_fit_tolerance());
    ctx.points = points;
    ctx.count = m;
    ctx.max_angle = clamp_setting(arc_fit_max_angle(), max_angle_low_deg, max_angle_high_deg);
    const geo_rect box = get_points_bounds(points, m);
    ctx.tolerance = chain_tolerance(points, m);
    if (m < 3) return 0;

    if (closed)
        build_fit_segments(points, m, ctx.segments);
    else
        build_open_segments(points, m, ctx.segments);

    const double bw = box.x2 - box.x1, bh = box.y2 - box.y1;
    if (closed && std::fabs(bw - bh) < circle_box_share * std::min(bw, bh)) {
        const geo_point centre{(box.x1 + box.x2) / 2.0, (box.y1 + box.y2) / 2.0};
        const double radius = std::min(bw, bh) / 2.0;
        if (fits_full_circle(ctx, points, m, centre, radius)) {
            arc_vertex a{};
            a.x = centre.x;
            a.y = centre.y;
            a.diameter = 2.0 * radius;
            a.start_angle = 180.0;
            a.end_angle = 0.0;
            arc_vertex b = a;
            b.start_angle = 360.0;
            b.end_angle = 180.0;
            out = {a, b};
            return 2;
        }
    }

    if (closed && fit_rounded_rect(points, m, out) > 0) return 4;

    // Runs start at segment 1 and end by the last, so on an open chain no
    // run wraps past its ends and segment 0 stays a plain first point.

    const size_t first_arc = ctx.arcs.size();
    std::vector<double> dev(static_cast<size_t>(m), 0.0);
    for (int32_t i = 1; i < m - 4;) {
        double d = 0.0;
        if (!check_arc_run(ctx, i, i + 4, d)) {
            ++i;
            continue;
        }
        dev[i + 4] = d;
        int32_t k = i + 4;
        for (int32_t j = i + 5; j <= m - 1 && check_arc_run(ctx, i, j, d); ++j) {
            dev[j] = d;
            k = j;
        }
        int32_t run_first = i, run_last = k;
        if (run_ends_are_corners(ctx, i, k)) {
            run_first = i + 1;
            run_last = k - 1;
        } else {
            if (dev[k] > corner_ratio * dev[k - 1]) --k;
            double d2 = 0.0;
            run_last = k;
            if (check_arc_run(ctx, i + 1, k, d2) && dev[k] > corner_ratio * d2) run_first = i + 1;
        }
        if (commit_arc_run(ctx, run_first, run_last))
            i = run_last + 1;
        else
            ++i;
    }

    std::vector<arc_vertex> path;
    std::vector<uint8_t> emitted(ctx.arcs.size(), 0);
    for (int32_t s = 0; s < m; ++s) {
        const int32_t a = ctx.segments[s].arc_index;
        if (a < 0 || static_cast<size_t>(a) < first_arc) {
            path.push_back(plain_vertex(points[s]));
            continue;
        }
        if (emitted[a]) continue;
        emitted[a] = 1;
        const arc_vertex& arc = ctx.arcs[a];
        if (std::fabs(arc.end_angle - arc.start_angle) >= arc_min_sweep_deg) {
            path.push_back(arc);
        } else {
            path.push_back(plain_vertex(arc_vertex_start_point(arc)));
            path.push_back(plain_vertex(arc_vertex_end_point(arc)));
        }
    }
    drop_plain_vertices(path, ctx.tolerance, !closed);
    if (path.size() >= static_cast<size_t>(fit_count)) return 0;
    out = std::move(path);
    return static_cast<int32_t>(out.size());
}

}  // namespace dova::boardcore
