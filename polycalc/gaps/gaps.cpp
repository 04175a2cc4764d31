/*
 * Measures the smallest distance between pairs of shapes, with the two points that realise it, and
 * builds three searches on that measure. A pair first passes a cheap box test, then shape_distance
 * decides between contact and a plain gap, which shape_distance_plain works out by shape type.
 * Candidate pairs come from nested loops, from a raster search for large inputs, or from a sorted
 * sweep when two single objects face each other. gap_search keeps one nearest record per
 * identifier pair, range_gap_search reports each hit as it is found, and one_to_one counts
 * contacts in fields of the input shapes and copies out those that break the matching rules.
 */
#include "gaps/gaps.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <unordered_map>

#include "list/arc_flatten.h"
#include "gaps/nearest.h"
#include "operations/overlap.h"
#include "list/primitives.h"
#include "frame/raster_search.h"
#include "frame/seen_pairs.h"

namespace polycalc {

namespace {

// Two points enclose nothing, so smaller polygons fail here and are caught by is_chain; the two
// tests never both hold for one shape.
bool is_point_polygon(const calc_shape& s) {
    return (s.type == CALC_POLYGON || s.type == CALC_ARC_POLYGON) && s.points.size() >= 3;
}

// Arcs, arc polylines and polygons of fewer than 3 points are measured as
// the chain of round-ended strokes they draw.
bool is_chain(const calc_shape& s) {
    return s.type == CALC_ARC || s.type == CALC_ARC_POLYLINE ||
           ((s.type == CALC_POLYGON || s.type == CALC_ARC_POLYGON) && s.points.size() < 3);
}

// Fills points with the centre path and width with the stroke width, clamped so that a negative
// width counts as 0. Polygons of fewer than 3 points keep width 0 and are measured as bare lines.
void chain_of(const calc_shape& s, std::vector<geo_point>& points, double& width) {
    width = 0.0;
    if (s.type == CALC_ARC) {
        arc_vertex_flatten(s.arc, points);
        width = std::max(s.arc.width, 0.0);
        return;
    }
    points.assign(s.points.begin(), s.points.end());
    // The first vertex's width stands for the whole polyline; widths of later vertices are not
    // looked at.
    if (s.type == CALC_ARC_POLYLINE && !s.vertices.empty()) width = std::max(s.vertices.front().width, 0.0);
}

// The corners run round the rectangle, so consecutive ones form its sides and the array can be
// passed as a polygon. Callers pass the temporary directly, which lives until the end of that
// call; a span of it must not be kept longer.
std::array<geo_point, 4> corners_of(const rect_payload& r) {
    return {geo_point{r.x1, r.y1}, geo_point{r.x2, r.y1}, geo_point{r.x2, r.y2}, geo_point{r.x1, r.y2}};
}

// The polygon edge nearest to c, the closing edge first; a later edge wins
// only when strictly nearer.
std::pair<geo_point, geo_point> nearest_edge(std::span<const geo_point> p, geo_point c) {
    // p.back() needs a non-empty polygon; the callers reach this only after is_point_polygon has
    // held.
    std::pair<geo_point, geo_point> best{p.back(), p.front()};
    double d = point_segment_dist(c, p.back(), p.front());
    for (size_t k = 1; k < p.size(); ++k) {
        const double e = point_segment_dist(c, p[k - 1], p[k]);
        if (e < d) {
            d = e;
            best = {p[k - 1], p[k]};
        }
    }
    return best;
}

void rect_rect_points(const rect_payload& a, const rect_payload& b, geo_point& p1, geo_point& p2) {
    const bool x_overlap = a.x1 <= b.x2 && b.x1 <= a.x2;
    const bool y_overlap = a.y1 <= b.y2 && b.y1 <= a.y2;
    const bool a_below = a.y2 <= b.y1;
    const bool a_left = a.x2 <= b.x1;
    if (x_overlap) {
        // The smaller of the two right edges, which lies within both x ranges whenever they
        // overlap, so the connecting line is vertical and touches both sides.
        const double x = std::max(std::min(a.x1, b.x1), std::min(a.x2, b.x2));
        p1 = {x, a_below ? a.y2 : a.y1};
        p2 = {x, a_below ? b.y1 : b.y2};
    } else if (y_overlap) {
        const double y = std::max(std::min(a.y1, b.y1), std::min(a.y2, b.y2));
        p1 = {a_left ? a.x2 : a.x1, y};
        p2 = {a_left ? b.x1 : b.x2, y};
    } else {
        // No overlap on either axis: the gap runs between the two corners that face each other
        // diagonally.
        p1 = {a_left ? a.x2 : a.x1, a_below ? a.y2 : a.y1};
        p2 = {a_left ? b.x1 : b.x2, a_below ? b.y1 : b.y2};
    }
}

double length_of(geo_point p1, geo_point p2) {
    const double sq = (p2.x - p1.x) * (p2.x - p1.x) + (p2.y - p1.y) * (p2.y - p1.y);
    return sq > 0 ? std::sqrt(sq) : 0.0;
}

// Measures the chain stroke by stroke through shape_distance_plain and keeps the nearest; on a tie
// the earlier stroke stays. Each stroke is a CALC_LINE, which is not a chain, so if other is a
// chain too it is split in the nested call and the recursion ends there.
double chain_distance(const calc_shape& chain, const calc_shape& other, bool chain_first, geo_point& p1,
                      geo_point& p2) {
    std::vector<geo_point> pts;
    double width = 0.0;
    chain_of(chain, pts, width);
    if (pts.empty()) return length_of(p1, p2);
    calc_shape piece;
    piece.type = CALC_LINE;
    double best = -1.0;
    // A single point still makes one stroke, with both ends on that point, so it is measured as a
    // dot of the chain's width.
    const size_t segments = pts.size() == 1 ? 1 : pts.size() - 1;
    for (size_t k = 0; k < segments; ++k) {
        piece.line = {pts[k], pts[std::min(k + 1, pts.size() - 1)], width};
        geo_point q1{}, q2{};
        // The argument order follows the caller's, so that q1 and q2 go back in the same roles as
        // p1 and p2.
        const double d = chain_first ? shape_distance_plain(piece, other, q1, q2)
                                     : shape_distance_plain(other, piece, q1, q2);
        if (best < 0 || d < best) {
            best = d;
            p1 = q1;
            p2 = q2;
        }
    }
    return best;
}

// Projects p onto the segment and clamps the foot to its ends. For p (3, 4) and the segment (0, 0)
// to (10, 0), t is 0.3 and the result (3, 0); for p (12, 4), t is clamped to 1 and the result is
// the end (10, 0).
geo_point nearest_on_segment(geo_point p, geo_point a, geo_point b) {
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    // A segment without length would divide by zero below; its only point is a.
    if (!(len2 > 0)) return a;
    const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0);
    return {a.x + t * dx, a.y + t * dy};
}

// The point of the circle in the direction of p (along +x when p is the centre).
geo_point towards_on_circle(geo_point c, double diameter, geo_point p) {
    // With centre (0, 0), diameter 10 and p (6, 8), len is 10, the unit vector (0.6, 0.8) and the
    // result (3, 4). p gives only the direction and may lie inside or outside the circle.
    const double len = length_of(c, p);
    const geo_point u = len > 0 ? geo_point{(p.x - c.x) / len, (p.y - c.y) / len} : geo_point{1, 0};
    return {c.x + u.x * diameter / 2, c.y + u.y * diameter / 2};
}

// A round and a shape whose outlines do not cross, one inside the other:
// the nearest pair of boundary points from the circle itself, since its
// flattened outline would put them up to a chord's depth off and anywhere
// along a near tie. out_round on the round, out_other on the other shape.
bool round_containment_points(const calc_shape& round, const calc_shape& other, geo_point& out_round,
                              geo_point& out_other) {
    const geo_point c = round.round.centre;
    const double d = round.round.diameter;
    if (other.type == CALC_ROUND) {
        // On equal diameters the first round counts as the inner one; two such rounds contain each
        // other only when they coincide, so the choice does not matter.
        const bool round_inside = d <= other.round.diameter;
        const geo_point inner = round_inside ? c : other.round.centre;
        const geo_point outer = round_inside ? other.round.centre : c;
        // Both points lie on the ray from the outer centre through the inner one.
        const double len = length_of(outer, inner);
        // far is a direction target beyond the inner centre. With the outer centre (0, 0),
        // diameter 20, and the inner centre (2, 0), diameter 6, far is (4, 0) and the points are
        // (5, 0) and (10, 0), a gap of 5 where the rings are closest. Concentric rounds have no
        // such direction, so both use +x.
        const geo_point far{inner.x + (len > 0 ? inner.x - outer.x : 1.0), inner.y + (len > 0 ? inner.y - outer.y : 0.0)};
        out_round = towards_on_circle(c, d, far);
        out_other = towards_on_circle(other.round.centre, other.round.diameter, far);
        return true;
    }
    std::vector<geo_point> outline;
    calc_shape_outline_points(other, outline);
    // Fewer than 3 points make no outline to test the centre against; contained_points then tries
    // its next method.
    if (outline.size() < 3) return false;
    if (calc_point_in_polygon(c, outline)) {
        // The round inside: the outline point nearest its centre.
        geo_point best = outline.front();
        double best_d = -1;
        for (size_t k = 0; k < outline.size(); ++k) {
            // The modulo joins the last outline point to the first, so the closing edge is
            // searched as well.
            const geo_point q = nearest_on_segment(c, outline[k], outline[(k + 1) % outline.size()]);
            const double dq = length_of(c, q);
            if (best_d < 0 || dq < best_d) best_d = dq, best = q;
        }
        out_other = best;
        out_round = towards_on_circle(c, d, best);
        return true;
    }
    // The other shape inside: its point farthest from the centre.
    geo_point far = outline.front();
    if (other.type == CALC_LINE) {
        // A round-ended band reaches farthest at a cap, w/2 beyond its end.
        const line_payload& l = other.line;
        // Distance from a fixed centre is greatest at one of the two ends of a segment, so only
        // these are compared. For centre (0, 0), end (3, 0) and width 2 the point becomes (4, 0).
        const geo_point e = length_of(c, l.p1) >= length_of(c, l.p2) ? l.p1 : l.p2;
        const double len = length_of(c, e);
        // When both ends sit on the centre there is no direction to extend in, and the end itself
        // is used.
        far = len > 0 ? geo_point{e.x + (e.x - c.x) / len * l.width / 2, e.y + (e.y - c.y) / len * l.width / 2} : e;
    } else {
        // Along a straight edge the distance from a point peaks at an end, so testing the
        // outline's corners is enough.
        for (const geo_point& q : outline)
            if (length_of(c, q) > length_of(c, far)) far = q;
    }
    out_other = far;
    out_round = towards_on_circle(c, d, far);
    return true;
}

// End points of two shapes in contact whose outlines do not cross: one lies
// inside the other (or they only meet). The nearest pair of boundary points,
// p1 on a and p2 on b, so a marker drawn from them lands at the shapes.
void contained_points(const calc_shape& a, const calc_shape& b, std::span<const geo_point> oa,
                      std::span<const geo_point> ob, geo_point& p1, geo_point& p2) {
    // Rounds go first because their exact circle gives better points than an outline. The second
    // call swaps the output points along with the shapes, which keeps p1 on a and p2 on b. The
    // general outline search and then the plain measure follow only when these give no answer.
    if (a.type == CALC_ROUND && round_containment_points(a, b, p1, p2)) return;
    if (b.type == CALC_ROUND && round_containment_points(b, a, p2, p1)) return;
    if (outline_nearest_points(p1, p2, oa, ob)) return;
    shape_distance_plain(a, b, p1, p2);
}

}  // namespace

