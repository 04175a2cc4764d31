/*
 * Reshapes pads and other outlines from typed numbers. ApplyShapeOperation picks an operation,
 * feeds the set's sources to it and collects the new entries in a local list that then replaces
 * the results. Side moves are worked out in a frame laid on the object: points are turned into
 * that frame, pushed outwards by side and turned back. Offsets and corner rounding of polygons and
 * curves go to boardcore instead, whose answer is copied straight away. New vertex and node arrays
 * are held by the owner set passed along, so that set has to outlive the entries appended to out.
 */
#include "dialogs/pads/shape_operations.h"

#include "dialogs/pads/edit_measure.h"
#include "dialogs/pads/pin_bridge_operations.h"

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
    // Two passes: the first turns the frame only when the short side is clearly first, for example
    // L 1 and S 2 at 0 degrees become L 2 and S 1 at 90 before folding. The second catches the
    // near squares left over, so L is at least S on return.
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

    // Moves to the centre, turns by -angle, shifts both coordinates by side, then undoes the turn
    // and the move. The points are changed in place, and the last two steps have to mirror the
    // first two in reverse order or the outline would land elsewhere.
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
        // With plus 0.1 and minus 0.2, a coordinate of 1 becomes 1.1, -1 becomes -1.2, and 0
        // becomes -0.05.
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
    out.push_back(TrackFromOutline(obj, points));
}

}  // namespace

TmpEditEntry TrackFromOutline(const TmpEditEntry& obj, std::span<const geo_point> points) {
    const tools::min_rect box = tools::MinAreaRect(points);
    double L = box.width, S = box.height, B = box.angle;
    // The rectangle may come back with either side first, so the long side is put first. A box 1
    // by 5 at 0 degrees becomes 5 by 1 at 90: h is 2, so the ends lie 2 above and below the centre
    // and the width is 1. A square gives h 0 and both ends at the centre.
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
    return e;
}

