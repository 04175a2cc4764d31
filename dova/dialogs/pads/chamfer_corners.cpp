/*
 * Rounds or cuts the corners of edit objects, numbering each one as it goes. ChamferEditObjCorners
 * splits an object into corners with their two neighbours and passes each to ChamferCorner, which
 * makes a fillet or a straight cut. The corner_walk decides the output: its line callback draws,
 * its outline collects nodes, its checked predicate selects corners by number. The counter is
 * shared across all objects of a pass, so the order of the walk fixes the numbers.
 * BuildChamferedEntries runs such a pass over a whole set and wraps the outlines as curve entries.
 */
#include "dialogs/pads/chamfer_corners.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "dialogs/pads/stroke_text_measure.h"
#include "tools/arc_points.h"
#include "tools/plane_geometry.h"
#include "tools/stroke_text_writer.h"

namespace {

namespace tools = dova::tools;

// A straight cut shrunk to this [inches] or less leaves the corner.
constexpr double least_cut = 1e-5;
// Fillets under this radius [inches] are not made.
constexpr double least_fillet = 1e-4;
// A curve's plain node this close to the point before it is no new corner.
constexpr double same_point = 1e-4;
// Digit height limits before the 17/15 of the writing scale [inches].
constexpr double least_digit = 0.0005;
constexpr double most_digit = 0.015;
constexpr int32_t measure_scale = 15;
constexpr int32_t writing_scale = 17;

double distance(geo_point a, geo_point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Without a predicate no corner counts as checked: corners are numbered but not changed.
bool is_checked(const corner_walk& walk, int32_t row) { return walk.checked && walk.checked(row); }

void append_plain(const corner_walk& walk, geo_point p) {
    if (walk.outline) walk.outline->push_back({0.0, p.x, p.y, 0.0, 0.0, 0.0});
}

// The arc drawn as chords between its grid points.
void draw_arc(const corner_walk& walk, const arc_vertex& node) {
    // Saves the conversion to points when nothing is drawn.
    if (!walk.line) return;
    std::array<geo_point, tools::arc_node_max_points> points{};
    const int n = tools::ArcVertexToPoints(node, points);
    for (int i = 0; i + 1 < n; ++i) walk.line(points[i], points[i + 1]);
}

// A corner treated or, when collecting and untreated, kept as it was.
void corner(geo_point c, geo_point a, geo_point b, double size, int32_t& counter, const corner_walk& walk) {
    bool treated = false;
    ChamferCorner(c, a, b, size, counter, walk, treated);
    // Keeps the outline complete: an unchecked corner, or one too tight to treat, still
    // contributes its own point.
    if (!treated) append_plain(walk, c);
}

// A node with no sweep or no diameter is a mere point at its centre.
bool is_plain(const arc_vertex& n) {
    return std::fabs(n.end_angle - n.start_angle) < 1e-10 || std::fabs(n.diameter) <= 1e-10;
}

geo_point arc_end(const arc_vertex& n, double angle) {
    const double r = n.diameter / 2.0, a = angle * tools::deg_to_rad;
    return {n.x + r * std::cos(a), n.y + r * std::sin(a)};
}

// A curve walked collecting: its plain nodes are corners, its arcs are
// kept whole and lend their end points as neighbours.
void walk_curve_collecting(const TmpEditEntry& entry, int32_t& counter, double size, const corner_walk& walk) {
    struct walk_point {
        geo_point p;
        bool is_corner;
        int32_t arc;  // the arc node a start point opens, else -1
    };
    std::vector<walk_point> list;
    for (int32_t i = 0; i < entry.count; ++i) {
        const arc_vertex& n = entry.arcs[i];
        if (is_plain(n)) {
            const geo_point p{n.x, n.y};
            // The point before may also be the end of an arc, so a node repeating that end makes
            // no corner of its own.
            if (!list.empty() && distance(list.back().p, p) < same_point) continue;
            list.push_back({p, true, -1});
        } else {
            // The two ends are pushed together, start first; the walk below relies on this when it
            // steps over both.
            list.push_back({arc_end(n, n.start_angle), false, i});
            list.push_back({arc_end(n, n.end_angle), false, -1});
        }
    }
    const std::size_t count = list.size();
    for (std::size_t i = 0; i < count;) {
        const walk_point& w = list[i];
        if (w.is_corner) {
            // The indices wrap round, so the path is taken as closed: the first corner's previous
            // neighbour is the last point.
            corner(w.p, list[(i + count - 1) % count].p, list[(i + 1) % count].p, size, counter, walk);
            ++i;
        } else if (w.arc >= 0) {
            if (walk.outline) walk.outline->push_back(entry.arcs[w.arc]);
            i += 2;
        } else {
            ++i;
        }
    }
}

}  // namespace

// Turns the corner so that one side lies on the x axis, finds the tangent points and centre there,
// and turns them back. The radius shrinks where the sides are too short. With sides of 1 at 60
// degrees and r = 0.4, the tangent distance 0.693 exceeds half a side, so it becomes 0.5 and the
// radius 0.289.
bool FilletCornerGeometry(geo_point c, geo_point a, geo_point b, double r, fillet_geometry& out) {
    double alpha = tools::LineAngleDeg(c, a), beta = tools::LineAngleDeg(c, b);
    // A direction just under 360 degrees counts as 0, so rounding noise about the x axis does not
    // change which side comes first.
    if (alpha > 359.9) alpha = 0.0;
    if (beta > 359.9) beta = 0.0;
    const bool exchanged = alpha > beta;
    if (exchanged) {
        std::swap(a, b);
        alpha = beta;
    }
    const double la = distance(c, a), lb = distance(c, b);
    const double r0 = std::min({r, la / 2.0, lb / 2.0});
    // Written negated so that a NaN radius fails too. A neighbour lying on the corner gives length
    // 0 and leaves here, before the division by lb.
    if (!(r0 >= least_fillet)) return false;
    std::array<geo_point, 2> turned{geo_point{a.x - c.x, a.y - c.y}, geo_point{b.x - c.x, b.y - c.y}};
    tools::RotatePoints(turned, -alpha);
    const geo_point ta = turned[0], tb = turned[1];
    // Half the sum of both sides brought to length la is a point on the bisector; h is its height
    // above the x axis, negative when the other side lies below.
    const double h = (tb.y * la / lb + ta.y) / 2.0;
    // Sides in one line or folded onto each other have no usable bisector height.
    if (std::fabs(h) < 0.1 * r0 || std::fabs(h) < 1e-5) return false;
    const double t0 = std::fabs((tb.x * la / lb + ta.x) / 2.0 * r0 / h);
    const double t = std::min({t0, la / 2.0, lb / 2.0});
    const double R = t * r0 / t0;
    std::array<geo_point, 3> p{geo_point{t, 0.0}, geo_point{tb.x * t / lb, tb.y * t / lb},
                               geo_point{t, h >= 0.0 ? R : -R}};
    // Undoes the exchange above, so the first tangent point belongs to the caller's a again and
    // the outline keeps its direction.
    if (exchanged) std::swap(p[0], p[1]);
    tools::RotatePoints(p, alpha);
    for (geo_point& q : p) q = {q.x + c.x, q.y + c.y};
    out = {p[2], p[0], p[1], 2.0 * R};
    return std::isfinite(R);
}

void CornerNumberLabel(geo_point p, double s, int32_t& counter, const corner_walk& walk) {
    // Counts even when nothing can be drawn, so collecting without a font gives the same numbers.
    ++counter;
    if (!walk.font || !walk.line) return;
    char text[16];
    std::snprintf(text, sizeof text, "%d", counter);
    const double height = MeasureStrokeText(*walk.font, text).height;
    if (!(height > 0.0)) return;
    // Half of s, held between the two limits: s = 0.02 gives 0.01, s = 0.1 gives 0.015. Dividing
    // by the measured height makes it a scale for the strokes.
    const double k = std::min(std::max(s * 0.5, least_digit), most_digit) / height;
    walk.font->Begin(text, writing_scale, 0, 0);
    std::array<int32_t, 2048> stroke{};
    for (;;) {
        const int n = walk.font->NextStroke(stroke);
        if (n <= 0) break;
        // A stroke holds n points as x, y pairs, joined here one after the other.
        for (int i = 0; i + 1 < n; ++i) {
            const geo_point from{p.x + stroke[2 * i] * k, p.y + stroke[2 * i + 1] * k};
            const geo_point to{p.x + stroke[2 * i + 2] * k, p.y + stroke[2 * i + 3] * k};
            walk.line(from, to);
        }
    }
}

int32_t CutCornerStraight(geo_point c, geo_point a, geo_point b, double x, int32_t& counter, const corner_walk& walk,
                          bool& treated) {
    treated = false;
    int32_t result = 1;
    const double la = distance(c, a), lb = distance(c, b);
    // A cut takes at most half of either side, so cuts at both ends of a side cannot overlap. With
    // x = 0.08 and sides of 0.1 and 0.06, x becomes 0.05, then 0.03.
    if (la < 2.0 * x) x = la / 2.0;
    if (lb < 2.0 * x) x = lb / 2.0;
    // Leaves before the label, so a corner too short to cut uses up no number.
    if (!(x > least_cut)) return 1;
    // The counter is still the zero-based row here; the label raises it afterwards, so row 0 shows
    // as 1.
    if (is_checked(walk, counter)) {
        const auto towards = [c, x](geo_point to, double length) {
            if (std::fabs(to.x - c.x) < 1e-9 && std::fabs(to.y - c.y) < 1e-9) return c;
            return geo_point{c.x + (to.x - c.x) * x / length, c.y + (to.y - c.y) * x / length};
        };
        const geo_point pa = towards(a, la), pb = towards(b, lb);
        if (walk.outline) {
            append_plain(walk, pa);
            append_plain(walk, pb);
            treated = true;
            result = 2;
        }
        if (walk.line) walk.line(pa, pb);
    }
    // Unchecked corners are labelled as well.
    CornerNumberLabel(c, x * 0.5, counter, walk);
    return result;
}

int32_t ChamferCorner(geo_point c, geo_point a, geo_point b, double size, int32_t& counter, const corner_walk& walk,
                      bool& treated) {
    treated = false;
    if (walk.straight) return CutCornerStraight(c, a, b, size, counter, walk, treated);
    fillet_geometry f;
    // As with the straight cut, a corner that cannot be made takes no number.
    if (!FilletCornerGeometry(c, a, b, size, f)) return 0;
    if (is_checked(walk, counter)) {
        double s = tools::LineAngleDeg(f.centre, f.on_previous), e = tools::LineAngleDeg(f.centre, f.on_next);
        // The short way round.
        if (std::fabs(e - s) > 179.99) {
            // From 350 to 80 the end becomes 440, a sweep of 90; from 10 to 280 the start becomes
            // 370, a sweep of -90. The sign keeps the direction from the previous side to the
            // next.
            if (e - s > 179.99) s += 360.0;
            else e += 360.0;
        }
        const arc_vertex node{0.0, f.centre.x, f.centre.y, f.diameter, s, e};
        if (walk.outline) {
            walk.outline->push_back(node);
            treated = true;
        }
        draw_arc(walk, node);
    }
    CornerNumberLabel(c, size * 0.5, counter, walk);
    return 1;
}

// Returns 1 when corners were walked, 2 for a track, which has none to number, and 0 for an
// unknown kind or missing points. The sign of the kind plays no part here.
int32_t ChamferEditObjCorners(const TmpEditEntry& entry, int32_t& counter, double size, const corner_walk& walk) {
    switch (std::abs(entry.kind)) {
    case host_kind_rect: {
        const std::array<geo_point, 4> c{geo_point{entry.x1, entry.y1}, geo_point{entry.x2, entry.y1},
                                         geo_point{entry.x2, entry.y2}, geo_point{entry.x1, entry.y2}};
        for (std::size_t i = 0; i < 4; ++i) corner(c[i], c[(i + 3) % 4], c[(i + 1) % 4], size, counter, walk);
        return 1;
    }
    case host_kind_track: {
        // The outline of a track is its two round ends: running from (0,0) to (1,0), d is 90, so
        // the first half circle spans 90 to 270 and the second 270 to 450.
        const double d = std::atan2(entry.y2 - entry.y1, entry.x2 - entry.x1) / tools::deg_to_rad + 90.0;
        if (walk.outline) {
            walk.outline->push_back({0.0, entry.x1, entry.y1, entry.size, d, d + 180.0});
            walk.outline->push_back({0.0, entry.x2, entry.y2, entry.size, d + 180.0, d + 360.0});
        }
        return 2;
    }
    case host_kind_polygon: {
        if (!entry.points || entry.count < 1) return 0;
        const auto n = static_cast<std::size_t>(entry.count);
        for (std::size_t i = 0; i < n; ++i)
            corner(entry.points[i], entry.points[(i + n - 1) % n], entry.points[(i + 1) % n], size, counter, walk);
        return 1;
    }
    case host_kind_curve: {
        if (!entry.arcs || entry.count < 1) return 0;
        if (walk.outline) {
            walk_curve_collecting(entry, counter, size, walk);
            return 1;
        }
        std::vector<geo_point> triples;
        // Each triple holds the corner, then its previous and next neighbours, in the order
        // ChamferCorner takes them.
        const int found = tools::PathCornerTriples({entry.arcs, static_cast<std::size_t>(entry.count)}, triples);
        for (int i = 0; i < found; ++i) {
            bool treated = false;
            ChamferCorner(triples[3 * i], triples[3 * i + 1], triples[3 * i + 2], size, counter, walk, treated);
        }
        return 1;
    }
    default: return 0;
    }
}

chamfered_entries BuildChamferedEntries(TmpEditObjSet& set, const corner_walk& walk) {
    chamfered_entries result;
    // Numbers start anew for each build and then run on through all sources.
    set.cornerCount = 0;
    if (!set.cornerPreview) return result;
    for (const TmpEditEntry& source : set.Sources()) {
        std::vector<arc_vertex> outline;
        // Only the outline is redirected; the caller's drawing callbacks stay, so one pass can
        // draw and collect.
        corner_walk collecting = walk;
        collecting.outline = &outline;
        ChamferEditObjCorners(source, set.cornerCount, set.cornerSize, collecting);
        result.outlines.push_back(std::move(outline));
    }
    // Filled only now: the outlines' buffers stay where they are.
    for (std::size_t i = 0; i < result.outlines.size(); ++i) {
        const TmpEditEntry& source = set.sources[i];
        std::vector<arc_vertex>& outline = result.outlines[i];
        // Nothing was collected, so the source entry itself goes through unchanged.
        if (outline.empty()) {
            result.entries.push_back(source);
            continue;
        }
        TmpEditEntry e{};
        // The source's polarity goes with its outline.
        e.kind = source.kind < 0 ? -host_kind_curve : host_kind_curve;
        e.count = static_cast<int32_t>(outline.size());
        // The entry borrows the buffer in result.outlines. Moving the result keeps these pointers
        // good; a copy's entries would still point into the original, and changing an outline's
        // size may invalidate its entry.
        e.arcs = outline.data();
        e.tag = source.tag;
        result.entries.push_back(e);
    }
    return result;
}
