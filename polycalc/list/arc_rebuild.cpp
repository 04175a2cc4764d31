#include "list/arc_rebuild.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

#include "frame/clip_ops.h"
#include "list/primitives.h"

namespace polycalc {
namespace {

constexpr double deg_to_rad = 0.017453292519943295;
constexpr double pi = 3.141592653589793;
// cos 2.5 degrees: a point on the circle no deeper inside than the middle of
// a 5-degree chord.
constexpr double chord_depth = 0.9990482215818578;
constexpr double on_segment_in = 1e-5;    // a clip vertex lies on a flattened edge
constexpr double same_centre_in = 1e-5;   // two arcs on one centre cannot be joined
constexpr double same_circle_in = 1e-6;   // two arcs on one circle may be merged
constexpr double duplicate_in = 1e-5;     // a vertex repeating its neighbours' ends
constexpr double line_miss_in = 1e-4;     // a line passing outside a circle by less still meets it
constexpr double max_merged_sweep = 350;  // keeps a surviving round as two halves
constexpr double angle_join_deg = 0.001;
constexpr double min_arc_sweep = 0.1;
constexpr double min_arc_diameter = 1e-6;
constexpr double window_start_deg = 5.301;
constexpr double window_end_deg = 5.3201;
constexpr double tangent_slack_deg = 8.5;
constexpr int32_t whole_arc_taken = -10;
// Most points a corner join of the clipper's offset puts at one flattened
// arc vertex (a round join at a 5-degree vertex gives a few).
constexpr int64_t max_join_points = 16;

double dist(geo_point a, geo_point b) { return std::hypot(a.x - b.x, a.y - b.y); }
geo_point centre_of(const arc_vertex& v) { return {v.x, v.y}; }
geo_point grid_to_inch(int64_t x, int64_t y) {
    return {static_cast<double>(x) * inch_per_clip_unit, static_cast<double>(y) * inch_per_clip_unit};
}
geo_point inch_of(const arc_grid_point& p) { return grid_to_inch(p.x, p.y); }
geo_point inch_of(const clip_point& p) { return grid_to_inch(p.x, p.y); }
geo_point vertex_point(const arc_vertex& v) { return {v.x, v.y}; }
bool not_taken(int32_t state) { return state == 0 || state == 4; }

// Length of 6 degrees of arc for diameter D: how far an edge end may lie
// from the arc end it continues.
double six_degrees(double diameter) { return diameter * pi / 60; }

// +1 or -1 when output indexes a and b are neighbours on a polygon of n
// points (wrapping), else 0.
int step_between(int32_t a, int32_t b, int32_t n) {
    const int32_t d = b - a;
    if (d == 1 || d == 1 - n) return 1;
    if (d == -1 || d == n - 1) return -1;
    return 0;
}

// Brings angle a [degrees] within `window` of o by whole turns; a comes
// from vector_angle_deg, o is an arc's stored end.
std::optional<double> angle_near(double a, double o, double window) {
    if (!std::isfinite(a) || !std::isfinite(o)) return std::nullopt;
    if (a > o) a -= 360.0 * std::ceil((a - o) / 360.0);
    while (std::abs(a - o) >= window) {
        a += 360.0;
        if (std::abs(a - o) < window) break;
        if (a >= o) return std::nullopt;
    }
    return a;
}

// Limits of the four edge extensions.
struct extend_limits {
    bool at_start;
    double reach_extra;     // added to six degrees of arc, times D
    double radius_hi_fixed; // upper bound of |P1 - C| is r + this + radius_hi_d * D ...
    double radius_hi_d;
    bool radius_hi_is_06d;  // ... or 0.6 D
    double outside_fixed;   // intersections may lie outside by less than this ...
    double outside_d;       // ... plus this times D
    double window;
    bool tangent;
};

constexpr extend_limits extend_start{true, 0.0, 1e-6, 0.0, false, 1e-4, 0.0, window_start_deg, false};
constexpr extend_limits extend_start_tangent{true, 0.1, 1e-6, 0.1, false, 0.0, 0.1, window_start_deg, true};
constexpr extend_limits extend_end{false, 0.0, 0.0, 0.0, false, 1e-5, 0.0, window_end_deg, false};
constexpr extend_limits extend_end_tangent{false, 0.1, 0.0, 0.0, true, 0.0, 0.1, window_end_deg, true};

bool extend_arc(arc_vertex& arc, geo_point p1, geo_point p0, const extend_limits& lim) {
    const double d = arc.diameter, r = d / 2;
    const geo_point c = centre_of(arc);
    const geo_point t = lim.at_start ? arc_start_point(arc) : arc_end_point(arc);
    if (dist(t, p1) > six_degrees(d) + 1e-6 + lim.reach_extra * d) return false;
    const double from_centre = dist(p1, c);
    const double hi = lim.radius_hi_is_06d ? 0.6 * d : r + lim.radius_hi_fixed + lim.radius_hi_d * d;
    if (from_centre < r * chord_depth || from_centre > hi) return false;
    if (lim.tangent) {
        double turn = vector_angle_deg(t, p1) - vector_angle_deg(t, c);
        if (turn < 0) turn += 360.0;
        if (!(std::abs(turn - 90.0) < tangent_slack_deg || std::abs(turn - 270.0) < tangent_slack_deg)) return false;
    }
    const auto hits = line_circle_intersections(c, r, p1, p0);
    if (!hits) return false;
    const double outside = lim.outside_fixed + lim.outside_d * d;
    if (dist(hits->first, c) - r >= outside || dist(hits->second, c) - r >= outside) return false;
    const geo_point x = dist(p1, hits->second) < dist(p1, hits->first) ? hits->second : hits->first;
    double& end = lim.at_start ? arc.start_angle : arc.end_angle;
    const auto a = angle_near(vector_angle_deg(c, x), end, lim.window);
    if (!a) return false;
    end = *a;
    return true;
}

bool join(arc_vertex& a, arc_vertex& b, double reach_extra, bool loose) {
    const geo_point ca = centre_of(a), cb = centre_of(b);
    const double ab = dist(ca, cb);
    if (ab < same_centre_in) return false;
    const double ra = a.diameter / 2, rb = b.diameter / 2;
    const geo_point e = arc_end_point(a), s = arc_start_point(b);
    const double e_cb = dist(e, cb), s_ca = dist(s, ca);
    const bool t1 = dist(s, e) <= six_degrees(b.diameter) + 1e-6 + reach_extra * b.diameter &&
                    e_cb >= rb * chord_depth && e_cb <= rb + 1e-6 + reach_extra * b.diameter;
    const bool t2 = dist(e, s) <= six_degrees(a.diameter) + 1e-6 + reach_extra * a.diameter &&
                    s_ca >= ra * chord_depth && s_ca <= (loose ? 0.6 * a.diameter : ra);
    if (!t1 && !t2) return false;
    const geo_point ref = (t1 && !t2) ? e : s;
    if (!(ra + rb > ab + same_centre_in)) return false;
    const geo_point u{cb.x - ca.x, cb.y - ca.y};
    const double m = ((ra * ra - rb * rb) / (ab * ab) + 1) / 2;
    const geo_point mid{ca.x + m * u.x, ca.y + m * u.y};
    const auto hits = line_circle_intersections(ca, ra, mid, {mid.x - u.y, mid.y + u.x});
    if (!hits) return false;
    const geo_point x = dist(hits->second, ref) < dist(hits->first, ref) ? hits->second : hits->first;
    const auto a_end = angle_near(vector_angle_deg(ca, x), a.end_angle, window_end_deg);
    const auto b_start = angle_near(vector_angle_deg(cb, x), b.start_angle, window_start_deg);
    if (!a_end || !b_start) return false;
    a.end_angle = *a_end;
    b.start_angle = *b_start;
    return true;
}

template <class T>
void drop_marked(std::vector<T>& v, const std::vector<char>& marked) {
    size_t w = 0;
    for (size_t i = 0; i < v.size(); ++i)
        if (!marked[i]) v[w++] = v[i];
    v.resize(w);
}

size_t wrap_prev(size_t i, size_t n) { return i == 0 ? n - 1 : i - 1; }
size_t wrap_next(size_t i, size_t n) { return i + 1 == n ? 0 : i + 1; }

using extend_fn = bool (*)(arc_vertex&, geo_point, geo_point);

// Lets arcs swallow a plain neighbour that lies on their circle just past
// their end; the neighbour is dropped. True when something changed and at
// least 2 elements remain.
bool absorb_edge_vertices(std::vector<arc_vertex>& v, extend_fn at_start, extend_fn at_end) {
    bool changed = false;
    for (int pass = 0; pass < 2; ++pass) {
        const size_t n = v.size();
        if (n < 2) break;
        std::vector<char> marked(n, 0);
        for (size_t i = 0; i < n; ++i) {
            const size_t nb = pass == 0 ? wrap_prev(i, n) : wrap_next(i, n);
            const size_t far = pass == 0 ? wrap_prev(nb, n) : wrap_next(nb, n);
            if (marked[i] || marked[nb] || is_rebuilt_arc(v[nb]) || !is_rebuilt_arc(v[i])) continue;
            const bool ok = pass == 0 ? at_start(v[i], vertex_point(v[nb]), arc_end_point(v[far]))
                                      : at_end(v[i], vertex_point(v[nb]), arc_start_point(v[far]));
            if (ok) {
                marked[nb] = 1;
                changed = true;
            }
        }
        drop_marked(v, marked);
    }
    return changed && v.size() >= 2;
}

using join_fn = bool (*)(arc_vertex&, arc_vertex&);

void join_neighbouring_arcs(std::vector<arc_vertex>& v, join_fn joiner) {
    const size_t n = v.size();
    for (size_t i = 0; i < n; ++i) {
        const size_t j = wrap_next(i, n);
        if (is_rebuilt_arc(v[i]) && is_rebuilt_arc(v[j])) joiner(v[i], v[j]);
    }
}

// Consecutive arcs of one circle become one, unless together they would
// sweep more than 350 degrees (a whole round stays two halves).
bool merge_same_circle_arcs(std::vector<arc_vertex>& v) {
    const size_t n = v.size();
    if (n < 2) return false;
    std::vector<char> marked(n, 0);
    bool merged = false;
    for (size_t i = 0; i < n; ++i) {
        const size_t j = wrap_next(i, n);
        if (i == j || marked[i] || marked[j]) continue;
        arc_vertex& a = v[i];
        const arc_vertex& b = v[j];
        if (!is_rebuilt_arc(a) || !is_rebuilt_arc(b)) continue;
        if (dist(centre_of(a), centre_of(b)) > same_circle_in || std::abs(a.diameter - b.diameter) > same_circle_in ||
            std::abs(a.width - b.width) > same_circle_in)
            continue;
        if (std::abs(a.end_angle - a.start_angle) + std::abs(b.end_angle - b.start_angle) > max_merged_sweep) continue;
        double bs = b.start_angle, be = b.end_angle;
        if (!std::isfinite(bs) || !std::isfinite(be) || !std::isfinite(a.end_angle)) continue;
        if (bs > a.end_angle) {
            const double turns = std::ceil((bs - a.end_angle) / 360.0);
            bs -= 360.0 * turns;
            be -= 360.0 * turns;
        }
        bool ok = true;
        while (std::abs(bs - a.end_angle) >= angle_join_deg) {
            bs += 360.0;
            be += 360.0;
            if (bs >= a.end_angle + 363.0) {
                ok = false;
                break;
            }
        }
        if (!ok) continue;
        a.end_angle = be;
        marked[j] = 1;
        merged = true;
    }
    drop_marked(v, marked);
    return merged;
}

// Drops plain vertices that only repeat the ends of their neighbours.
void drop_duplicate_vertices(std::vector<arc_vertex>& v) {
    const size_t n = v.size();
    if (n < 3) return;
    std::vector<char> marked(n, 0);
    for (size_t i = 0; i < n; ++i) {
        const size_t p = wrap_prev(i, n), q = wrap_next(i, n);
        if (marked[i] || marked[p] || marked[q] || is_rebuilt_arc(v[i])) continue;
        const geo_point e = arc_end_point(v[p]), s = arc_start_point(v[q]), x = vertex_point(v[i]);
        if (point_segment_dist(x, e, s) <= duplicate_in && dist(x, e) <= duplicate_in && dist(x, s) <= duplicate_in)
            marked[i] = 1;
    }
    drop_marked(v, marked);
}

void refine_outline(std::vector<arc_vertex>& v) {
    if (v.size() < 2) return;
    while (absorb_edge_vertices(v, extend_arc_start, extend_arc_end)) {
    }
    join_neighbouring_arcs(v, join_arcs);
    while (merge_same_circle_arcs(v)) {
    }
    drop_duplicate_vertices(v);
}

void refine_outline_loose(std::vector<arc_vertex>& v) {
    if (v.size() < 2) return;
    while (absorb_edge_vertices(v, extend_arc_start_tangent, extend_arc_end_tangent)) {
    }
    if (!v.empty()) join_neighbouring_arcs(v, join_arcs_loose);
    while (merge_same_circle_arcs(v)) {
    }
    drop_duplicate_vertices(v);
}

// Keys by point, equal points in registration order. No two keys of one
// registry are equal, so every correct sort gives the same table. An object,
// not a function: the sorts of a pour's millions of keys then inline it.
struct key_order {
    bool operator()(const arc_point_key& a, const arc_point_key& b) const {
        if (a.x != b.x) return a.x < b.x;
        if (a.y != b.y) return a.y < b.y;
        return a.arc < b.arc || (a.arc == b.arc && a.point < b.point);
    }
};
constexpr key_order key_less{};

const arc_point_key& median_of_three(const arc_point_key& a, const arc_point_key& b, const arc_point_key& c) {
    if (key_less(a, b)) return key_less(b, c) ? b : key_less(a, c) ? c : a;
    return key_less(a, c) ? a : key_less(b, c) ? c : b;
}

// Keys a step of the table's sort sorts whole: a few milliseconds of work.
constexpr size_t keys_per_sort_step = size_t{1} << 15;
// Keys whose median is a partition's pivot when the table is sorted by
// several threads; more than half of them lie below it, so both parts are
// shorter than the range.
constexpr size_t pivot_samples = 63;
// Keys filled in between two looks at go_on.
constexpr size_t keys_per_fill_step = size_t{1} << 18;

// Sorts the keys by key_less in steps, asking go_on after each: a
// partition of a range about the median of three of its keys, or the sort
// of a range of at most keys_per_sort_step keys. The median has a smaller
// key beside it, so both parts of a partition are shorter than the range.
// A range still long after twice the depth a balanced split needs is
// sorted whole, which bounds the work as an introsort does.
bool sort_keys_in_steps(std::span<arc_point_key> keys, const std::function<bool()>& go_on) {
    struct range {
        size_t first, last;
        int depth_left;
    };
    if (keys.size() <= keys_per_sort_step) {
        std::sort(keys.begin(), keys.end(), key_less);
        return true;
    }
    std::vector<range> todo{{0, keys.size(), 2 * static_cast<int>(std::bit_width(keys.size()))}};
    while (!todo.empty()) {
        const range r = todo.back();
        todo.pop_back();
        const auto first = keys.begin() + static_cast<std::ptrdiff_t>(r.first);
        const auto last = keys.begin() + static_cast<std::ptrdiff_t>(r.last);
        if (r.last - r.first <= keys_per_sort_step || r.depth_left == 0) {
            std::sort(first, last, key_less);
        } else {
            const arc_point_key pivot = median_of_three(*first, first[(r.last - r.first) / 2], last[-1]);
            const auto mid = std::partition(first, last, [&](const arc_point_key& k) { return key_less(k, pivot); });
            const size_t m = static_cast<size_t>(mid - keys.begin());
            todo.push_back({m, r.last, r.depth_left - 1});
            todo.push_back({r.first, m, r.depth_left - 1});
        }
        if (go_on && !go_on()) return false;
    }
    return true;
}

// A registered arc with its points and their marks.
struct arc_view {
    const arc_vertex& arc;
    std::span<const arc_grid_point> points;
    std::span<int32_t> out;
    std::span<int32_t> state;
    int32_t& matched;
};

// One rebuild of a polygon against the registry.
class rebuilder {
public:
    rebuilder(const arc_registry& r, rebuild_marks& m) : reg_(r), m_(m) {}