namespace {

// Decides how x and y are read: as the centre of an arc when true, as a plain vertex when false.
// Stretching relies on the difference, since a vertex takes its new place while a centre is only
// shifted.
bool is_arc_node(const arc_vertex& n) { return n.diameter >= arc_node_least_diameter; }

void stretch_curve(TmpEditObjSet& owner, const TmpEditEntry& obj, const stretch_frame& frame,
                   std::vector<TmpEditEntry>& out) {
    const arc_vertex* arcs = obj.arcs;
    if (!arcs || obj.count < 1) return;
    std::vector<arc_vertex> nodes;
    for (int32_t i = 0; i < obj.count; ++i) {
        const arc_vertex& n = arcs[i];
        // An arc from 0 to 180 becomes 0 to 90 and 90 to 180. Its halves then have reference
        // points at 45 and 135 degrees, which can move to different sides; unsplit, the single
        // point at 90 would drag the whole arc one way.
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
            // The centre takes the shift of the reference point, while diameter and angles stay,
            // so the arc is carried along without changing shape.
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

void take_outline_answer(TmpEditObjSet& owner, const TmpEditEntry& obj, const void* contour, int32_t n, int32_t type,
                         std::vector<TmpEditEntry>& out);

// The entry's polygon or curve offset by boardcore, its answer copied.
void grow_outline(const BoardcoreExportTable& core, TmpEditObjSet& owner, const TmpEditEntry& obj, double d,
                  std::vector<TmpEditEntry>& out) {
    if (!core._get_pol_zom) return;
    const bool curve = obj.kind == host_kind_curve;
    void* contour = curve ? static_cast<void*>(obj.arcs) : static_cast<void*>(obj.points);
    if (!contour || obj.count < (curve ? 1 : 3)) return;
    int32_t type = curve ? list_arcs : list_points;
    // The call gets the addresses of contour and type and may change both. A curve may thus come
    // back as points, or a polygon as arcs, so what follows goes by type and n, not by the entry's
    // kind.
    const int32_t n = core._get_pol_zom(&contour, obj.count, d, &type);
    take_outline_answer(owner, obj, contour, n, type, out);
}

// An outline boardcore answered, copied into owner: a curve, or a polygon
// of at least three points; anything else is dropped.
void take_outline_answer(TmpEditObjSet& owner, const TmpEditEntry& obj, const void* contour, int32_t n, int32_t type,
                         std::vector<TmpEditEntry>& out) {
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
        // The larger root of that equation. For 2 by 1 with k 3 it is (sqrt(9 + 16) - 3) / 2 = 1,
        // and 3 by 2 is three times the old area. The root is real for positive k, as the radicand
        // equals (w - h)^2 + 4kwh. GrowEditObj takes d as the growth of the full width and moves
        // each side by half.
        const double d = (std::sqrt((w + h) * (w + h) - 4.0 * (w * h - w * h * k)) - (w + h)) / 2.0;
        if (is_finite(d)) GrowEditObj(core, owner, obj, d, out);
        return;
    }
    case host_kind_track: {
        // The width that gives a track of the same length k times the area.
        const double len = std::hypot(obj.x2 - obj.x1, obj.y2 - obj.y1);
        const double w = obj.size;
        TmpEditEntry e = obj;
        // Solves quarter_pi * v^2 + len * v = k * old area for the new width v and takes the
        // positive root. With len 0, size 1 and t 400 it gives 2, the same doubling as for a round
        // of four times the area.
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
    // The search divides by a0, and the test written as not greater than zero also turns away NaN.
    // Targets above 400 percent of the old area are not searched and append nothing.
    if (t > 400.0 || !(a0 > 0.0) || !is_finite(a0) || !is_finite(long_side)) return;
    double lo = 0.0;
    // lo is the offset 0 and hi the far end, negative for a shrink. With a long side of 2, a
    // target of 150 searches 0 to 1 and starts at 0.5; a target of 50 searches 0 to -1 and starts
    // at -0.5.
    double hi = t > 300.0 ? 1.5 * long_side : t > 200.0 ? long_side : t > 100.0 ? 0.5 * long_side : -0.5 * long_side;
    std::vector<TmpEditEntry> scratch;
    for (int round = 1; round <= area_search_rounds; ++round) {
        const double g = (lo + hi) / 2.0;
        // Holds only this round's arrays, so the tries do not pile up in owner. The entries in
        // scratch point into it, so they have to be measured and handed to own_arrays before the
        // round ends.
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
        // Keeps the half that still holds the target. Growing to 150, a try at 0.5 giving 140 has
        // D -10, so lo becomes 0.5; shrinking to 50, a try giving 40 is too small and hi moves to
        // it.
        if (D < 0.0) (grow ? lo : hi) = g;
        else (grow ? hi : lo) = g;
    }
}


// A pad's frame for the two-pad steps: +x points from the pad through its
// facing side towards the other pad; extent is the pad's size along it.
struct facing_frame {
    geo_point centre;
    double extent = 0.0;
    double angle = 0.0;  // [degrees]
};

bool frame_through_side(const TmpEditEntry& obj, int32_t side, facing_frame& out) {
    if (side < 0 || side > 3) return false;
    tools::shape_measure m;
    if (tools::ShapeCenterAndSize(true, obj, m) == tools::shape_code_none) return false;
    double w = m.width, h = m.height, a = m.angle;
    if (h > w * 1.0001) {
        std::swap(w, h);
        a += 90.0;
    }
    a = FoldSizeAngle(a);
    // side counts quarter turns from the long axis, and width and height trade places at each one.
    // A 4 by 1 pad at 30 degrees with side 1 ends at 120 degrees with extent 1. FacingSides has to
    // number the sides in the same way.
    for (int32_t k = 0; k < side; ++k) {
        a += 90.0;
        std::swap(w, h);
    }
    while (a > 359.9999) a -= 360.0;
    if (std::fabs(a) < 0.001) a = 0.0;
    out = {m.centre, w, a};
    return true;
}

bool facing_frames(const TmpEditEntry& a, const TmpEditEntry& b, facing_frame& fa, facing_frame& fb) {
    int32_t side_a = -1, side_b = -1;
    if (!FacingSides(a, b, side_a, side_b)) return false;
    return frame_through_side(a, side_a, fa) && frame_through_side(b, side_b, fb);
}

}  // namespace

bool MeasureLongFirst(const TmpEditEntry& obj, long_first_measure& out) {
    frame_size f;
    if (!measure(obj, true, f)) return false;
    out = {f.centre, f.L, f.S, f.A};
    return true;
}

double Area(const TmpEditEntry& obj) {
    switch (obj.kind) {
    case host_kind_round: return quarter_pi * obj.size * obj.size;
    case host_kind_rect: return std::fabs((obj.y1 - obj.y2) * (obj.x1 - obj.x2));
    // A straight part of length times width plus two half discs at the ends: length 2 and size 1
    // give 2 + 0.785 = 2.785.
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
        // d is the change of the full width, not of one side. With a smaller side of 1, d -0.5
        // goes on, while for d -0.99995 the shrink exceeds 0.9999 and the object is dropped.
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
        // The packed record's doubles are read as values: std::min binds
        // references, and a record in an array may sit at any address.
        const double x1 = obj.x1, x2 = obj.x2, y1 = obj.y1, y2 = obj.y2;
        TmpEditEntry e = obj;
        e.x1 = std::min(x1, x2);
        e.x2 = std::max(x1, x2);
        e.y1 = std::min(y1, y2);
        e.y2 = std::max(y1, y2);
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
        // Corners move singly in a frame that may be turned, so a rectangle's sides need not stay
        // parallel to the axes; its result is stored as a polygon with its own points.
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
    // With a set to 1 the frame follows the object, long side first; otherwise it is the axis box
    // at angle 0, and the first number then acts on the horizontal size whichever side is longer.
    if (!measure(obj, r.a == 1, f)) return;
    if (r.n == resize_area_percent) {
        resize_area(core, owner, r.num1, f.L, obj, out);
        return;
    }
    const double pc = 0.01;
    // Used as it stands for four typed lengths and when no n and m below match. The percent cases
    // move each side by the whole percentage: 10 in all directions on 2 by 1 moves both x sides by
    // 0.2 and both y sides by 0.1, giving 2.4 by 1.2.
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

void RoundEditObjCorners(const BoardcoreExportTable& core, TmpEditObjSet& owner, const TmpEditEntry& obj, double r,
                         std::vector<TmpEditEntry>& out) {
    if (obj.kind == host_kind_round || obj.kind == host_kind_track) {
        out.push_back(obj);
        return;
    }
    if (!core._get_pol_anglearc || !is_finite(r)) return;
    std::vector<geo_point> corners;
    void* contour = nullptr;
    int32_t count = obj.count;
    int32_t type = list_points;
    switch (obj.kind) {
    case host_kind_rect:
        corners = {{obj.x1, obj.y1}, {obj.x1, obj.y2}, {obj.x2, obj.y2}, {obj.x2, obj.y1}};
        contour = corners.data();
        count = 4;
        break;
    case host_kind_polygon:
        if (!obj.points || obj.count < 3) return;
        contour = obj.points;
        break;
    case host_kind_curve:
        if (!obj.arcs || obj.count < 1) return;
        contour = obj.arcs;
        type = list_arcs;
        break;
    default: return;
    }
    const int32_t n = core._get_pol_anglearc(&contour, count, r, &type);
    if (type == list_points && n < 3) return;
    take_outline_answer(owner, obj, contour, n, type, out);
}

TmpEditEntry DeepCopy(TmpEditObjSet& owner, const TmpEditEntry& obj) {
    TmpEditEntry e = obj;
    const auto n = static_cast<std::size_t>(std::max(obj.count, 0));
    const int32_t kind = std::abs(obj.kind);
    if (kind == host_kind_polygon && obj.points) e.points = owner.OwnPoints({obj.points, n});
    if (kind == host_kind_curve && obj.arcs) e.arcs = owner.OwnArcs({obj.arcs, n});
    return e;
}

void RotateAboutOrigin(TmpEditEntry& obj, double theta) {
    const auto turn = [theta](double& x, double& y) {
        const geo_point p = TurnAndMove({x, y}, theta, {});
        x = p.x;
        y = p.y;
    };
    // Works in place, writing through the points and arcs pointers, so an entry that shares its
    // array would turn the other holder's shape too. An unknown kind returns before angle is
    // touched.
    switch (std::abs(obj.kind)) {
    case host_kind_round: turn(obj.x1, obj.y1); break;
    case host_kind_rect:
    case host_kind_track:
        turn(obj.x1, obj.y1);
        turn(obj.x2, obj.y2);
        break;
    case host_kind_polygon:
        if (obj.points)
            for (int32_t i = 0; i < obj.count; ++i) turn(obj.points[i].x, obj.points[i].y);
        break;
    case host_kind_curve:
        if (obj.arcs)
            for (int32_t i = 0; i < obj.count; ++i) {
                arc_vertex& v = obj.arcs[i];
                turn(v.x, v.y);
                v.start_angle += theta;
                v.end_angle += theta;
            }
        break;
    default: return;
    }
    obj.angle += theta;
}

void MoveEditObjAlong(TmpEditObjSet& owner, const TmpEditEntry& obj, double d, double angle,
                      std::vector<TmpEditEntry>& out) {
    // The copy comes first because the turns write into the arrays, which would otherwise be the
    // source's.
    TmpEditEntry e = DeepCopy(owner, obj);
    // Turning by -angle lays the direction on the x axis, so the move is an addition to x, and
    // turning back restores the entry's angles. With angle 90 and d 1, the point (2, 0) goes to
    // (0, -2), (1, -2) and then (2, 1).
    RotateAboutOrigin(e, -angle);
    switch (std::abs(e.kind)) {
    case host_kind_round: e.x1 += d; break;
    case host_kind_rect:
    case host_kind_track:
        e.x1 += d;
        e.x2 += d;
        break;
    case host_kind_polygon:
        if (e.points)
            for (int32_t i = 0; i < e.count; ++i) e.points[i].x += d;
        break;
    case host_kind_curve:
        if (e.arcs)
            for (int32_t i = 0; i < e.count; ++i) e.arcs[i].x += d;
        break;
    default: break;
    }
    RotateAboutOrigin(e, angle);
    out.push_back(e);
}

void SetTwoPadInnerGap(TmpEditObjSet& owner, int32_t mode, double gap, const TmpEditEntry& a, const TmpEditEntry& b,
                       std::vector<TmpEditEntry>& out) {
    facing_frame fa, fb;
    if (!is_finite(gap) || !facing_frames(a, b, fa, fb)) return;
    const double distance = std::hypot(fa.centre.x - fb.centre.x, fa.centre.y - fb.centre.y);
    // The present gap is the centre distance less half of both extents, and each pad takes half
    // the difference. At distance 5 with extents 1 and 3 the gap is 3: wanting 1 gives R 1,
    // wanting 4 gives R -0.5, which backs the pads off.
    const double R = (distance - (fa.extent + fb.extent) / 2.0 - gap) / 2.0;
    if (std::fabs(R) <= 1e-40) {
        // Copies are appended even when nothing moves, since the caller's outer step needs two
        // entries.
        out.push_back(DeepCopy(owner, a));
        out.push_back(DeepCopy(owner, b));
        return;
    }
    if (mode == two_pad_move) {
        MoveEditObjAlong(owner, a, R, fa.angle, out);
        MoveEditObjAlong(owner, b, R, fb.angle, out);
        return;
    }
    StretchEditObjSides(owner, a, {R, 0.0, 0.0, 0.0}, fa.centre, fa.angle, out);
    StretchEditObjSides(owner, b, {R, 0.0, 0.0, 0.0}, fb.centre, fb.angle, out);
}

void ExtendTwoPadOuterSides(TmpEditObjSet& owner, int32_t mode, double outer, double side, const TmpEditEntry& a,
                            const TmpEditEntry& b, std::vector<TmpEditEntry>& out) {
    facing_frame fa, fb;
    if (!facing_frames(a, b, fa, fb)) return;
    const double lateral = mode == two_pad_three_sides ? outer : side;
    // p is 0, so the facing sides hold the gap just set; q moves the side turned away.
    const side_amounts amounts{0.0, outer, lateral, lateral};
    StretchEditObjSides(owner, a, amounts, fa.centre, fa.angle, out);
    StretchEditObjSides(owner, b, amounts, fb.centre, fb.angle, out);
}

void ApplyShapeOperation(TmpEditObjSet& set, const BoardcoreExportTable& core, const shape_request& r) {
    switch (r.op) {
    case shape_op_ic_pin_ends:
    case shape_op_convert_pins:
    case shape_op_bridges:
    case shape_op_hole_bridges: {
        shape_op_context defaults;
        ApplyShapeOperation(set, core, r, defaults);
        return;
    }
    default: break;
    }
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
            // The difference is shared by opposite sides so the centre stays: 2 by 1 made 3 by 0.5
            // gives dw 0.5 and dh -0.25.
            const double dw = (r.num1 - f.L) / 2.0, dh = (r.num2 - f.S) / 2.0;
            StretchEditObjSides(set, e, {dw, dw, dh, dh}, f.centre, f.A, out);
        }
        break;
    case shape_op_round_corners:
        for (const TmpEditEntry& e : set.Sources()) RoundEditObjCorners(core, set, e, set.cornerSize, out);
        break;
    case shape_op_two_pads: {
        if (set.sources.size() != 2) break;
        // Boardcore's pieces from an earlier bridge request are let go.
        if (core._get_pol_brage) core._get_pol_brage(nullptr, 0, nullptr);
        SetTwoPadInnerGap(set, r.n, r.num1, set.sources[0], set.sources[1], out);
        // The outer step runs on the pads as the gap step left them, and only if that gave both.
        // Otherwise the gap step's output stands.
        if ((std::fabs(r.num2) > least_size || std::fabs(r.num3) > least_size) && out.size() == 2) {
            // Taken out of the list first, as the calls below append to out while reading the
            // pads; the pads' arrays belong to set, not to this list.
            const std::vector<TmpEditEntry> pads = std::move(out);
            out.clear();
            ExtendTwoPadOuterSides(set, r.m, r.num2, r.num3, pads[0], pads[1], out);
        }
        break;
    }
    default: break;
    }
    set.results = std::move(out);
    set.working = set.results.empty() ? working_list::none : working_list::results;
}
