#include "dialogs/pads/shape_operations.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>

#include "tools/arc_points.h"
#include "tools/edit_shapes.h"
#include "tools/plane_geometry.h"
#include "tools/polygon_geometry.h"

namespace {

namespace tools = dova::tools;

// _get_pol_zom's list types.
constexpr int32_t list_points = 1;
constexpr int32_t list_arcs = 2;

constexpr double quarter_pi = 0.7853981633974483;
// An object shrunk by more than this share of its smaller side vanishes.
constexpr double vanish_share = 0.9999;
// Sizes at or below this [inches] are left as they were.
constexpr double least_size = 1e-5;
// A frame turned by no more than this [degrees] is not turned.
constexpr double frame_turn_min = 0.001;
// Which side of the frame's axis a point lies on: outline corners exactly,
// the reference points of tracks and curves within a thousandth.
constexpr double corner_side_tolerance = 1e-30;
constexpr double reference_side_tolerance = 0.001;
// An arc node spanning more than this [degrees] is split at its middle, so
// its reference point stays on one side.
constexpr double node_split_span = 90.1;
constexpr double arc_node_least_diameter = 1e-5;

struct frame_size {
    geo_point centre;
    double L = 0.0;  // along the frame's x axis
    double S = 0.0;
    double A = 0.0;  // [degrees]
};

// Long side first: with the 1.0001 tolerance, then exactly.
void orient_long_first(frame_size& f) {
    if (f.L * 1.0001 < f.S) {
        std::swap(f.L, f.S);
        f.A += 90.0;
    }
    f.A = FoldSizeAngle(f.A);
    if (f.L < f.S) {
        std::swap(f.L, f.S);
        f.A = FoldSizeAngle(f.A + 90.0);
    }
}

// The oriented measure long side first, or the axis box; false for kinds
// the measure does not know.
bool measure(const TmpEditEntry& obj, bool oriented, frame_size& out) {
    tools::shape_measure m;
    if (tools::ShapeCenterAndSize(oriented, obj, m) == tools::shape_code_none) return false;
    out = {m.centre, m.width, m.height, oriented ? m.angle : 0.0};
    if (oriented) orient_long_first(out);
    return true;
}

bool is_finite(double v) { return std::isfinite(v); }

// Points into the frame of a stretch and back.
class stretch_frame {
public:
    stretch_frame(geo_point centre, double angle, const side_amounts& a, double tolerance)
        : c_(centre), turn_(std::fabs(angle) > frame_turn_min ? angle : 0.0), a_(a), tol_(tolerance) {}

    void apply(std::span<geo_point> points) const {
        for (geo_point& p : points) p = {p.x - c_.x, p.y - c_.y};
        if (turn_ != 0.0) tools::RotatePoints(points, -turn_);
        for (geo_point& p : points) p = {move(p.x, a_.p, a_.q), move(p.y, a_.r, a_.s)};
        if (turn_ != 0.0) tools::RotatePoints(points, turn_);
        for (geo_point& p : points) p = {p.x + c_.x, p.y + c_.y};
    }

private:
    // A coordinate on the axis takes the mean of both moves.
    double move(double v, double plus, double minus) const {
        if (v > tol_) return v + plus;
        if (v < -tol_) return v - minus;
        return (v + plus - minus) / 2.0;
    }