    void prepare(std::span<const double> xy) {
        // Only arcs the last polygon matched carry marks: resetting every
        // arc for every polygon would make a large union quadratic.
        m_.reset();
        if (m_.slot.size() < reg_.arcs.size()) m_.slot.resize(reg_.arcs.size(), -1);
        const size_t n = xy.size() / 2;
        // The records only grow: shrinking would free the match lists that
        // the next, larger polygon allocates again.
        if (m_.clip.size() < n) m_.clip.resize(n);
        n_ = n;
        for (size_t i = 0; i < n; ++i) {
            clip_point& c = m_.clip[i];
            c.x = static_cast<int64_t>(xy[2 * i]);
            c.y = static_cast<int64_t>(xy[2 * i + 1]);
            c.matches.clear();
            c.arc = -1;
            c.state = 0;
        }
        m_.rebuilt.clear();
        m_.order.clear();
    }

    void match_points_exact() {
        if (reg_.keys.size() + reg_.points_elsewhere < 2) return;
        for (size_t o = 0; o < n_; ++o) {
            const clip_point& c = m_.clip[o];
            auto lo = std::lower_bound(reg_.keys.begin(), reg_.keys.end(), c, [](const arc_point_key& k, const clip_point& p) {
                return k.x < p.x || (k.x == p.x && k.y < p.y);
            });
            for (; lo != reg_.keys.end() && lo->x == c.x && lo->y == c.y; ++lo) match(lo->arc, lo->point, o);
        }
    }

