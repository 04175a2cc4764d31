/*
 * Rebuilds or converts the edge pins of a footprint and cuts bridges through pads, all driven by
 * the four-argument ApplyShapeOperation at the end. For pins, a census of sizes gives a reach, a
 * frame round the group places each source, and edge pins are rebuilt while the rest are copied.
 * For bridges, each source becomes a cut list for boardcore, whose collected pieces are then
 * copied into the set. That path depends on its order: reset, subtract for each source, take the
 * pieces. Most geometry is done in a turned frame with its sides parallel to the axes, then turned
 * back.
 */
#include "dialogs/pads/pin_bridge_operations.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>

#include "tools/edit_shapes.h"
#include "tools/plane_geometry.h"
#include "tools/polygon_geometry.h"

namespace {

namespace tools = dova::tools;

constexpr double rad_to_deg = 57.29577951308232;
// Pins within this many degrees of the group's axes are edge pins.
constexpr double axis_band = 5.0;
// A pin at least this much longer than wide [inches] is converted.
constexpr double convert_least_excess = 0.003;
// Gaps reach this far [inches] beyond the object, so they cut it whole.
constexpr double gap_overreach = 10.001;
// Spokes run this much [inches] beyond the object's short side.
constexpr double spoke_overreach = 1.0;
// A turn smaller than this many degrees counts as none.
constexpr double least_turn = 1e-5;
constexpr double least_pre_offset = 1e-5;
constexpr std::size_t sized_pieces = 10;

// Relies on the host kinds being consecutive numbers. An entry outside the range joins neither the
// census nor the group's frame.
bool known_kind(const TmpEditEntry& e) { return e.kind >= host_kind_round && e.kind <= host_kind_curve; }

// Each source's long-first measure and the most frequent size's long side.
struct pin_census {
    std::vector<long_first_measure> sizes;
    // sizes[k] may be used only where measured[k] is true; both run parallel to the sources.
    std::vector<bool> measured;
    double V = 0.0;  // long side of the most frequent size
    bool repeated = false;
};

pin_census take_census(std::span<const TmpEditEntry> sources) {
    pin_census c;
    c.sizes.resize(sources.size());
    c.measured.assign(sources.size(), false);
    int best = 0;
    std::size_t reference = 0;
    bool have_reference = false;
    for (std::size_t k = 0; k < sources.size(); ++k) {
        if (!known_kind(sources[k]) || !MeasureLongFirst(sources[k], c.sizes[k])) continue;
        c.measured[k] = true;
        int count = 1;
        // Counts this source and the earlier ones within tolerance of it. Only a strictly higher
        // count takes over, so the size that first reaches the top count wins a tie: with equal
        // short sides, long sides 0.06, 0.06, 0.1, 0.1 give counts 1, 2, 1, 2 and V = 0.06.
        for (std::size_t j = 0; j < k; ++j)
            if (c.measured[j] && std::fabs(c.sizes[j].L - c.sizes[k].L) <= pin_size_tolerance &&
                std::fabs(c.sizes[j].S - c.sizes[k].S) <= pin_size_tolerance)
                ++count;
        if (!have_reference || count > best) {
            best = count;
            reference = k;
            have_reference = true;
        }
    }
    c.repeated = have_reference && best > 1;
    if (have_reference) c.V = c.sizes[reference].L;
    return c;
}

// The group's frame: centre G, sides E >= F along angle phi.
struct group_frame {
    geo_point G;
    double E = 0.0, F = 0.0, phi = 0.0;