    geo_point c_;
    double turn_;
    side_amounts a_;
    double tol_;
};

void stretch_track(const TmpEditEntry& obj, const stretch_frame& frame, std::vector<TmpEditEntry>& out) {
    tools::line_corners c;
    tools::SquareEndLineCorners({obj.x1, obj.y1}, {obj.x2, obj.y2}, obj.size / 2.0, c);
    std::vector<geo_point> points(c.begin(), c.end());
    frame.apply(points);
    const tools::min_rect box = tools::MinAreaRect(points);
    double L = box.width, S = box.height, B = box.angle;
    if (L < S) {
        std::swap(L, S);
        B += 90.0;
    }
    const double h = (L - S) / 2.0;
    geo_point along{h, 0.0};
    if (std::fabs(B) > 1e-5) along = {h * std::cos(B * tools::deg_to_rad), h * std::sin(B * tools::deg_to_rad)};
    TmpEditEntry e = obj;
    e.x1 = box.centre.x - along.x;
    e.y1 = box.centre.y - along.y;
    e.x2 = box.centre.x + along.x;
    e.y2 = box.centre.y + along.y;
    e.size = S;
    out.push_back(e);
}

bool is_arc_node(const arc_vertex& n) { return n.diameter >= arc_node_least_diameter; }

void stretch_curve(TmpEditObjSet& owner, const TmpEditEntry& obj, const stretch_frame& frame,
                   std::vector<TmpEditEntry>& out) {
    const arc_vertex* arcs = obj.arcs;
    if (!arcs || obj.count < 1) return;
    std::vector<arc_vertex> nodes;
    for (int32_t i = 0; i < obj.count; ++i) {
        const arc_vertex& n = arcs[i];
        if (std::fabs(n.end_angle - n.start_angle) > node_split_span) {
            const double mid = (n.start_angle + n.end_angle) / 2.0;
            arc_vertex first = n, second = n;
            first.end_angle = mid;
            second.start_angle = mid;
            nodes.push_back(first);
            nodes.push_back(second);
        } else {
            nodes.push_back(n);
        }
    }
    std::vector<geo_point> refs;
    refs.reserve(nodes.size());
    for (const arc_vertex& n : nodes) {
        if (!is_arc_node(n)) {
            refs.push_back({n.x, n.y});
            continue;
        }
        const double mid = (n.start_angle + n.end_angle) / 2.0 * tools::deg_to_rad;
        refs.push_back({n.x + n.diameter / 2.0 * std::cos(mid), n.y + n.diameter / 2.0 * std::sin(mid)});
    }
    std::vector<geo_point> moved = refs;
    frame.apply(moved);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (is_arc_node(nodes[i])) {
            nodes[i].x += moved[i].x - refs[i].x;
            nodes[i].y += moved[i].y - refs[i].y;
        } else {
            nodes[i].x = moved[i].x;
            nodes[i].y = moved[i].y;
        }
    }
    TmpEditEntry e{};
    e.arcs = owner.OwnArcs(nodes);
    e.count = static_cast<int32_t>(nodes.size());
    e.kind = host_kind_curve;
    e.tag = obj.tag;
    out.push_back(e);
}

// The entry's polygon or curve offset by boardcore, its answer copied.
void grow_outline(const BoardcoreExportTable& core, TmpEditObjSet& owner, const TmpEditEntry& obj, double d,
                  std::vector<TmpEditEntry>& out) {
    if (!core._get_pol_zom) return;
    const bool curve = obj.kind == host_kind_curve;
    void* contour = curve ? static_cast<void*>(obj.arcs) : static_cast<void*>(obj.points);
    if (!contour || obj.count < (curve ? 1 : 3)) return;
    int32_t type = curve ? list_arcs : list_points;
    const int32_t n = core._get_pol_zom(&contour, obj.count, d, &type);
    if (!contour || n < 1) return;
    TmpEditEntry e = obj;
    const auto count = static_cast<std::size_t>(n);
    if (type == list_arcs) {
        e.arcs = owner.OwnArcs({static_cast<const arc_vertex*>(contour), count});
        e.points = nullptr;
        e.kind = host_kind_curve;
    } else if (type == list_points && n >= 3) {
        e.points = owner.OwnPoints({static_cast<const geo_point*>(contour), count});
        e.arcs = nullptr;
        e.kind = host_kind_polygon;
    } else {
        return;
    }
    e.count = n;
    out.push_back(e);
}

// The entries' arrays moved from one owner to another: the area search
// grows into a scratch set, whose arrays go with it, and keeps only the last.
void own_arrays(TmpEditObjSet& owner, std::vector<TmpEditEntry>& entries) {
    for (TmpEditEntry& e : entries) {
        const auto n = static_cast<std::size_t>(std::max(e.count, 0));
        const geo_point* points = e.points;
        const arc_vertex* arcs = e.arcs;
        if (points) e.points = owner.OwnPoints({points, n});
        if (arcs) e.arcs = owner.OwnArcs({arcs, n});
    }
}