    void match_points_near(int64_t t) {
        if (reg_.keys.size() < 2 || n_ == 0) return;
        const int64_t tol = static_cast<int64_t>(1.5 * static_cast<double>(t));
        std::vector<uint32_t> by_x(n_);
        for (uint32_t i = 0; i < by_x.size(); ++i) by_x[i] = i;
        std::sort(by_x.begin(), by_x.end(), [&](uint32_t a, uint32_t b) {
            return m_.clip[a].x < m_.clip[b].x || (m_.clip[a].x == m_.clip[b].x && a < b);
        });
        for (const arc_point_key& k : reg_.keys) {
            auto it = std::lower_bound(by_x.begin(), by_x.end(), k.x - tol,
                                       [&](uint32_t i, int64_t x) { return m_.clip[i].x < x; });
            int64_t best = -1;
            size_t best_o = 0;
            for (; it != by_x.end() && m_.clip[*it].x - k.x <= tol; ++it) {
                const clip_point& c = m_.clip[*it];
                const double dx = static_cast<double>(c.x - k.x), dy = static_cast<double>(c.y - k.y);
                const int64_t d = static_cast<int64_t>(std::sqrt(dx * dx + dy * dy));
                if (d < tol && (best < 0 || d < best)) {
                    best = d;
                    best_o = *it;
                }
            }
            if (best >= 0) match(k.arc, k.point, best_o);
        }
    }