// Splits chains off first, so the switch sees rounds, rectangles, lines and polygons of at least 3
// points. Contact is not tested here: the result is the length between the two points found, never
// negative, and a caller that must notice overlap goes through shape_distance. For a type that
// matches no branch, p1 and p2 stay as the caller set them and their distance is returned.
double shape_distance_plain(const calc_shape& a, const calc_shape& b, geo_point& p1, geo_point& p2) {
    if (is_chain(a)) return chain_distance(a, b, true, p1, p2);
    if (is_chain(b)) return chain_distance(b, a, false, p1, p2);
    switch (a.type) {
    case CALC_ROUND: {
        const auto& r = a.round;
        if (b.type == CALC_ROUND) round_round_gap_points(p1, p2, r.centre, r.diameter, b.round.centre, b.round.diameter);
        else if (b.type == CALC_RECT)
            round_rect_gap_points(p1, p2, r.centre, r.diameter, b.rect.x1, b.rect.x2, b.rect.y1, b.rect.y2);
        else if (b.type == CALC_LINE)
            round_stroke_gap_points(p1, p2, r.centre, r.diameter, b.line.p1, b.line.p2, b.line.width);
        else if (is_point_polygon(b)) {
            // Against a round a polygon is reduced to its edge nearest the centre, taken as a
            // stroke of width 0. The edge nearest the centre is also nearest the circle as long as
            // the centre lies outside the polygon.
            const auto e = nearest_edge(b.points, r.centre);
            round_stroke_gap_points(p1, p2, r.centre, r.diameter, e.first, e.second, 0.0);
        }
        break;
    }
    case CALC_RECT: {
        const auto& r = a.rect;
        if (b.type == CALC_ROUND)
            round_rect_gap_points(p1, p2, b.round.centre, b.round.diameter, r.x1, r.x2, r.y1, r.y2);
        else if (b.type == CALC_RECT) rect_rect_points(r, b.rect, p1, p2);
        else if (b.type == CALC_LINE)
            stroke_rect_gap_points(p1, p2, b.line.p1, b.line.p2, b.line.width, r.x1, r.x2, r.y1, r.y2);
        else if (is_point_polygon(b)) polygon_polygon_gap_points(p1, p2, b.points, corners_of(r));
        break;
    }
    case CALC_LINE: {
        const auto& l = a.line;
        if (b.type == CALC_ROUND)
            round_stroke_gap_points(p1, p2, b.round.centre, b.round.diameter, l.p1, l.p2, l.width);
        else if (b.type == CALC_RECT)
            stroke_rect_gap_points(p1, p2, l.p1, l.p2, l.width, b.rect.x1, b.rect.x2, b.rect.y1, b.rect.y2);
        else if (b.type == CALC_LINE)
            stroke_stroke_gap_points(p1, p2, l.p1, l.p2, l.width, b.line.p1, b.line.p2, b.line.width);
        else if (is_point_polygon(b)) stroke_polygon_gap_points(p1, p2, l.p1, l.p2, l.width, b.points);
        break;
    }
    default:
        if (!is_point_polygon(a)) break;
        if (b.type == CALC_ROUND) {
            const auto e = nearest_edge(a.points, b.round.centre);
            round_stroke_gap_points(p1, p2, b.round.centre, b.round.diameter, e.first, e.second, 0.0);
        } else if (b.type == CALC_RECT) {
            polygon_polygon_gap_points(p1, p2, a.points, corners_of(b.rect));
        } else if (b.type == CALC_LINE) {
            stroke_polygon_gap_points(p1, p2, b.line.p1, b.line.p2, b.line.width, a.points);
        } else if (is_point_polygon(b)) {
            polygon_polygon_gap_points(p1, p2, a.points, b.points);
        }
        break;
    }
    return length_of(p1, p2);
}