// Operation 5's area mode: the entry's area made (num1 + 100) percent.
void resize_area(const BoardcoreExportTable& core, TmpEditObjSet& owner, double percent, double long_side,
                 const TmpEditEntry& obj, std::vector<TmpEditEntry>& out) {
    if (!is_finite(percent) || std::fabs(percent) < 1.0) return;
    const double t = percent + 100.0;
    if (t < 1.0) return;
    const double k = t / 100.0;
    switch (obj.kind) {
    case host_kind_round: {
        TmpEditEntry e = obj;
        e.size = obj.size * std::sqrt(k);
        out.push_back(e);
        return;
    }
    case host_kind_rect: {
        // (w + d)(h + d) = k w h
        const double w = std::fabs(obj.x1 - obj.x2), h = std::fabs(obj.y1 - obj.y2);
        const double d = (std::sqrt((w + h) * (w + h) - 4.0 * (w * h - w * h * k)) - (w + h)) / 2.0;
        if (is_finite(d)) GrowEditObj(core, owner, obj, d, out);
        return;
    }
    case host_kind_track: {
        // The width that gives a track of the same length k times the area.
        const double len = std::hypot(obj.x2 - obj.x1, obj.y2 - obj.y1);
        const double w = obj.size;
        TmpEditEntry e = obj;
        e.size = (std::sqrt((quarter_pi * w + len) * w * (t * 0.12566370614359174) + 4.0 * len * len) - 2.0 * len) *
                 0.3183098861837907;
        if (is_finite(e.size)) out.push_back(e);
        return;
    }
    case host_kind_polygon:
    case host_kind_curve: break;
    default: return;
    }
    const double a0 = Area(obj);
    if (t > 400.0 || !(a0 > 0.0) || !is_finite(a0) || !is_finite(long_side)) return;
    double lo = 0.0;
    double hi = t > 300.0 ? 1.5 * long_side : t > 200.0 ? long_side : t > 100.0 ? 0.5 * long_side : -0.5 * long_side;
    std::vector<TmpEditEntry> scratch;
    for (int round = 1; round <= area_search_rounds; ++round) {
        const double g = (lo + hi) / 2.0;
        TmpEditObjSet scratch_owner;
        scratch.clear();
        GrowEditObj(core, scratch_owner, obj, g, scratch);
        const double p = scratch.empty() ? 0.0 : Area(scratch.back());
        const double D = p * 100.0 / a0 - t;
        if (round == area_search_rounds || std::fabs(D) <= area_search_tolerance) {
            own_arrays(owner, scratch);
            out.insert(out.end(), scratch.begin(), scratch.end());
            return;
        }
        const bool grow = t > 100.0;
        if (D < 0.0) (grow ? lo : hi) = g;
        else (grow ? hi : lo) = g;
    }
}

}  // namespace

double Area(const TmpEditEntry& obj) {
    switch (obj.kind) {
    case host_kind_round: return quarter_pi * obj.size * obj.size;
    case host_kind_rect: return std::fabs((obj.y1 - obj.y2) * (obj.x1 - obj.x2));
    case host_kind_track: return (quarter_pi * obj.size + std::hypot(obj.x2 - obj.x1, obj.y2 - obj.y1)) * obj.size;
    case host_kind_polygon: {
        const geo_point* points = obj.points;
        if (!points || obj.count < 3) return 0.0;
        return tools::calc_polygon_area({points, static_cast<std::size_t>(obj.count)});
    }
    case host_kind_curve: {
        const arc_vertex* arcs = obj.arcs;
        if (!arcs || obj.count < 1) return 0.0;
        const auto n = static_cast<std::size_t>(obj.count);
        std::vector<geo_point> buffer(n * tools::arc_node_max_points);
        const std::size_t got = tools::ArcPathToPoints({arcs, n}, buffer);
        return got > 1 ? tools::calc_polygon_area({buffer.data(), got}) : 0.0;
    }
    default: return 0.0;
    }
}

double WorkingArea(const TmpEditObjSet& set) {
    double sum = 0.0;
    for (const TmpEditEntry& e : set.Working()) sum += Area(e);
    return sum;
}

void GrowEditObj(const BoardcoreExportTable& core, TmpEditObjSet& owner, const TmpEditEntry& obj, double d,
                 std::vector<TmpEditEntry>& out) {
    // Only a shrink can make the object vanish; growing a polygon or curve
    // needs no measure (its smallest enclosing rectangle is the costly part).
    const bool outline = obj.kind == host_kind_polygon || obj.kind == host_kind_curve;
    if (d < 0.0 || !outline) {
        frame_size f;
        if (!measure(obj, true, f)) return;
        if (-d > std::min(f.L, f.S) * vanish_share) return;
    }
    switch (obj.kind) {
    case host_kind_round:
    case host_kind_track: {
        TmpEditEntry e = obj;
        if (e.size + d > least_size) e.size += d;
        out.push_back(e);
        return;
    }
    case host_kind_rect: {
        // Corners stored the other way round would shrink on growing.
        TmpEditEntry e = obj;
        e.x1 = std::min(obj.x1, obj.x2);
        e.x2 = std::max(obj.x1, obj.x2);
        e.y1 = std::min(obj.y1, obj.y2);
        e.y2 = std::max(obj.y1, obj.y2);
        if (e.x2 - e.x1 + d > least_size && e.y2 - e.y1 + d > least_size) {
            e.x1 -= d / 2.0;
            e.y1 -= d / 2.0;
            e.x2 += d / 2.0;
            e.y2 += d / 2.0;
        }
        out.push_back(e);
        return;
    }
    case host_kind_polygon:
    case host_kind_curve: grow_outline(core, owner, obj, d, out); return;
    default: return;
    }
}