    // Undoes the frame's turn about G, so that the group's sides lie at x = -E/2 and E/2 and at y
    // = -F/2 and F/2. reshape_pin goes back by turning by phi first and adding G afterwards.
    geo_point into(geo_point p) const {
        geo_point q{p.x - G.x, p.y - G.y};
        tools::RotatePoints({&q, 1}, -phi);
        return q;
    }
};

group_frame frame_of(std::span<const TmpEditEntry> sources, bool oriented) {
    std::vector<geo_point> all;
    for (const TmpEditEntry& e : sources)
        if (known_kind(e)) tools::ShapeOutlinePoints(e, all);
    group_frame g;
    if (oriented) {
        const tools::min_rect r = tools::MinAreaRect(all);
        g = {r.centre, r.width, r.height, r.angle};
    } else {
        const geo_rect b = tools::PointsBoundingBox(all);
        g = {{(b.x1 + b.x2) / 2.0, (b.y1 + b.y2) / 2.0}, b.x2 - b.x1, b.y2 - b.y1, 0.0};
    }
    // Keeps E the longer side. The quarter turn has to go with the swap, or E would be measured
    // across the group: a box 0.2 wide and 0.5 high becomes E = 0.5, F = 0.2 and phi = 90.
    if (g.F > g.E) {
        std::swap(g.E, g.F);
        g.phi += 90.0;
    }
    g.phi = FoldSizeAngle(g.phi);
    return g;
}

// Where a pin stands in the group: its centre (u, w) in the frame and its
// direction e against the frame's axis; an edge pin lies within V of the
// frame's outline and along one of its axes.
struct pin_place {
    geo_point uw;
    double e = 0.0;
    bool edge = false;
};

pin_place place_of(const group_frame& g, const long_first_measure& m, double V) {
    pin_place p;
    p.uw = g.into(m.centre);
    // The distance of the pin's centre from the nearer of two opposite sides. A pin of length V
    // standing square on the outline has its centre V / 2 inside it and so passes the test against
    // V; a pad in the middle of a large group does not.
    const double dy = std::min(std::fabs(p.uw.y - g.F / 2.0), std::fabs(p.uw.y + g.F / 2.0));
    const double dx = std::min(std::fabs(p.uw.x - g.E / 2.0), std::fabs(p.uw.x + g.E / 2.0));
    p.e = FoldSizeAngle(m.A - g.phi);
    // Directions near 180 and near 0 are the same axis, so both ends of the range count: e = 178
    // and e = 87 pass, e = 8 does not.
    const bool along_axis = p.e < axis_band || p.e > 180.0 - axis_band || (p.e > 90.0 - axis_band && p.e < 90.0 + axis_band);
    p.edge = (V > dy || V > dx) && along_axis;
    return p;
}

// One coordinate of a pin moved in the group frame: across it the pin's
// width is set about its centre c; along it the end towards the group's
// centre moves in by inner and the outer end out by outer.
double set_width(double v, double c, double width) { return v >= c ? c + width / 2.0 : c - width / 2.0; }
// The sign of c tells which end faces the group's centre, so positive inner and outer both
// lengthen the pin. With c = 0.2, inner = 0.005 and outer = 0.01, ends at 0.17 and 0.23 go to
// 0.165 and 0.24. Negative values shorten it.
double move_ends(double v, double c, double inner, double outer) {
    if (c >= 0.0) return v >= c ? v + outer : v - inner;
    return v >= c ? v + inner : v - outer;
}

void reshape_pin(TmpEditObjSet& owner, const group_frame& g, const pin_place& p, double inner, double outer,
                 double width, const TmpEditEntry& obj, std::vector<TmpEditEntry>& out) {
    std::vector<geo_point> points;
    tools::ShapeOutlinePoints(obj, points);
    for (geo_point& q : points) q = g.into(q);
    // Near 90 the pin's long axis runs along the frame's y, so x carries the width. Edge pins lie
    // within axis_band of an axis, far from the 45 and 135 limits.
    const bool across = p.e >= 45.0 && p.e <= 135.0;
    for (geo_point& q : points) {
        if (across) {
            q.x = set_width(q.x, p.uw.x, width);
            q.y = move_ends(q.y, p.uw.y, inner, outer);
        } else {
            q.y = set_width(q.y, p.uw.y, width);
            q.x = move_ends(q.x, p.uw.x, inner, outer);
        }
    }
    tools::RotatePoints(points, g.phi);
    for (geo_point& q : points) q = {q.x + g.G.x, q.y + g.G.y};
    if (obj.kind == host_kind_track) {
        out.push_back(TrackFromOutline(obj, points));
        return;
    }
    // Whatever was not a track becomes a polygon of the moved outline points. The arcs go because
    // they would still describe the old shape, and the points pass through OwnPoints because the
    // local vector ends with this call.
    TmpEditEntry e = obj;
    e.points = owner.OwnPoints(points);
    e.arcs = nullptr;
    e.count = static_cast<int32_t>(points.size());
    e.kind = host_kind_polygon;
    out.push_back(e);
}

// A target other than oval or circle falls through to the rectangle. That one is the smallest
// rectangle round the outline, so a slanting pin keeps its direction.
void convert_pin(TmpEditObjSet& owner, int32_t target, const TmpEditEntry& obj, std::vector<TmpEditEntry>& out) {
    std::vector<geo_point> points;
    tools::ShapeOutlinePoints(obj, points);
    if (target == pin_to_oval) {
        TmpEditEntry e = TrackFromOutline(obj, points);
        e.kind = host_kind_track;
        e.points = nullptr, e.arcs = nullptr, e.count = 0;
        out.push_back(e);
        return;
    }
    const tools::min_rect r = tools::MinAreaRect(points);
    double L = r.width, S = r.height, B = r.angle;
    if (L < S) {
        std::swap(L, S);
        B += 90.0;
    }
    TmpEditEntry e = obj;
    if (target == pin_to_circle) {
        e.kind = host_kind_round;
        e.x1 = e.x2 = r.centre.x;
        e.y1 = e.y2 = r.centre.y;
        // The short side sets the size, so the circle stays within the pin's width: a pin 0.06 by
        // 0.02 gives 0.02 about the same centre.
        e.size = std::min(L, S);
        e.points = nullptr, e.arcs = nullptr, e.count = 0;
        out.push_back(e);
        return;
    }
    geo_point corners[4] = {{-L / 2, -S / 2}, {-L / 2, S / 2}, {L / 2, S / 2}, {L / 2, -S / 2}};
    tools::RotatePoints(corners, B);
    for (geo_point& q : corners) q = {q.x + r.centre.x, q.y + r.centre.y};
    e.kind = host_kind_polygon;
    e.points = owner.OwnPoints(corners);
    e.arcs = nullptr;
    e.count = 4;
    out.push_back(e);
}

// The rectangle [x1, x2] x [y1, y2] of a turned frame, moved by c and
// turned back by F, as a clear polygon of the cut list.
TmpEditEntry gap_rect(TmpEditObjSet& owner, double x1, double y1, double x2, double y2, geo_point c, double F,
                      int32_t tag) {
    geo_point q[4] = {{x1, y1}, {x1, y2}, {x2, y2}, {x2, y1}};
    // c is a point of the turned frame, so it must be added before the turn; added afterwards it
    // would put the gap elsewhere as soon as F is not zero.
    for (geo_point& p : q) p = {p.x + c.x, p.y + c.y};
    tools::RotatePoints(q, F);
    TmpEditEntry e{};
    e.kind = host_kind_polygon;
    e.points = owner.OwnPoints(q);
    e.count = 4;
    e.tag = tag;
    return e;
}

// The points turned by -F and their box: centre and half sizes.
struct turned_box {
    geo_point c;
    double hx = 0.0, hy = 0.0;
};
// Takes the points by value because it turns them, and BridgeCutList needs the same outline again
// for the second diagonal. The centre stays in the turned frame, as gap_rect expects it.
turned_box box_turned(std::vector<geo_point> points, double F) {
    tools::RotatePoints(points, -F);
    const geo_rect b = tools::PointsBoundingBox(points);
    return {{(b.x1 + b.x2) / 2.0, (b.y1 + b.y2) / 2.0}, (b.x2 - b.x1) / 2.0, (b.y2 - b.y1) / 2.0};
}

TmpEditEntry spoke(geo_point from, geo_point to, double width, int32_t tag) {
    TmpEditEntry e{};
    e.kind = host_kind_track;
    e.x1 = from.x, e.y1 = from.y, e.x2 = to.x, e.y2 = to.y;
    e.size = width;
    e.tag = tag;
    return e;
}

// Boardcore's pieces since its reset: each call answers all of them, so
// the last answer that holds any is the whole list.
struct piece_answer {
    const TmpEditEntry* first = nullptr;
    int32_t count = 0;
};

void subtract(const BoardcoreExportTable& core, const std::vector<TmpEditEntry>& cuts, piece_answer& answer) {
    if (cuts.empty() || !core._get_pol_brage) return;
    void* first = nullptr;
    const int32_t n = core._get_pol_brage(cuts.data(), static_cast<int32_t>(cuts.size()), &first);
    // An empty answer leaves the earlier one standing, so an object that yields nothing does not
    // lose the pieces of those before it. The pointer is still into boardcore's own list.
    if (n > 0 && first) answer = {static_cast<const TmpEditEntry*>(first), n};
}

void reset_pieces(const BoardcoreExportTable& core) {
    if (core._get_pol_brage) core._get_pol_brage(nullptr, 0, nullptr);
}

// The pieces copied into the set, and the largest of the first ten.
void take_pieces(TmpEditObjSet& owner, const piece_answer& answer, shape_op_context& context,
                 std::vector<TmpEditEntry>& out) {
    // Cleared first, so that without pieces ready stays false and no size of an earlier operation
    // lingers.
    context.piece_size = {};
    if (answer.count < 1) return;
    const std::span<const TmpEditEntry> pieces{answer.first, static_cast<std::size_t>(answer.count)};
    for (const TmpEditEntry& p : pieces) out.push_back(DeepCopy(owner, p));
    context.piece_size = LargestBridgePiece(pieces);
}

}  // namespace

