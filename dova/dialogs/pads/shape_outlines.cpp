/*
 * Builds the board outline of a standard shape from its kind, size and parameters, and fits such
 * shapes to the objects being edited. An outline is laid out around the origin, with a one-sided
 * notch or tab on the right, then turned by the angle and moved to the centre, and its arrays go
 * to the edit set. The two apply routines share one fitting loop, which fills the set's derived
 * list; the show routine fills the single entry instead. Both ways also place the width and height
 * markers.
 */
#include "dialogs/pads/shape_outlines.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "dialogs/pads/edit_measure.h"
#include "tools/edit_shapes.h"
#include "tools/plane_geometry.h"

namespace {

using dova::tools::CircleFrom3Points;
using dova::tools::LineAngleDeg;

constexpr int32_t last_kind = 16;
constexpr double min_width = 0.0001;  // [inches]; narrower shapes are not made
// A slot or notch never takes the whole height.
constexpr double notch_height_share = 0.99;
// A slot at least as deep as the shape keeps this share of the width.
constexpr double slot_depth_share = 0.98;
// A tab thinner than this share of the height is no tab.
constexpr double tab_min_share = 0.01;
// Sides within this factor of each other count as equal, so measuring noise on a square does not
// turn its shape by 90 degrees.
constexpr double long_side_factor = 1.0001;

// Corners and arcs share one node type; a corner is a node with diameter 0.
arc_vertex vertex(double x, double y) { return {0.0, x, y, 0.0, 0.0, 0.0}; }
arc_vertex arc(double x, double y, double d, double a0, double a1) { return {0.0, x, y, d, a0, a1}; }

// The shape around the origin: polygon vertices or curve nodes.
struct raw_shape {
    int32_t kind = 0;  // the entry kind made: 1, 3, 4 or 5
    std::vector<geo_point> points;
    std::vector<arc_vertex> nodes;
    geo_point a, b;  // round centre, track ends
    double size = 0.0;
};

// The slot's round end (kinds 11 and 13), or its deepest point as a vertex.
arc_vertex slot_end(double W, double depth, double xb, double s) {
    geo_point centre;
    double radius = 0.0;
    const geo_point top{xb, s / 2}, bottom{xb, -s / 2};
    // With a depth over s / 2 the points lie on a half circle: W = 5, depth 3 and s = 2 give xb =
    // 3, so the centre is (3, 0) and the radius 1. A depth below s / 2 has xb = W and gets a
    // flatter arc. At depth 0 the points are in line, and a plain vertex takes the arc's place.
    if (!CircleFrom3Points({W - depth, 0.0}, top, bottom, centre, radius)) return vertex(W - depth, 0.0);
    return arc(centre.x, centre.y, 2 * radius, LineAngleDeg(centre, top), LineAngleDeg(centre, bottom));
}

double cut_length(const shape_cut& c, double of) { return c.absolute ? c.value : c.value * of; }

raw_shape build(int32_t kind, const standard_shape_cuts& cuts, double w, double h, double p, double q) {
    const double W = w / 2, H = h / 2;
    raw_shape r;
    // Polygon is the default; curve() and kinds 1 and 3 overwrite it.
    r.kind = host_kind_polygon;
    auto poly = [&](std::initializer_list<geo_point> pts) { r.points.assign(pts); };
    auto curve = [&](std::initializer_list<arc_vertex> nodes) {
        r.kind = host_kind_curve;
        r.nodes.assign(nodes);
    };
    const double s = std::min(h, q);
    const double depth = p >= w ? slot_depth_share * w : p;
    const double xb = W - std::max(0.0, depth - s / 2);
    const double cx = std::min(w, cut_length(cuts.x, w));
    // The corner cut stops at the slot's mouth: h = 6 and s = 2 allow at most 2, which ends the
    // cut at 3 - 2 = 1 = s / 2.
    const double cy = std::min((h - s) / 2, cut_length(cuts.y, h));
    switch (kind) {
    case 1:
        r.kind = host_kind_round;
        r.size = std::min(w, h);
        break;
    case 2: poly({{-W, -H}, {-W, H}, {W, H}, {W, -H}}); break;
    case 3:
        r.kind = host_kind_track;
        // The track's ends lie half its thickness inside the shape: 10 by 4 gives ends at -3 and 3
        // with size 4. Equal sides put both ends at the origin.
        if (w > h) {
            r.a = {-(w - h) / 2, 0.0};
            r.b = {(w - h) / 2, 0.0};
            r.size = h;
        } else {
            r.a = {0.0, -(h - w) / 2};
            r.b = {0.0, (h - w) / 2};
            r.size = w;
        }
        break;
    case 4: {
        // A cut larger than half the shorter side would cross the one opposite.
        const double c = std::min({p, W, H});
        poly({{-W, c - H}, {-W, H - c}, {c - W, H}, {W - c, H}, {W, H - c}, {W, c - H}, {W - c, -H}, {c - W, -H}});
        break;
    }
    case 5: {
        const double rr = std::min({p, W, H});
        curve({arc(W - rr, H - rr, 2 * rr, 0, 90), arc(rr - W, H - rr, 2 * rr, 90, 180),
               arc(rr - W, rr - H, 2 * rr, 180, 270), arc(W - rr, rr - H, 2 * rr, 270, 360)});
        break;
    }
    case 6: {
        const double L = std::min(w, p), t = std::min(h, q);
        poly({{-W, -H}, {-W, H}, {W - L, H}, {W, t / 2}, {W, -t / 2}, {W - L, -H}});
        break;
    }
    case 7: {
        // Only the right corners are round, so the radius may use the whole width, not half of it
        // as in kind 5.
        const double rr = std::min({p, w, H});
        curve({arc(W - rr, H - rr, 2 * rr, 0, 90), vertex(-W, H), vertex(-W, -H), arc(W - rr, rr - H, 2 * rr, 270, 360)});
        break;
    }
    case 8: poly({{-W, -H}, {-W, H}, {W - p, H}, {W, 0}, {W - p, -H}}); break;
    case 9: poly({{-W, -H}, {-W, H}, {W, H}, {W - p, 0}, {W, -H}}); break;
    case 10:
    case 12: {
        // The notch reaches the middle of the shape at most. Both kinds have the same mouth; kind
        // 10 ends square and kind 12 in a point.
        const double d = std::min(p, W), n = std::min(q, notch_height_share * h);
        if (kind == 10)
            poly({{-W, -H}, {-W, H}, {W, H}, {W, n / 2}, {W - d, n / 2}, {W - d, -n / 2}, {W, -n / 2}, {W, -H}});
        else
            poly({{-W, -H}, {-W, H}, {W, H}, {W, n / 2}, {W - d, 0}, {W, -n / 2}, {W, -H}});
        break;
    }
    case 11:
        // The slot's straight sides run from the mouth to xb, where the round end begins.
        curve({vertex(-W, -H), vertex(-W, H), vertex(W, H), vertex(W, s / 2), vertex(xb, s / 2),
               slot_end(W, depth, xb, s), vertex(xb, -s / 2), vertex(W, -s / 2), vertex(W, -H)});
        break;
    case 13:
        curve({vertex(-W, -H), vertex(-W, H), vertex(W - cx, H), vertex(W, H - cy), vertex(W, s / 2), vertex(xb, s / 2),
               slot_end(W, depth, xb, s), vertex(xb, -s / 2), vertex(W, -s / 2), vertex(W, cy - H), vertex(W - cx, -H)});
        break;
    case 14:
        poly({{-W, -H}, {-W, H}, {W - cx, H}, {W, H - cy}, {W, s / 2}, {W - depth, s / 2}, {W - depth, -s / 2},
              {W, -s / 2}, {W, cy - H}, {W - cx, -H}});
        break;
    case 15: {
        const double L = std::min(w, p), xk = W - L;
        // When the tab takes the whole width, the body has none left and drops to the tab's
        // height; at full height it would leave a spike on the left edge. In the usual case w =
        // 10, h = 6, p = 4 and q = 2 give a body from x = -5 to 1 and a tab 2 high from 1 to 5.
        const double top = L == w ? s / 2 : H, bottom = L == w ? -s / 2 : -H;
        const double right = s < tab_min_share * h ? xk : W;
        poly({{-W, bottom}, {-W, top}, {xk, top}, {xk, s / 2}, {right, s / 2}, {right, -s / 2}, {xk, -s / 2}, {xk, bottom}});
        break;
    }
    case 16: {
        // Two circles joined by a bar of height h. A diameter of at least h lets the bar's edges
        // meet the circles: w = 20, h = 6 and p = 10 give D = 10, K = sqrt(25 - 9) = 4 and a bar
        // from x = -1 to 1. With D = h, K is 0 and the ends are half circles.
        const double D = std::max(std::min(p, W), h);
        const double K = std::sqrt(std::max(0.0, (D / 2) * (D / 2) - H * H));
        const double phi = LineAngleDeg({D / 2 - W, 0}, {D / 2 - W + K, H});
        // The angles fall from start to end: the left arc runs clockwise through 180 degrees and
        // the right one through 0, round the outer sides.
        curve({arc(D / 2 - W, 0, D, 360 - phi, phi), vertex(D / 2 - W + K, H), vertex(W - D / 2 - K, H),
               arc(W - D / 2, 0, D, 180 - phi, -(180 - phi)), vertex(W - D / 2 - K, -H), vertex(D / 2 - W + K, -H)});
        break;
    }
    default: r.kind = 0; break;
    }
    return r;
}

geo_point turn(geo_point p, double angle, geo_point centre) { return TurnAndMove(p, angle, centre); }

// The width marker's points come first in the set's array and the height marker's after them, so
// it needs room for twice marker_points.
void place_markers(TmpEditObjSet& set, double w, double h, double angle, geo_point centre) {
    marker_array width, height;
    BuildWidthMarker(w, h, width);
    BuildHeightMarker(w, h, height);
    for (std::size_t i = 0; i < marker_points; ++i) {
        set.markers[i] = turn(width[i], angle, centre);
        set.markers[marker_points + i] = turn(height[i], angle, centre);
    }
    set.showMarkers = true;
}

bool finite(std::initializer_list<double> values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// One source of the fitting loop both apply routines share: the entry, its
// quarter turns and the tag its shape carries.
struct fit_source {
    // Points into the set's sources, which must stay in place while the loop runs.
    const TmpEditEntry* entry;
    int quarter_turns;
    int32_t tag;
};

// Drops the earlier derived shapes first, so a run that makes none leaves that list empty and the
// choice of working list as it was. New shapes are gathered aside and taken over together at the
// end.
void fit_shapes(const standard_shape_context& ctx, TmpEditObjSet& set, bool oriented, int index, double p_value,
                bool p_absolute, double q_value, bool q_absolute, std::span<const fit_source> sources) {
    set.derived.clear();
    set.hasDerived = false;
    std::vector<TmpEditEntry> made;
    bool first = true;
    for (const fit_source& src : sources) {
        dova::tools::shape_measure m;
        dova::tools::ShapeCenterAndSize(oriented, *src.entry, m);
        double w = m.width, h = m.height, a = m.angle;
        if (oriented) {
            // Puts the longer side along the width: a 2 by 6 object becomes 6 by 2 with 90 degrees
            // added.
            if (h > w * long_side_factor) {
                a += 90.0;
                std::swap(w, h);
            }
            a = FoldSizeAngle(a);
        }
        // Swapping the sides with each 90 degrees keeps the shape on the same box while its
        // right-hand side comes to face another way.
        for (int t = 0; t < src.quarter_turns; ++t) {
            std::swap(w, h);
            a += 90.0;
        }
        while (a > 359.9999) a -= 360.0;
        // What the wrap leaves near 0 is rounding noise: 359.99995 becomes -0.00005 and then 0.
        if (std::fabs(a) < 0.001) a = 0.0;
        // Ratios apply to the sides after swapping: 0.25 on a 6 by 2 box gives p = 1.5, but 0.5
        // after one quarter turn.
        const double p = p_absolute ? p_value : p_value * w;
        const double q = q_absolute ? q_value : q_value * h;
        TmpEditEntry shape{};
        if (MakeStandardShapeOutline(ctx, set, shape, index, m.centre, w, h, a, p, q) != 0) {
            // Making the outline clears the entry, so the tag has to be set afterwards.
            shape.tag = src.tag;
            made.push_back(shape);
        }
        // The first source gets the markers even when no shape could be made for it.
        if (first) place_markers(set, w, h, a, m.centre);
        first = false;
    }
    if (!made.empty()) {
        set.derived = std::move(made);
        set.hasDerived = true;
        set.working = working_list::derived;
    }
}

}  // namespace

int32_t MakeStandardShapeOutlineOfKind(int32_t kind, const standard_shape_cuts& cuts, TmpEditObjSet& owner,
                                       TmpEditEntry& out, geo_point centre, double w, double h, double angle,
                                       double p, double q) {
    // Cleared before the checks, so a refused call leaves an empty entry and not the previous
    // shape.
    out = TmpEditEntry{};
    // The negated comparison also refuses a width that is not a number.
    if (kind <= 0 || kind > last_kind || !(w >= min_width)) return 0;
    if (!finite({centre.x, centre.y, w, h, angle, p, q, cuts.x.value, cuts.y.value})) return 0;
    raw_shape r = build(kind, cuts, w, h, p, q);
    if (r.kind == 0) return 0;
    out.kind = r.kind;
    switch (r.kind) {
    case host_kind_round:
        out.x1 = centre.x;
        out.y1 = centre.y;
        out.size = r.size;
        break;
    case host_kind_track: {
        const geo_point a = turn(r.a, angle, centre), b = turn(r.b, angle, centre);
        out.x1 = a.x, out.y1 = a.y, out.x2 = b.x, out.y2 = b.y;
        out.size = r.size;
        break;
    }
    case host_kind_polygon:
        for (geo_point& pt : r.points) pt = turn(pt, angle, centre);
        // r ends with this call, so the entry's array has to live in the owner and lasts no longer
        // than it.
        out.points = owner.OwnPoints(r.points);
        out.count = static_cast<int32_t>(r.points.size());
        break;
    default:
        for (arc_vertex& n : r.nodes) {
            const geo_point pt = turn({n.x, n.y}, angle, centre);
            n.x = pt.x;
            n.y = pt.y;
            // The angles are not folded: 270 to 360 turned by 90 becomes 360 to 450, which keeps
            // the arc's sweep and direction.
            n.start_angle += angle;
            n.end_angle += angle;
        }
        out.arcs = owner.OwnArcs(r.nodes);
        out.count = static_cast<int32_t>(r.nodes.size());
        break;
    }
    return kind;
}

int32_t MakeStandardShapeOutline(const standard_shape_context& ctx, TmpEditObjSet& owner, TmpEditEntry& out,
                                 int index, geo_point centre, double w, double h, double angle, double p, double q) {
    if (index < 0 || static_cast<std::size_t>(index) >= ctx.table.entries.size()) {
        out = TmpEditEntry{};
        if (ctx.box) ctx.box(shape_index_error);
        return 0;
    }
    // The index is a position in the table; the kind stored there picks the geometry.
    return MakeStandardShapeOutlineOfKind(ctx.table.entries[static_cast<std::size_t>(index)].kind, ctx.cuts, owner,
                                          out, centre, w, h, angle, p, q);
}

namespace {

// Markers are drawn at full size down to shapes seven times 0.03 inch, and
// shrink with smaller ones.
double marker_unit(double side) {
    // A side of 0.105 gives 0.015 / 0.03 = 0.5 and a unit of 0.0005. Half the side thus stays at
    // least 105 units long, so the arrow shafts, from 30 units inside the edge to 15 units from
    // the middle, never turn round.
    const double k = side / 7 >= 0.03 ? 1.0 : (side / 7) / 0.03;
    return 0.001 * k;
}

}  // namespace

void BuildWidthMarker(double w, double h, marker_array& o) {
    const double W = w / 2, H = h / 2, u = marker_unit(w), y0 = -H - 20 * u;
    o = {{{-W + 5 * u, y0}, {-W + 25 * u, y0},
          {-W + 30 * u, y0}, {-W + 35 * u, y0 + 5 * u},
          {-W + 30 * u, y0}, {-W + 35 * u, y0 - 5 * u},
          {-W + 30 * u, y0}, {-15 * u, y0},
          {-15 * u, y0 + 15 * u}, {-6.5 * u, y0 - 15 * u},
          {-6.5 * u, y0 - 15 * u}, {0, y0 + 15 * u},
          {15 * u, y0 + 15 * u}, {6.5 * u, y0 - 15 * u},
          {6.5 * u, y0 - 15 * u}, {0, y0 + 15 * u},
          {W - 30 * u, y0}, {15 * u, y0},
          {W - 30 * u, y0}, {W - 35 * u, y0 + 5 * u},
          {W - 30 * u, y0}, {W - 35 * u, y0 - 5 * u},
          {W - 25 * u, y0}, {W - 5 * u, y0},
          {W - 15 * u, y0 + 10 * u}, {W - 15 * u, y0 - 10 * u}}};
}

// Strokes in pairs as in the width marker, from the minus sign at the bottom to the plus sign at
// the top. The H needs three strokes where the W has four, so a stroke of no length fills the
// array.
void BuildHeightMarker(double w, double h, marker_array& o) {
    const double W = w / 2, H = h / 2, u = marker_unit(h), x0 = W + 20 * u;
    o = {{{x0 - 10 * u, -H + 15 * u}, {x0 + 10 * u, -H + 15 * u},
          {x0, -H + 30 * u}, {x0 - 5 * u, -H + 35 * u},
          {x0, -H + 30 * u}, {x0 + 5 * u, -H + 35 * u},
          {x0, -H + 30 * u}, {x0, -15 * u},
          {x0 - 10 * u, 15 * u}, {x0 - 10 * u, -15 * u},
          {x0 + 10 * u, 15 * u}, {x0 + 10 * u, -15 * u},
          {x0 - 10 * u, 0}, {x0 + 10 * u, 0},
          {x0, 0}, {x0, 0},
          {x0, H - 30 * u}, {x0, 15 * u},
          {x0, H - 30 * u}, {x0 + 5 * u, H - 35 * u},
          {x0, H - 30 * u}, {x0 - 5 * u, H - 35 * u},
          {x0 - 10 * u, H - 15 * u}, {x0 + 10 * u, H - 15 * u},
          {x0, H - 5 * u}, {x0, H - 25 * u}}};
}

void ShowStandardShapeAt(const standard_shape_context& ctx, TmpEditObjSet& set, int index, geo_point centre,
                         double w, double h, double angle, double p, double q) {
    // If no shape is made, the flag stays off and the working list is not switched, yet the
    // markers are still placed.
    set.hasSingle = false;
    if (MakeStandardShapeOutline(ctx, set, set.single, index, centre, w, h, angle, p, q) != 0) {
        set.hasSingle = true;
        set.working = working_list::single;
    }
    place_markers(set, w, h, angle, centre);
}

void ApplyStandardShapeToEditObjects(const standard_shape_context& ctx, TmpEditObjSet& set, bool oriented,
                                     int index, double p_value, bool p_absolute, double q_value, bool q_absolute,
                                     int quarter_turns) {
    std::vector<fit_source> sources;
    for (const TmpEditEntry& e : set.sources) sources.push_back({&e, quarter_turns, e.tag});
    if (sources.empty()) {
        set.derived.clear();
        set.hasDerived = false;
        return;
    }
    fit_shapes(ctx, set, oriented, index, p_value, p_absolute, q_value, q_absolute, sources);
}

void ApplyStandardShapeToTwoPads(const standard_shape_context& ctx, TmpEditObjSet& set, bool oriented, int index,
                                 double p_value, bool p_absolute, double q_value, bool q_absolute) {
    // Unless there are exactly two sources that face each other, the set is left as it was,
    // earlier derived shapes included.
    if (set.sources.size() != 2) return;
    // The side numbers found here serve as counts of quarter turns in the fitting loop.
    int32_t side_a = -1, side_b = -1;
    if (!FacingSides(set.sources[0], set.sources[1], side_a, side_b)) return;
    // Each made shape carries its own source's tag.
    const fit_source sources[] = {{&set.sources[0], side_a, set.sources[0].tag},
                                  {&set.sources[1], side_b, set.sources[1].tag}};
    fit_shapes(ctx, set, oriented, index, p_value, p_absolute, q_value, q_absolute, sources);
}