void StretchEditObjSides(TmpEditObjSet& owner, const TmpEditEntry& obj, const side_amounts& a, geo_point centre,
                         double angle, std::vector<TmpEditEntry>& out) {
    if (!is_finite(a.p) || !is_finite(a.q) || !is_finite(a.r) || !is_finite(a.s) || !is_finite(angle)) return;
    switch (obj.kind) {
    case host_kind_round: {
        TmpEditEntry e = obj;
        e.size += a.p + a.q;
        out.push_back(e);
        return;
    }
    case host_kind_rect:
    case host_kind_polygon: {
        std::vector<geo_point> points;
        tools::ShapeOutlinePoints(obj, points);
        if (points.size() < 3) return;
        stretch_frame(centre, angle, a, corner_side_tolerance).apply(points);
        TmpEditEntry e = obj;
        e.points = owner.OwnPoints(points);
        e.arcs = nullptr;
        e.count = static_cast<int32_t>(points.size());
        e.kind = host_kind_polygon;
        out.push_back(e);
        return;
    }
    case host_kind_track:
        stretch_track(obj, stretch_frame(centre, angle, a, reference_side_tolerance), out);
        return;
    case host_kind_curve:
        stretch_curve(owner, obj, stretch_frame(centre, angle, a, reference_side_tolerance), out);
        return;
    default: return;
    }
}

void ResizeEditObj(const BoardcoreExportTable& core, TmpEditObjSet& owner, const shape_request& r,
                   const TmpEditEntry& obj, std::vector<TmpEditEntry>& out) {
    frame_size f;
    if (!measure(obj, r.a == 1, f)) return;
    if (r.n == resize_area_percent) {
        resize_area(core, owner, r.num1, f.L, obj, out);
        return;
    }
    const double pc = 0.01;
    side_amounts s{r.num1, r.num2, r.num3, r.num4};
    if (r.n == resize_length_percent && r.m == resize_all_directions)
        s = {r.num1 * pc * f.L, r.num1 * pc * f.L, r.num1 * pc * f.S, r.num1 * pc * f.S};
    else if (r.n == resize_length_percent && r.m == resize_width_height)
        s = {r.num1 * pc * f.L, r.num1 * pc * f.L, r.num2 * pc * f.S, r.num2 * pc * f.S};
    else if (r.n == resize_length_percent && r.m == resize_each_side)
        s = {r.num1 * pc * f.L, r.num2 * pc * f.L, r.num3 * pc * f.S, r.num4 * pc * f.S};
    else if (r.n == resize_value && r.m == resize_all_directions)
        s = {r.num1, r.num1, r.num1, r.num1};
    else if (r.n == resize_value && r.m == resize_width_height)
        s = {r.num1, r.num1, r.num2, r.num2};
    StretchEditObjSides(owner, obj, s, f.centre, f.A, out);
}

void ApplyShapeOperation(TmpEditObjSet& set, const BoardcoreExportTable& core, const shape_request& r) {
    set.results.clear();
    std::vector<TmpEditEntry> out;
    switch (r.op) {
    case shape_op_grow:
        for (const TmpEditEntry& e : set.Sources()) GrowEditObj(core, set, e, r.num1, out);
        break;
    case shape_op_resize:
        for (const TmpEditEntry& e : set.Sources()) ResizeEditObj(core, set, r, e, out);
        break;
    case shape_op_set_size:
        for (const TmpEditEntry& e : set.Sources()) {
            frame_size f;
            if (!measure(e, true, f)) continue;
            if (e.kind == host_kind_round) {
                TmpEditEntry round = e;
                round.size = r.num1;
                out.push_back(round);
                continue;
            }
            const double dw = (r.num1 - f.L) / 2.0, dh = (r.num2 - f.S) / 2.0;
            StretchEditObjSides(set, e, {dw, dw, dh, dh}, f.centre, f.A, out);
        }
        break;
    default: break;
    }
    set.results = std::move(out);
    set.working = set.results.empty() ? working_list::none : working_list::results;
}