// Tests for contact first, because the plain measure works on boundaries and would give a positive
// length for a shape lying inside another. In contact the return value is gap_contact and not the
// length from p1 to p2; the points then mark a place where the outlines cross or, without a
// crossing, the nearest boundary points.
double shape_distance(const calc_shape& a, const calc_shape& b, geo_point& p1, geo_point& p2) {
    if (calc_shapes_touch(a, b)) {
        std::vector<geo_point> oa, ob;
        calc_shape_outline_points(a, oa);
        calc_shape_outline_points(b, ob);
        if (!outline_crossing_points(p1, p2, oa, ob)) contained_points(a, b, oa, ob, p1, p2);
        return gap_contact;
    }
    return shape_distance_plain(a, b, p1, p2);
}

namespace {

// A cheap rejection that compares each axis alone. If a ends at x 10 and b starts at x 13, a limit
// of 2 rejects the pair. Boxes 2 apart on both axes pass a limit of 2.5 although they are about
// 2.83 apart, so a pair that passes must still be measured. A gap of exactly g passes.
bool boxes_farther_than(const calc_box& a, const calc_box& b, double g) {
    return b.xmin - a.xmax > g || b.ymin - a.ymax > g || a.xmin - b.xmax > g || a.ymin - b.ymax > g;
}

// State of one gap_search. running_min starts at max_gap and only falls; two_object_sweep prunes
// with it, while the other roads measure pairs regardless of it. records points to a vector owned
// by the caller.
struct gap_context {
    double max_gap = 0.0;
    gap_ids ids = gap_ids::tags;
    double running_min = 0.0;
    std::vector<gap_record>* records = nullptr;
};

// Measures one pair and stores a record if the distance is at most max_gap. Shapes with the same
// tag belong together and are skipped, even when the reports identify shapes by attr2.
void gap_pair_test(gap_context& ctx, const calc_shape& a, const calc_shape& b) {
    if (a.tag == b.tag) return;
    if (boxes_farther_than(calc_shape_box(a), calc_shape_box(b), ctx.max_gap)) return;
    gap_record r;
    r.distance = shape_distance(a, b, r.p1, r.p2);
    // Lowered straight away so that the sweep's next loop test already uses the tighter bound.
    ctx.running_min = std::min(ctx.running_min, r.distance);
    if (r.distance > ctx.max_gap) return;
    const bool by_attr2 = ctx.ids == gap_ids::attr2;
    // The cast wraps negative tags, so tag -1 is reported as 4294967295.
    r.id1 = by_attr2 ? a.attr2 : static_cast<uint32_t>(a.tag);
    r.id2 = by_attr2 ? b.attr2 : static_cast<uint32_t>(b.tag);
    ctx.records->push_back(r);
}

// One object: every shape has one tag and, when the reports identify shapes
// by attr2, one attr2 too. The sweep reports a single identifier pair, so
// an object whose shapes report under several identifiers must not take it.
bool one_object(shape_set set, gap_ids ids) {
    return !set.empty() && std::all_of(set.begin(), set.end(), [&](const calc_shape* s) {
        return s->tag == set[0]->tag && (ids == gap_ids::tags || s->attr2 == set[0]->attr2);
    });
}

// Two single objects: boxes sorted along the axis the objects lie apart on,
// each pair of sides measured only while its box gap is below the smallest
// distance found so far. The shape of the first object is always measured
// first, so the pair keeps one identifier order.
void two_object_sweep(gap_context& ctx, shape_set a, shape_set b) {
    struct entry {
        calc_box box;
        const calc_shape* shape;
        int side;
    };
    std::vector<entry> entries;
    entries.reserve(a.size() + b.size());
    calc_box box_a, box_b;
    for (const calc_shape* s : a) {
        entries.push_back({calc_shape_box(*s), s, 0});
        box_a.add(entries.back().box);
    }
    for (const calc_shape* s : b) {
        entries.push_back({calc_shape_box(*s), s, 1});
        box_b.add(entries.back().box);
    }
    // The doubled distance between the box centres on each axis; the factor 2 does not affect
    // which axis is larger.
    const double dx = (box_a.xmin + box_a.xmax) - (box_b.xmin + box_b.xmax);
    const double dy = (box_a.ymin + box_a.ymax) - (box_b.ymin + box_b.ymax);
    const bool along_x = std::abs(dx) > std::abs(dy);
    auto low = [&](const entry& e) { return along_x ? e.box.xmin : e.box.ymin; };
    auto high = [&](const entry& e) { return along_x ? e.box.xmax : e.box.ymax; };
    std::sort(entries.begin(), entries.end(), [&](const entry& l, const entry& r) { return low(l) < low(r); });
    // An entry that starts beyond the nearer end of the two objects can belong only to the object
    // reaching farther, so two entries past this limit are on the same side and need no
    // comparison.
    const double limit = along_x ? std::min(box_a.xmax, box_b.xmax) : std::min(box_a.ymax, box_b.ymax);
    size_t s = 0;
    while (s < entries.size() && low(entries[s]) <= limit) ++s;
    // Starts at the first entry past the limit, or the last one if there is none, and works
    // downwards, so facing shapes are measured early and running_min shrinks soon. For objects at
    // x 0..10 and 12..20 that is the first shape of the second. Both sets must be non-empty, as
    // one_object ensures, or entries.size() - 1 would wrap.
    for (size_t i = std::min(s, entries.size() - 1) + 1; i-- > 0;) {
        const entry& ei = entries[i];
        // Entries are sorted by their low side, so the first one too far from ei ends the loop:
        // all later ones start at least as far away. The bound is read anew each round, as
        // running_min may have dropped.
        for (size_t j = i + 1; j < entries.size() && low(entries[j]) <= high(ei) + ctx.running_min; ++j) {
            const entry& ej = entries[j];
            if (ej.side == ei.side) continue;
            // The box gap is a lower bound of the real distance, so such a pair cannot beat the
            // nearest one found.
            if (box_gap(ei.box, ej.box) >= ctx.running_min) continue;
            if (ei.side == 0) gap_pair_test(ctx, *ei.shape, *ej.shape);
            else gap_pair_test(ctx, *ej.shape, *ei.shape);
        }
    }
}

// The raster offers pairs in its own order and may offer one twice; each
// pair is measured once, in the order the pairwise road uses (first set,
// second set, third set, then position).
struct raster_pairs {
    // Rank of each shape: its set, its place in the set, and its place in
    // all three sets together (the key of a pair).
    struct rank_of {
        int set;
        size_t index;
        uint32_t overall;
    };
    std::unordered_map<const calc_shape*, rank_of> rank;
    seen_pairs seen;