    // After an offset the clipper's corner joins put two or more points
    // where the flattened outline had one vertex (square and round joins
    // cut each flattened arc vertex). Each registered point takes only the
    // nearest of them, so the points it matches are no longer neighbours
    // and no run forms. The clip points lying between two matched points of
    // one arc, on that arc's circle within the tolerance and matched by no
    // registered point themselves, are such join points; their positions
    // are returned (ascending) so the polygon can be matched again without
    // them.
    std::vector<size_t> join_points_on_arcs(int64_t tol) const {
        std::vector<char> drop(n_, 0);
        const int64_t n = static_cast<int64_t>(n_);
        const double radial = static_cast<double>(tol) * inch_per_clip_unit;
        for (const uint32_t r : m_.touched) {
            const arc_view a = view(r);
            const geo_point c = centre_of(a.arc);
            const double radius = a.arc.diameter / 2;
            for (size_t k = 1; k < a.points.size(); ++k) {
                const int64_t o1 = a.out[k - 1], o2 = a.out[k];
                if (o1 < 0 || o2 < 0) continue;
                const int64_t ahead = ((o2 - o1) % n + n) % n, back = n - ahead;
                const int64_t gap = std::min(ahead, back);
                if (gap < 2 || gap > max_join_points + 1) continue;
                const int64_t step = ahead <= back ? 1 : -1;
                bool all_on_arc = true;
                for (int64_t m = 1; m < gap && all_on_arc; ++m) {
                    const clip_point& p = m_.clip[wrap(o1 + step * m)];
                    all_on_arc = p.matches.empty() && std::abs(dist(inch_of(p), c) - radius) <= radial;
                }
                if (!all_on_arc) continue;
                for (int64_t m = 1; m < gap; ++m) drop[wrap(o1 + step * m)] = 1;
            }
        }
        std::vector<size_t> out;
        for (size_t i = 0; i < drop.size(); ++i)
            if (drop[i]) out.push_back(i);
        return out;
    }

    void order_arcs_by_coverage() {
        m_.order.clear();
        for (const uint32_t r : m_.touched)
            if (matched(r) > 1) m_.order.push_back(r);
        std::sort(m_.order.begin(), m_.order.end(), [&](uint32_t a, uint32_t b) {
            return unmatched(a) < unmatched(b) || (unmatched(a) == unmatched(b) && a < b);
        });
    }

    void emit_outline(std::vector<arc_vertex>& v) {
        if (reg_.keys.size() + reg_.points_elsewhere < 3) return;
        // Taking an arc only ever takes points, so an arc passed over once
        // never qualifies later: each scan resumes where the last one stopped.
        for (size_t from = 0; auto r = find_whole_arc(from);) accept_whole_arc(*r);
        for (size_t from = 0; auto run = find_arc_run(from);) accept_arc_run(run->arc, run->first, run->last);

        const size_t n = n_;
        if (n == 0) return;
        size_t s = 0;
        for (size_t i = 0; i < n; ++i) {
            if (m_.clip[i].arc == -1 || (i > 0 && m_.clip[i].arc != m_.clip[i - 1].arc)) {
                s = i;
                break;
            }
        }
        for (size_t m = 0; m < n; ++m) {
            const size_t i = (s + m) % n;
            const int32_t a = m_.clip[i].arc;
            if (a == -1) {
                const geo_point p = inch_of(m_.clip[i]);
                v.push_back(arc_vertex{0.0, p.x, p.y, 0.0, 0.0, 0.0});
            } else if (a != m_.clip[wrap_prev(i, n)].arc) {
                v.push_back(m_.rebuilt[static_cast<size_t>(a)]);
            }
        }
        if (v.empty() && m_.clip[0].arc >= 0) v.push_back(m_.rebuilt[static_cast<size_t>(m_.clip[0].arc)]);
    }

private:
    struct arc_run {
        uint32_t arc;
        size_t first, last;
    };

    int32_t clip_count() const { return static_cast<int32_t>(n_); }
    // Only for an arc the polygon matched.
    arc_view view(uint32_t r) const {
        const registered_arc& a = reg_.arcs[r];
        rebuild_marks::marked_arc& m = m_.marked[static_cast<size_t>(m_.slot[r])];
        return {a.arc, std::span<const arc_grid_point>(reg_.points).subspan(a.first, a.count),
                std::span<int32_t>(m_.out).subspan(m.at, a.count), std::span<int32_t>(m_.state).subspan(m.at, a.count),
                m.matched};
    }
    int32_t matched(uint32_t r) const { return m_.marked[static_cast<size_t>(m_.slot[r])].matched; }
    int32_t unmatched(uint32_t r) const { return static_cast<int32_t>(reg_.arcs[r].count) - matched(r); }