void ResizeIcPinEnds(TmpEditObjSet& owner, bool group_oriented, double inner, double outer, double width,
                     std::span<const TmpEditEntry> sources, std::vector<TmpEditEntry>& out) {
    const pin_census census = take_census(sources);
    // Leaves out empty, on which ApplyShapeOperation sets the working list to none.
    if (!census.repeated) return;
    const group_frame g = frame_of(sources, group_oriented);
    for (std::size_t k = 0; k < sources.size(); ++k) {
        const TmpEditEntry& obj = sources[k];
        if (census.measured[k]) {
            // V serves only as the reach from the outline. The pin's own size is not compared with
            // it, so an edge pin of another size is reshaped too.
            const pin_place p = place_of(g, census.sizes[k], census.V);
            if (p.edge) {
                reshape_pin(owner, g, p, inner, outer, width, obj, out);
                continue;
            }
        }
        out.push_back(DeepCopy(owner, obj));
    }
}

void ConvertEdgePins(TmpEditObjSet& owner, int32_t target, std::span<const TmpEditEntry> sources,
                     std::vector<TmpEditEntry>& out) {
    const pin_census census = take_census(sources);
    if (!census.repeated) return;
    const group_frame g = frame_of(sources, true);
    for (std::size_t k = 0; k < sources.size(); ++k) {
        const TmpEditEntry& obj = sources[k];
        // A pin of 0.06 by 0.058 is only 0.002 longer than wide and is copied as it is.
        if (census.measured[k] && census.sizes[k].L - census.sizes[k].S > convert_least_excess &&
            place_of(g, census.sizes[k], census.V).edge) {
            convert_pin(owner, target, obj, out);
            continue;
        }
        out.push_back(DeepCopy(owner, obj));
    }
}