    raster_pairs(shape_set a, shape_set b, shape_set c) {
        const shape_set sets[3] = {a, b, c};
        const size_t n = a.size() + b.size() + c.size();
        rank.reserve(n);
        // A few candidates per shape on a dense board; more only grow once or twice.
        seen.reserve(4 * n);
        uint32_t overall = 0;
        for (int k = 0; k < 3; ++k)
            for (size_t i = 0; i < sets[k].size(); ++i) rank.emplace(sets[k][i], rank_of{k, i, overall++});
    }
    // The pair in measuring order, or false when it was offered before or
    // is a shape with itself.
    bool order(calc_shape*& x, calc_shape*& y) {
        if (x == y) return false;
        const rank_of& rx = rank.at(x);
        const rank_of& ry = rank.at(y);
        const bool swap = std::pair(ry.set, ry.index) < std::pair(rx.set, rx.index);
        if (swap) std::swap(x, y);
        const uint64_t first = swap ? ry.overall : rx.overall;
        const uint64_t second = swap ? rx.overall : ry.overall;
        // The lower rank fills the upper 32 bits: ranks 3 and 5 give the same key whether offered
        // as (3, 5) or (5, 3), so insert fails the second time.
        return seen.insert((first << 32) | second);
    }
};

// False when the progress callback stopped the search.
template <class Test>
bool for_each_pair(shape_set a, shape_set b, shape_set c, double distance, calc_progress_callback progress,
                   bool pairwise, Test&& test) {
    if (pairwise) {
        for (calc_shape* x : a)
            for (calc_shape* y : b) test(*x, *y);
        for (calc_shape* x : a)
            for (calc_shape* y : c) test(*x, *y);
        for (size_t i = 0; i < c.size(); ++i)
            for (size_t j = i + 1; j < c.size(); ++j) test(*c[i], *c[j]);
        return true;
    }
    struct relay_context {
        raster_pairs pairs;
        Test* test;
    } ctx{raster_pairs(a, b, c), &test};
    raster_search_job job;
    job.first_set = a;
    job.second_set = b;
    job.third_set = c;
    job.callback_context = &ctx;
    // The lambda captures nothing and gets its state through callback_context. It returns 1 for
    // repeated pairs as well as measured ones.
    job.pair_callback = [](void* context, calc_shape* stored, calc_shape* drawn) -> int32_t {
        auto& rc = *static_cast<relay_context*>(context);
        calc_shape* x = stored;
        calc_shape* y = drawn;
        if (rc.pairs.order(x, y)) (*rc.test)(*x, *y);
        return 1;
    };
    job.compare_distance = distance;
    job.progress_callback = progress;
    return raster_pair_search(job);
}

}  // namespace