    void match(uint32_t r, uint32_t k, size_t o) {
        int32_t& slot = m_.slot[r];
        if (slot < 0) {
            slot = static_cast<int32_t>(m_.touched.size());
            m_.touched.push_back(r);
            m_.marked.push_back({static_cast<uint32_t>(m_.out.size()), 0});
            m_.out.resize(m_.out.size() + reg_.arcs[r].count, -1);
            m_.state.resize(m_.state.size() + reg_.arcs[r].count, 0);
        }
        rebuild_marks::marked_arc& m = m_.marked[static_cast<size_t>(slot)];
        m_.out[m.at + k] = static_cast<int32_t>(o);
        ++m.matched;
        m_.clip[o].matches.emplace_back(r, k);
    }

    // Marks the registered points that share clip point o as used by an arc.
    void take_clip_point(size_t o, bool at_end) {
        for (const auto& [r2, k2] : m_.clip[o].matches) {
            rebuild_marks::marked_arc& m = m_.marked[static_cast<size_t>(m_.slot[r2])];
            --m.matched;
            m_.state[m.at + k2] = at_end ? 4 : 1;
        }
    }

    std::optional<uint32_t> find_whole_arc(size_t& from) {
        const int32_t n = clip_count();
        for (; from < m_.order.size(); ++from) {
            const uint32_t r = m_.order[from];
            const arc_view a = view(r);
            const size_t count = a.points.size();
            if (count < 4 || a.state[0] != 0 || a.state[1] != 0 || a.matched != static_cast<int32_t>(count)) continue;
            if (a.out[0] < 0 || a.out[1] < 0) continue;
            const int dir = step_between(a.out[0], a.out[1], n);
            if (dir == 0) continue;
            bool whole = true;
            for (size_t k = 2; k < count && whole; ++k)
                whole = a.out[k] >= 0 && not_taken(a.state[k]) && step_between(a.out[k - 1], a.out[k], n) == dir;
            if (whole) return r;
        }
        return std::nullopt;
    }

    void accept_whole_arc(uint32_t r) {
        const arc_view a = view(r);
        const size_t count = a.points.size();
        const int dir = step_between(a.out[0], a.out[1], clip_count());
        arc_vertex rebuilt = a.arc;
        if (dir < 0) std::swap(rebuilt.start_angle, rebuilt.end_angle);
        m_.rebuilt.push_back(rebuilt);
        const int32_t index = static_cast<int32_t>(m_.rebuilt.size() - 1);
        for (size_t k = 0; k < count; ++k) {
            const int32_t o = a.out[k];
            m_.clip[static_cast<size_t>(o)].arc = index;
            m_.clip[static_cast<size_t>(o)].state = 1;
            a.state[k] = 1;
            a.out[k] = ~o;
            take_clip_point(static_cast<size_t>(o), k == 0 || k + 1 == count);
        }
        m_.clip[static_cast<size_t>(~a.out[0])].state = 4;
        m_.clip[static_cast<size_t>(~a.out[count - 1])].state = 4;
        a.matched = whole_arc_taken;
    }

    bool free_match(const arc_view& a, size_t k) const { return a.out[k] >= 0 && not_taken(a.state[k]); }

    std::optional<arc_run> find_arc_run(size_t& from) {
        const int32_t n = clip_count();
        for (; from < m_.order.size(); ++from) {
            const uint32_t r = m_.order[from];
            const arc_view a = view(r);
            const size_t count = a.points.size();
            if (count < 3 || a.matched < 2) continue;
            for (size_t j = 1; j < count; ++j) {
                if (!free_match(a, j - 1) || !free_match(a, j)) continue;
                const int dir = step_between(a.out[j - 1], a.out[j], n);
                if (dir == 0) continue;
                size_t last = j;
                while (last + 1 < count && free_match(a, last + 1) &&
                       step_between(a.out[last], a.out[last + 1], n) == dir)
                    ++last;
                if (last - (j - 1) >= 2) return arc_run{r, j - 1, last};
                j = last + 1;
            }
        }
        return std::nullopt;
    }

    size_t wrap(int64_t i) const {
        const int64_t n = clip_count();
        return static_cast<size_t>(((i % n) + n) % n);
    }

    // Where the clip edge leaving P towards Q meets the arc's circle, when P
    // lies on the flattened edge A B just past a run's end.
    std::optional<geo_point> edge_point_on_arc(const clip_point& cp, geo_point a, geo_point b, const arc_vertex& arc,
                                               const clip_point& cq) const {
        const geo_point p = inch_of(cp);
        if (p.x < std::min(a.x, b.x) || p.x > std::max(a.x, b.x) || p.y < std::min(a.y, b.y) ||
            p.y > std::max(a.y, b.y))
            return std::nullopt;
        if (point_segment_dist(p, a, b) > on_segment_in) return std::nullopt;
        const geo_point c = centre_of(arc);
        const double r = arc.diameter / 2;
        const auto hits = line_circle_intersections(c, r, p, inch_of(cq));
        if (!hits) return std::nullopt;
        if (dist(hits->first, c) - r >= on_segment_in || dist(hits->second, c) - r >= on_segment_in)
            return std::nullopt;
        return dist(p, hits->second) < dist(p, hits->first) ? hits->second : hits->first;
    }