std::vector<TmpEditEntry> BridgeCutList(TmpEditObjSet& owner, const bridge_cut& cut, const TmpEditEntry& obj) {
    std::vector<geo_point> P;
    tools::ShapeOutlinePoints(obj, P);
    long_first_measure m;
    // subtract skips an empty list, so such an object adds no pieces, not even itself uncut.
    if (P.size() < 3 || !MeasureLongFirst(obj, m)) return {};
    std::vector<TmpEditEntry> list{obj};
    // The nX gaps run along the turned frame's y, at F + 90. With L = 2 and S = 1, delta is about
    // 63.4, so diagonal gaps run at m.A + 153.4, the same line as m.A - 26.6: one diagonal. F2
    // below gives the other, at m.A + 26.6.
    const double delta = std::atan(m.L / m.S) * rad_to_deg;
    const double F = cut.axis == bridge_axis_diagonal ? m.A + delta : cut.axis == bridge_axis_long ? m.A : cut.angle;
    const turned_box b = box_turned(P, F);
    if (cut.nX > 0) {
        // J is the length of each piece left between gaps, equal for all of them. A side of 0.11
        // with two gaps of 0.01 gives J = 0.03 and gap centres u = -0.02 and 0.02.
        const double J = (2.0 * b.hx - cut.nX * cut.gX) / (cut.nX + 1);
        for (int32_t i = 1; i <= cut.nX; ++i) {
            const double u = -b.hx + i * J + (2 * i - 1) * cut.gX / 2.0;
            list.push_back(gap_rect(owner, u - cut.gX / 2.0, -b.hy - gap_overreach, u + cut.gX / 2.0,
                                    b.hy + gap_overreach, b.c, F, obj.tag));
        }
    }
    if (cut.nY > 0) {
        const bool diagonal = cut.axis == bridge_axis_diagonal;
        const double F2 = diagonal ? m.A - delta - 90.0 : F;
        // The second diagonal has its own frame, so the box must be measured again; in the other
        // modes both gap directions share one.
        const turned_box b2 = diagonal ? box_turned(P, F2) : b;
        const double J2 = (2.0 * b2.hy - cut.nY * cut.gY) / (cut.nY + 1);
        for (int32_t j = 1; j <= cut.nY; ++j) {
            const double w = -b2.hy + j * J2 + (2 * j - 1) * cut.gY / 2.0;
            list.push_back(gap_rect(owner, -b2.hx - gap_overreach, w - cut.gY / 2.0, b2.hx + gap_overreach,
                                    w + cut.gY / 2.0, b2.c, F2, obj.tag));
        }
    }
    return list;
}