bool gap_search(shape_set first, shape_set second, shape_set third, double max_gap, gap_ids ids,
                calc_progress_callback progress, std::vector<gap_record>& records, bool* stopped) {
    if (stopped) *stopped = false;
    try {
        // Results gather in a local vector and replace records only at the end, so a stopped or
        // failed search leaves the caller's records as they were.
        std::vector<gap_record> found;
        gap_context ctx{max_gap, ids, max_gap, &found};
        if (one_object(first, ids) && one_object(second, ids)) {
            two_object_sweep(ctx, first, second);
        } else {
            const size_t n = first.size() + second.size() + third.size();
            const bool pairwise =
                n < gap_pairwise_below || (third.empty() && first.size() + second.size() < gap_pairwise_two_lists_below);
            if (!for_each_pair(first, second, third, max_gap, progress, pairwise,
                               [&](const calc_shape& a, const calc_shape& b) { gap_pair_test(ctx, a, b); })) {
                if (stopped) *stopped = true;
                return false;
            }
        }
        // Within one identifier pair the smallest distance sorts first, and std::unique keeps the
        // first of equal neighbours. Of (1, 2, 0.5) and (1, 2, 0.3) the record with 0.3 remains.
        // The pairs (1, 2) and (2, 1) count as different.
        std::sort(found.begin(), found.end(), [](const gap_record& l, const gap_record& r) {
            if (l.id1 != r.id1) return l.id1 < r.id1;
            if (l.id2 != r.id2) return l.id2 < r.id2;
            return l.distance < r.distance;
        });
        auto end = std::unique(found.begin(), found.end(), [](const gap_record& l, const gap_record& r) {
            return l.id1 == r.id1 && l.id2 == r.id2;
        });
        found.erase(end, found.end());
        records = std::move(found);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Returns 1 when the search is complete, even with no gap found, rc_cancelled when progress
// stopped it, and 0 without a report callback or when memory ran out. The callback's own return
// value is not used here, unlike in range_gap_search.
int32_t report_gaps(shape_set first, shape_set second, shape_set third, double max_gap, gap_ids ids,
                    int64_t context, gap_report_callback report, calc_progress_callback progress) {
    std::vector<gap_record> records;
    bool stopped = false;
    if (!report) return 0;
    if (!gap_search(first, second, third, max_gap, ids, progress, records, &stopped))
        return stopped ? polycalc_api::rc_cancelled : 0;
    // Reported only once the search is whole: a stopped search reports none.
    for (const gap_record& r : records) report(context, r.id1, r.id2, &r.p1, &r.p2, r.distance);
    if (progress) progress(100, 0, 0);
    return 1;
}

// Takes the raster road whatever the input size and reports during the search, in the order pairs
// are offered. Nothing is merged: two objects made of several shapes can be reported once for each
// shape pair within the range. Both limits are inclusive.
bool range_gap_search(shape_set first, shape_set second, shape_set third, double min_gap, double max_gap,
                      int64_t context, gap_report_callback report, calc_progress_callback progress) {
    if (!report) return false;
    try {
        bool stopped = false;
        for_each_pair(first, second, third, max_gap, progress, false, [&](const calc_shape& a, const calc_shape& b) {
            if (stopped || a.tag == b.tag) return;
            if (boxes_farther_than(calc_shape_box(a), calc_shape_box(b), max_gap)) return;
            geo_point p1{}, p2{};
            const double d = shape_distance(a, b, p1, p2);
            if (d < min_gap || d > max_gap) return;
            // A return of 0 from the callback silences all further reports; the flag makes the
            // remaining pairs return at once while the search itself runs on.
            if (report(context, static_cast<uint32_t>(a.tag), static_cast<uint32_t>(b.tag), &p1, &p2, d) == 0)
                stopped = true;
        });
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

namespace {

// State shared by all pairs of one run. failed stays set once raised and makes the later pairs
// return early, as the test has no way to end the search.
struct one_to_one_context {
    const one_to_one_params* params;
    bool failed = false;
};

double area_of(const std::vector<shape_ptr>& parts) {
    double sum = 0.0;
    for (const auto& p : parts) sum += calc_shape_area(*p);
    return sum;
}

// Classifies one pair and leaves the outcome on both shapes: attr1 counts contacts, attr2 above 0
// means a mismatch, mark means a near miss. Contact is recognised by a negative distance, which
// the plain measure never returns.
void one_to_one_pair(one_to_one_context& ctx, calc_shape& a, calc_shape& b) {
    const one_to_one_params& p = *ctx.params;
    if (ctx.failed || boxes_farther_than(calc_shape_box(a), calc_shape_box(b), p.near_distance)) return;
    geo_point p1{}, p2{};
    const double d = shape_distance(a, b, p1, p2);
    if (d < 0) {
        ++a.attr1;
        ++b.attr1;
        if (p.flags[4]) {
            const double aa = calc_shape_area(a), ab = calc_shape_area(b);
            // The size test comes first since it needs no common part. With size_percent 120,
            // areas 130 and 100 mismatch because 130 exceeds 120.
            bool mismatched = aa > p.size_percent * ab * 0.01 || ab > p.size_percent * aa * 0.01;
            if (!mismatched) {
                std::vector<shape_ptr> common;
                if (shape_common_part(a, b, common) < 0) {
                    ctx.failed = true;
                    return;
                }
                const double c = area_of(common);
                // The common area must reach the percentage of both shapes. With overlap_percent
                // 80, areas 100 and 110 and a common area of 85, the first passes (80) but the
                // second needs 88, so the pair mismatches.
                mismatched = c < p.overlap_percent * aa * 0.01 || c < p.overlap_percent * ab * 0.01;
            }
            if (mismatched) {
                a.attr2 += 2;
                b.attr2 += 2;
            }
        }
    } else if (d < p.near_distance && p.flags[5]) {
        a.mark = 1;
        b.mark = 1;
    }
}

// Appends retagged copies of the picked shapes; the originals keep their tags. A shape that cannot
// be copied is left out.
void copy_flagged(shape_set shapes, int32_t tag, std::vector<shape_ptr>& out, bool (*pick)(const calc_shape&)) {
    for (const calc_shape* s : shapes) {
        if (!pick(*s)) continue;
        shape_ptr copy = calc_shape_copy(*s);
        if (!copy) continue;
        copy->tag = tag;
        out.push_back(std::move(copy));
    }
}

}  // namespace

// Uses attr1, attr2 and mark of the input shapes as working storage, so earlier values there are
// lost. Flags that are all 0 return true before anything is touched, and null flags return false.
// The tag of a copy tells its finding, 1 to 6, and a shape with several findings is copied once
// for each.
bool one_to_one(shape_set first, shape_set second, std::vector<shape_ptr>& first_out,
                std::vector<shape_ptr>& second_out, const one_to_one_params& params) {
    const uint32_t* f = params.flags;
    if (!f || std::all_of(f, f + 6, [](uint32_t v) { return v == 0; })) return f != nullptr;
    try {
        for (shape_set set : {first, second})
            for (calc_shape* s : set) {
                s->attr1 = 0;
                s->attr2 = 0;
                s->mark = 0;
            }
        one_to_one_context ctx{&params};
        // The raster is used only when both sets are sizeable: 100 with 900 shapes takes it, 99
        // with 5000 goes pairwise.
        const bool raster = first.size() >= 100 && second.size() >= 100 && first.size() + second.size() >= 1000;
        for_each_pair(first, second, {}, params.near_distance, nullptr, !raster,
                      [&](calc_shape& a, calc_shape& b) { one_to_one_pair(ctx, a, b); });
        if (ctx.failed) return false;
        std::vector<shape_ptr> out1, out2;
        auto unmatched = [](const calc_shape& s) { return s.attr1 == 0; };
        auto several = [](const calc_shape& s) { return s.attr1 > 1; };
        auto mismatched = [](const calc_shape& s) { return s.attr2 > 0; };
        auto near_miss = [](const calc_shape& s) { return s.mark != 0; };
        if (f[0]) copy_flagged(first, 1, out1, unmatched);
        if (f[1]) copy_flagged(second, 2, out2, unmatched);
        // Flag 3 selects the first set's shapes with several contacts (tag 3) and flag 2 those of
        // the second set (tag 4).
        if (f[3]) copy_flagged(first, 3, out1, several);
        if (f[2]) copy_flagged(second, 4, out2, several);
        if (f[4]) {
            copy_flagged(first, 5, out1, mismatched);
            copy_flagged(second, 5, out2, mismatched);
        }
        if (f[5]) {
            copy_flagged(first, 6, out1, near_miss);
            copy_flagged(second, 6, out2, near_miss);
        }
        // Both reserves come before the first move, so running out of memory here leaves the
        // contents of the output vectors unchanged; the push_backs below then need no new storage.
        first_out.reserve(first_out.size() + out1.size());
        second_out.reserve(second_out.size() + out2.size());
        for (auto& s : out1) first_out.push_back(std::move(s));
        for (auto& s : out2) second_out.push_back(std::move(s));
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace polycalc