    void accept_arc_run(uint32_t r, size_t first, size_t last) {
        const arc_view a = view(r);
        const size_t count = a.points.size();
        const int dir = step_between(a.out[first], a.out[first + 1], clip_count());
        const geo_point c = centre_of(a.arc);
        double a_first = vector_angle_deg(c, inch_of(a.points[first]));
        double a_last = vector_angle_deg(c, inch_of(a.points[last]));
        std::optional<size_t> ext_start, ext_end;
        if (first > 0) {
            const size_t p = wrap(a.out[first] - 1), pp = wrap(static_cast<int64_t>(p) - 1);
            if (m_.clip[p].state == 0) {
                if (auto x = edge_point_on_arc(m_.clip[p], inch_of(a.points[first - 1]), inch_of(a.points[first]),
                                               a.arc, m_.clip[pp])) {
                    m_.clip[p].state = 3;
                    a_first = vector_angle_deg(c, *x);
                    ext_start = p;
                }
            }
        }
        if (last + 1 < count) {
            const size_t nx = wrap(a.out[last] + 1), nn = wrap(static_cast<int64_t>(nx) + 1);
            if (m_.clip[nx].state == 0) {
                if (auto x = edge_point_on_arc(m_.clip[nx], inch_of(a.points[last + 1]), inch_of(a.points[last]),
                                               a.arc, m_.clip[nn])) {
                    m_.clip[nx].state = 3;
                    a_last = vector_angle_deg(c, *x);
                    ext_end = nx;
                }
            }
        }
        if (a.arc.end_angle > a.arc.start_angle && a_last < a_first) a_last += 360.0;
        if (a.arc.end_angle < a.arc.start_angle && a_last > a_first) a_first += 360.0;
        arc_vertex rebuilt = a.arc;
        rebuilt.start_angle = dir < 0 ? a_last : a_first;
        rebuilt.end_angle = dir < 0 ? a_first : a_last;
        m_.rebuilt.push_back(rebuilt);
        const int32_t index = static_cast<int32_t>(m_.rebuilt.size() - 1);
        for (size_t k = first; k <= last; ++k) {
            const size_t o = static_cast<size_t>(a.out[k]);
            a.state[k] = 1;
            m_.clip[o].arc = index;
            m_.clip[o].state = 1;
            take_clip_point(o, k == first || k == last);
        }
        m_.clip[static_cast<size_t>(a.out[first])].state = 2;
        m_.clip[static_cast<size_t>(a.out[last])].state = 2;
        if (ext_start) m_.clip[*ext_start].arc = index;
        if (ext_end) m_.clip[*ext_end].arc = index;
    }