std::vector<TmpEditEntry> HoleBridgeCutList(const hole_bridge_cut& cut, const TmpEditEntry& obj) {
    long_first_measure m;
    if (!known_kind(obj) || !MeasureLongFirst(obj, m)) return {};
    std::vector<TmpEditEntry> list{obj};
    const double b = cut.hole_length, c = cut.hole_width;
    geo_point ends[2] = {{-(b - c) / 2.0, 0.0}, {(b - c) / 2.0, 0.0}};
    // The hole is a track whose ends lie half a width inside its length: 0.06 by 0.02 gives ends
    // at -0.02 and 0.02 and width 0.02. With equal sides both ends meet in the centre.
    if (!(b > c)) ends[0] = {0.0, -(c - b) / 2.0}, ends[1] = {0.0, (c - b) / 2.0};
    tools::RotatePoints(ends, std::fabs(m.A) > least_turn ? m.A : 0.0);
    for (geo_point& p : ends) p = {p.x + m.centre.x, p.y + m.centre.y};
    list.push_back(spoke(ends[0], ends[1], b > c ? c : b, obj.tag));
    const double G = cut.automatic ? m.A : cut.angle;
    // A count of zero or less gives one spoke, which also keeps the division by k defined.
    const int32_t k = std::max(cut.spokes, 1);
    const double reach = m.S + spoke_overreach;
    for (int32_t i = 0; i < k; ++i) {
        const double theta = G + i * 360.0 / k;
        // Angle 0 points to -y, and 90 to +x. With automatic set and two spokes, they leave at
        // right angles to the object's long axis, one each way.
        geo_point to{m.centre.x, m.centre.y - reach};
        if (std::fabs(theta) > least_turn) {
            const double t = theta * tools::deg_to_rad;
            to = {m.centre.x + reach * std::sin(t), m.centre.y - reach * std::cos(t)};
        }
        list.push_back(spoke(m.centre, to, cut.bridge_width, obj.tag));
    }
    return list;
}

bridge_piece_size LargestBridgePiece(std::span<const TmpEditEntry> pieces) {
    bridge_piece_size best;
    best.ready = true;
    double area = 0.0;
    for (std::size_t i = 0; i < pieces.size() && i < sized_pieces; ++i) {
        tools::shape_measure m;
        if (tools::ShapeCenterAndSize(true, pieces[i], m) == tools::shape_code_none) continue;
        double W = m.width, H = m.height;
        // Sides within 0.01 percent of each other are left unswapped, so on a nearly square piece
        // long_side may be the smaller by that much.
        if (H > W * 1.0001) std::swap(W, H);
        if (W * H > area) {
            area = W * H;
            best.long_side = W;
            best.short_side = H;
        }
    }
    return best;
}

void ApplyShapeOperation(TmpEditObjSet& set, const BoardcoreExportTable& core, const shape_request& r,
                         shape_op_context& context) {
    std::vector<TmpEditEntry> out;
    switch (r.op) {
    case shape_op_ic_pin_ends: ResizeIcPinEnds(set, r.a == 1, r.num1, r.num2, r.num3, set.Sources(), out); break;
    case shape_op_convert_pins: ConvertEdgePins(set, context.pin_convert_mode, set.Sources(), out); break;
    case shape_op_bridges: {
        std::vector<TmpEditEntry> scratch;
        const double g = context.bridge_pre_offset;
        if (std::fabs(g) > least_pre_offset)
            for (const TmpEditEntry& e : set.Sources()) GrowEditObj(core, set, e, g, scratch);
        else
            scratch.assign(set.Sources().begin(), set.Sources().end());
        reset_pieces(core);
        bridge_cut cut{bridge_axis_angle, static_cast<double>(r.a), r.n, r.m, r.num1, r.num2};
        // num4 arrives as a floating number, so the mode is matched within 0.1; any other value
        // keeps the given angle.
        if (std::fabs(r.num4 - 1.0) < 0.1) cut.axis = bridge_axis_long;
        else if (std::fabs(r.num4 - 2.0) < 0.1) cut.axis = bridge_axis_diagonal;
        piece_answer answer;
        for (const TmpEditEntry& e : scratch) subtract(core, BridgeCutList(set, cut, e), answer);
        take_pieces(set, answer, context, out);
        break;
    }
    case shape_op_hole_bridges: {
        reset_pieces(core);
        const hole_bridge_cut cut{r.num4 > 0.0, static_cast<double>(r.a), r.n, r.num1, r.num2, r.num3};
        piece_answer answer;
        for (const TmpEditEntry& e : set.Sources()) subtract(core, HoleBridgeCutList(cut, e), answer);
        take_pieces(set, answer, context, out);
        break;
    }
    // Returns at once, because the lines after the switch would replace the other form's results
    // with the empty out.
    default: ApplyShapeOperation(set, core, r); return;
    }
    set.results = std::move(out);
    set.working = set.results.empty() ? working_list::none : working_list::results;
}