    const arc_registry& reg_;
    rebuild_marks& m_;
    size_t n_ = 0;  // clip points of the polygon; m_.clip may hold more
};

void rebuild(const arc_registry& registry, rebuild_marks& marks, std::span<const double> xy,
             std::vector<arc_vertex>& out, bool near, int64_t t) {
    out.clear();
    rebuilder rb(registry, marks);
    rb.prepare(xy);
    std::vector<double> reduced;
    if (near) {
        rb.match_points_near(t);
        const std::vector<size_t> joins = rb.join_points_on_arcs(static_cast<int64_t>(1.5 * static_cast<double>(t)));
        if (!joins.empty()) {
            reduced.reserve(xy.size());
            size_t next = 0;
            for (size_t i = 0; i < xy.size() / 2; ++i) {
                if (next < joins.size() && joins[next] == i) {
                    ++next;
                    continue;
                }
                reduced.push_back(xy[2 * i]);
                reduced.push_back(xy[2 * i + 1]);
            }
            rb.prepare(reduced);
            rb.match_points_near(t);
        }
    } else {
        rb.match_points_exact();
    }
    rb.order_arcs_by_coverage();
    rb.emit_outline(out);
    marks.order.clear();
    if (near)
        refine_outline_loose(out);
    else
        refine_outline(out);
}

// Flattens the arc onto out; registers it when it gives more than
// register_above points and a registry is given. Returns the points it
// registers (or would register).
size_t register_flattened(arc_registry* registry, const arc_vertex& arc, std::vector<geo_point>& out,
                          std::vector<angled_point>& scratch,
                          int (*flatten)(const arc_vertex&, std::vector<angled_point>&), size_t register_above) {
    scratch.clear();
    flatten(arc, scratch);
    for (const auto& p : scratch) out.push_back({p.x, p.y});
    if (scratch.size() <= register_above) return 0;
    if (registry) register_arc(*registry, arc, scratch);
    return scratch.size();
}

size_t clip_outline(const calc_shape& s, std::vector<geo_point>& out, arc_registry* registry) {
    // Room for a half round or a trace's cap at 2 degree steps at once: grown
    // from empty, the list is allocated over again six or seven times per
    // shape.
    std::vector<angled_point> scratch;
    scratch.reserve(96);
    size_t registered = 0;
    auto add = [&](const arc_vertex& arc) {
        registered += register_flattened(registry, arc, out, scratch, arc_vertex_flatten_angled, 0);
    };
    switch (s.type) {
    case CALC_ROUND: {
        const arc_vertex half{0.0, s.round.centre.x, s.round.centre.y, s.round.diameter, 0.0, 180.0};
        add(half);
        add(arc_vertex{0.0, half.x, half.y, half.diameter, 180.0, 360.0});
        break;
    }
    case CALC_LINE: {
        const line_payload& l = s.line;
        const double w = l.width;
        const double a = std::atan2(l.p2.y - l.p1.y, l.p2.x - l.p1.x) / deg_to_rad + 90.0;
        const arc_vertex cap1{0.0, l.p1.x, l.p1.y, w, a, a + 180.0};
        const arc_vertex cap2{0.0, l.p2.x, l.p2.y, w, a + 180.0, a + 360.0};
        if (w >= hair_line_width) {
            add(cap1);
            add(cap2);
        } else if (dist(l.p1, l.p2) > 1e-5) {
            for (const auto& cap : {cap1, cap2}) {
                scratch.clear();
                arc_vertex_flatten_45deg(cap, scratch);
                for (const auto& p : scratch) out.push_back({p.x, p.y});
            }
        }
        break;
    }
    case CALC_RECT:
    case CALC_POLYGON:
        calc_shape_outline_points(s, out);
        break;
    case CALC_ARC_POLYGON:
        for (const auto& v : s.vertices)
            registered += register_flattened(registry, v, out, scratch, arc_vertex_flatten_angled, 4);
        break;
    case CALC_ARC: {
        const arc_vertex& v = s.arc;
        const double w = v.width, sa = v.start_angle, ea = v.end_angle;
        const bool ccw = ea > sa;
        const geo_point pe = arc_end_point(v), ps = arc_start_point(v);
        add(arc_vertex{0.0, v.x, v.y, v.diameter + w, sa, ea});
        add(arc_vertex{0.0, pe.x, pe.y, w, ea, ccw ? ea + 180.0 : ea - 180.0});
        add(arc_vertex{0.0, v.x, v.y, v.diameter - w, ea, sa});
        add(arc_vertex{0.0, ps.x, ps.y, w, ccw ? sa - 180.0 : sa + 180.0, sa});
        break;
    }
    default:
        break;
    }
    return registered;
}

}  // namespace

void rebuild_marks::reset() {
    for (const uint32_t r : touched) slot[r] = -1;
    touched.clear();
    marked.clear();
    out.clear();
    state.clear();
}

void arc_registry::clear() {
    arcs.clear();
    points.clear();
    keys.clear();
    marks.reset();
    points_elsewhere = 0;
}

void arc_registry::reserve_for_rest(size_t done, size_t all) {
    if (done == 0 || all <= done) return;
    const double share = static_cast<double>(all) / static_cast<double>(done);
    const auto need = [&](size_t now) { return static_cast<size_t>(static_cast<double>(now) * share); };
    if (need(arcs.size()) <= arcs.capacity() && need(points.size()) <= points.capacity()) return;
    // At most four times what is there: the first shapes may be far richer
    // in arcs than the rest, and their rate would reserve for nothing.
    const auto spare = [](size_t now, size_t n) { return std::min(n + n / 4, std::max<size_t>(4 * now, 1024)); };
    reserve(spare(arcs.size(), need(arcs.size())), spare(points.size(), need(points.size())));
}

void arc_registry::reserve(size_t arc_count, size_t point_count) {
    arcs.reserve(arc_count);
    points.reserve(point_count);
}

bool join_registries(arc_registry& into, std::vector<arc_registry>& parts, const job_runner& run) {
    std::vector<size_t> arc_at(parts.size() + 1, 0), point_at(parts.size() + 1, 0);
    for (size_t j = 0; j < parts.size(); ++j) {
        arc_at[j + 1] = arc_at[j] + parts[j].arcs.size();
        point_at[j + 1] = point_at[j] + parts[j].point_count();
    }
    into.arcs.resize(arc_at.back());
    into.points.resize(point_at.back());
    into.keys.clear();
    return run(parts.size(), [&](size_t j) {
        arc_registry& part = parts[j];
        const auto base = static_cast<uint32_t>(point_at[j]);
        for (size_t a = 0; a < part.arcs.size(); ++a) {
            registered_arc r = part.arcs[a];
            r.first += base;
            into.arcs[arc_at[j] + a] = r;
        }
        const auto at = static_cast<std::ptrdiff_t>(point_at[j]);
        std::copy(part.points.begin(), part.points.end(), into.points.begin() + at);
        part = arc_registry();
        return true;
    });
}

bool build_arc_point_keys(arc_registry& registry, const job_runner& run, size_t ways) {
    auto& keys = registry.keys;
    keys.clear();
    keys.resize(registry.point_count());
    // Keys lie arc after arc, as the points do.
    const size_t arc_runs = std::max<size_t>(1, std::min(registry.arcs.size(), 4 * ways));
    const size_t arcs_per_run = (registry.arcs.size() + arc_runs - 1) / arc_runs;
    const bool filled = run(arc_runs, [&](size_t j) {
        const size_t end = std::min(registry.arcs.size(), (j + 1) * arcs_per_run);
        for (size_t r = j * arcs_per_run; r < end; ++r) {
            const registered_arc& a = registry.arcs[r];
            for (uint32_t k = 0; k < a.count; ++k) {
                const arc_grid_point& p = registry.points[a.first + k];
                keys[a.first + k] = {p.x, p.y, static_cast<uint32_t>(r), k};
            }
        }
        return true;
    });
    // Split by partitions, several at once, until there are ranges enough
    // for every thread; then each range is sorted whole. Keys are all
    // different, so the parts sorted apart are the table sorted whole.
    struct range {
        size_t first, last;
    };
    std::vector<range> ranges{{0, keys.size()}};
    bool sorted = filled;
    for (int round = 0; sorted && round < 8 && ranges.size() < 4 * ways; ++round) {
        std::vector<range> halves(2 * ranges.size(), range{0, 0});
        sorted = run(ranges.size(), [&](size_t j) {
            const range r = ranges[j];
            if (r.last - r.first <= keys_per_sort_step) {
                halves[2 * j] = r;
                return true;
            }
            // The median of keys spread evenly over the range: the keys lie
            // in the order of their arcs, along the board, where the median
            // of three splits a part off the end after another.
            const size_t n = r.last - r.first;
            std::array<arc_point_key, pivot_samples> sample;
            for (size_t i = 0; i < pivot_samples; ++i) sample[i] = keys[r.first + (n - 1) * i / (pivot_samples - 1)];
            std::nth_element(sample.begin(), sample.begin() + pivot_samples / 2, sample.end(), key_less);
            const arc_point_key pivot = sample[pivot_samples / 2];
            const auto first = keys.begin() + static_cast<std::ptrdiff_t>(r.first);
            const auto last = keys.begin() + static_cast<std::ptrdiff_t>(r.last);
            const auto mid = std::partition(first, last, [&](const arc_point_key& k) { return key_less(k, pivot); });
            const size_t m = static_cast<size_t>(mid - keys.begin());
            halves[2 * j] = {r.first, m};
            halves[2 * j + 1] = {m, r.last};
            return true;
        });
        std::erase_if(halves, [](const range& r) { return r.last == r.first; });
        if (halves.size() == ranges.size()) break;  // every range is short
        ranges = std::move(halves);
    }
    if (sorted) {
        sorted = run(ranges.size(), [&](size_t j) {
            std::sort(keys.begin() + static_cast<std::ptrdiff_t>(ranges[j].first),
                      keys.begin() + static_cast<std::ptrdiff_t>(ranges[j].last), key_less);
            return true;
        });
    }
    if (!sorted) keys.clear();
    return sorted;
}

bool build_arc_point_keys(arc_registry& registry, const std::function<bool()>& go_on) {
    auto& keys = registry.keys;
    keys.clear();
    keys.reserve(registry.point_count());
    size_t next_look = keys_per_fill_step;
    for (uint32_t r = 0; r < registry.arcs.size(); ++r) {
        const registered_arc& a = registry.arcs[r];
        for (uint32_t k = 0; k < a.count; ++k) {
            const arc_grid_point& p = registry.points[a.first + k];
            keys.push_back({p.x, p.y, r, k});
        }
        if (keys.size() >= next_look) {
            next_look = keys.size() + keys_per_fill_step;
            if (go_on && !go_on()) {
                keys.clear();
                return false;
            }
        }
    }
    if (!sort_keys_in_steps(keys, go_on)) {
        keys.clear();
        return false;
    }
    return true;
}

namespace {

// std::llround, inline: a union of a million shapes rounds hundreds of
// millions of registered coordinates, and the library call costs several
// times the rounding. Below 2^62 in size the whole part converts exactly
// and the fraction left is exact, so halves round away from zero as the
// library rounds them; larger, infinite and NaN values go to the library.
int64_t round_to_grid(double v) {
    if (!(std::abs(v) < 0x1p62)) return std::llround(v);
    const auto whole = static_cast<int64_t>(v);
    const double fraction = v - static_cast<double>(whole);
    return whole + (fraction >= 0.5 ? 1 : 0) - (fraction <= -0.5 ? 1 : 0);
}

}  // namespace

void register_arc(arc_registry& registry, const arc_vertex& arc, std::span<const angled_point> points) {
    registered_arc a;
    a.arc = arc;
    a.first = static_cast<uint32_t>(registry.points.size());
    a.count = static_cast<uint32_t>(points.size());
    for (const auto& p : points)
        registry.points.push_back({round_to_grid(p.x * clip_units_per_inch), round_to_grid(p.y * clip_units_per_inch)});
    registry.arcs.push_back(a);
    // A key table built earlier no longer covers every arc.
    registry.keys.clear();
}

void calc_shape_clip_outline(const calc_shape& s, std::vector<geo_point>& out, arc_registry& registry) {
    clip_outline(s, out, &registry);
}

size_t calc_shape_clip_points(const calc_shape& s, std::vector<geo_point>& out) { return clip_outline(s, out, nullptr); }

void calc_shape_offset_outline(const calc_shape& s, double d, std::vector<geo_point>& out, arc_registry& registry) {
    if (s.type != CALC_ARC_POLYGON) return;
    std::vector<angled_point> scratch, grown;
    for (const auto& v : s.vertices) {
        scratch.clear();
        arc_vertex_flatten_5deg(v, scratch);
        for (const auto& p : scratch) out.push_back({p.x, p.y});
        if (scratch.size() < 4) continue;
        for (const double change : {d, -d}) {
            arc_vertex g = v;
            g.diameter += change;
            grown.clear();
            arc_vertex_flatten_5deg(g, grown);
            register_arc(registry, g, grown);
        }
    }
}

void rebuild_arcs(arc_registry& registry, std::span<const double> xy, std::vector<arc_vertex>& out) {
    if (registry.keys.empty()) build_arc_point_keys(registry, {});
    rebuild(registry, registry.marks, xy, out, false, 0);
}

void rebuild_arcs(const arc_registry& registry, rebuild_marks& marks, std::span<const double> xy,
                  std::vector<arc_vertex>& out) {
    rebuild(registry, marks, xy, out, false, 0);
}

void rebuild_arcs_near(arc_registry& registry, std::span<const double> xy, std::vector<arc_vertex>& out, int64_t t) {
    if (registry.keys.empty()) build_arc_point_keys(registry, {});
    rebuild(registry, registry.marks, xy, out, true, t);
}

bool is_rebuilt_arc(const arc_vertex& v) {
    return std::abs(v.end_angle - v.start_angle) >= min_arc_sweep && v.diameter >= min_arc_diameter;
}

geo_point arc_start_point(const arc_vertex& v) {
    if (!is_rebuilt_arc(v)) return vertex_point(v);
    const double r = v.diameter / 2, a = v.start_angle * deg_to_rad;
    return {v.x + r * std::cos(a), v.y + r * std::sin(a)};
}

geo_point arc_end_point(const arc_vertex& v) {
    if (!is_rebuilt_arc(v)) return vertex_point(v);
    const double r = v.diameter / 2, a = v.end_angle * deg_to_rad;
    return {v.x + r * std::cos(a), v.y + r * std::sin(a)};
}

std::optional<std::pair<geo_point, geo_point>> line_circle_intersections(geo_point c, double r, geo_point p,
                                                                        geo_point q) {
    const double dx = q.x - p.x, dy = q.y - p.y;
    const double len2 = dx * dx + dy * dy;
    if (!(len2 > 0.0)) return std::nullopt;
    const double t = ((c.x - p.x) * dx + (c.y - p.y) * dy) / len2;
    const geo_point f{p.x + t * dx, p.y + t * dy};
    const double h = dist(c, f);
    if (h >= r + line_miss_in) return std::nullopt;
    const double s = std::sqrt(std::abs(r * r - h * h)) / std::sqrt(len2);
    return std::pair{geo_point{f.x + s * dx, f.y + s * dy}, geo_point{f.x - s * dx, f.y - s * dy}};
}

bool extend_arc_start(arc_vertex& arc, geo_point p1, geo_point p0) { return extend_arc(arc, p1, p0, extend_start); }
bool extend_arc_start_tangent(arc_vertex& arc, geo_point p1, geo_point p0) {
    return extend_arc(arc, p1, p0, extend_start_tangent);
}
bool extend_arc_end(arc_vertex& arc, geo_point p1, geo_point p0) { return extend_arc(arc, p1, p0, extend_end); }
bool extend_arc_end_tangent(arc_vertex& arc, geo_point p1, geo_point p0) {
    return extend_arc(arc, p1, p0, extend_end_tangent);
}
bool join_arcs(arc_vertex& a, arc_vertex& b) { return join(a, b, 0.0, false); }
bool join_arcs_loose(arc_vertex& a, arc_vertex& b) { return join(a, b, 0.1, true); }

}  // namespace polycalc
