/*
 * Builds, copies, moves, compares and measures single shapes, choosing the work by the kind code,
 * which also tells which union member may be read. Path kinds and arcs carry a stored box that
 * must be renewed whenever their geometry changes, as the builders and the transform do. Relations
 * run from cheap to costly: boxes first, then touching, then containment in each direction.
 * Containment treats arc polygons as their flattened points, while arcs and arc polylines neither
 * contain nor lie inside anything.
 */
#include "list/calc_shape.h"

#include <algorithm>
#include <cmath>

#include "list/arc_flatten.h"
#include "list/primitives.h"

namespace polycalc {
namespace {

constexpr double same_in = 1e-9;     // two coordinates name the same place
constexpr double inside_in = 1e-8;   // containment slack, the growth of inserts
constexpr double quarter_pi = 0.7853981633974483;
constexpr double deg_to_rad = 0.017453292519943295;
// The flattened points of an arc lie inside the arc by at most this much.
constexpr double chord_slack_in = 2e-5;

bool near(double a, double b) { return std::abs(a - b) < same_in; }
// Compares each axis on its own, so this is a square tolerance and not a distance.
bool near(geo_point a, geo_point b) { return near(a.x, b.x) && near(a.y, b.y); }
double dist(geo_point a, geo_point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Box of the stroke centre line of one arc vertex (its true extremes, not the
// flattened chords), grown by half its stroke width.
calc_box arc_box(const arc_vertex& v) {
    const double r = std::max(v.diameter, 0.0) / 2;
    auto at = [&](double deg) {
        return geo_point{v.x + r * std::cos(deg * deg_to_rad), v.y + r * std::sin(deg * deg_to_rad)};
    };
    calc_box b;
    const geo_point start = at(v.start_angle);
    b = {start.x, start.x, start.y, start.y};
    // A tiny radius or equal angles make the arc a dot at its start point; equal angles do not
    // mean a full circle.
    if (r < arc_degenerate || std::abs(v.end_angle - v.start_angle) < arc_degenerate) {
        b.grow(std::max(v.width, 0.0) / 2);
        return b;
    }
    b.add(at(v.end_angle));
    const double lo = std::min(v.start_angle, v.end_angle);
    const double hi = std::max(v.start_angle, v.end_angle);
    if (!(hi - lo < 360.0)) {
        b.add(geo_point{v.x - r, v.y - r});
        b.add(geo_point{v.x + r, v.y + r});
    } else {
        // An arc reaches past its two end points only where it crosses a multiple of 90 degrees.
        // From 30 to 100, k starts at 1 and adds the point at 90, the true top; 180 is past the
        // end and stops the loop. A span under 360 holds at most 4 such angles, and the cap on n
        // ends the loop even for angles so large that k + 1 equals k.
        for (double k = std::ceil(lo / 90.0), n = 0; k * 90.0 <= hi && n < 5; ++k, ++n) b.add(at(k * 90.0));
    }
    b.grow(std::max(v.width, 0.0) / 2);
    return b;
}

// Box of an arc path's flattened points; an arc polyline's also takes in
// half its widest stroke and the chord error.
void set_path_bounds(calc_shape& s) {
    s.bounds = calc_points_box(s.points);
    if (s.type == CALC_ARC_POLYLINE && !s.bounds.is_empty()) {
        double widest = 0.0;
        // Starting from 0 keeps negative widths from shrinking the box.
        for (const auto& v : s.vertices) widest = std::max(widest, v.width);
        s.bounds.grow(widest / 2 + chord_slack_in);
    }
}

// The two maps undo each other when given the negated offset and the inverse factor: with offset 1
// and factor 10, x = 3 becomes 40, and 40 * 0.1 - 1 gives 3 again.
void shift_scale_point(geo_point& p, geo_point o, double s) { p = {(p.x + o.x) * s, (p.y + o.y) * s}; }
void scale_shift_point(geo_point& p, geo_point o, double s) { p = {p.x * s + o.x, p.y * s + o.y}; }

void order_rect(rect_payload& r) {
    if (r.x1 > r.x2) std::swap(r.x1, r.x2);
    if (r.y1 > r.y2) std::swap(r.y1, r.y2);
}

// Applies a point map and a size factor to every field of the shape.
template <class MapPoint>
void transform(calc_shape& s, MapPoint&& map, double size_factor) {
    switch (s.type) {
    case CALC_ROUND:
        map(s.round.centre);
        s.round.diameter *= size_factor;
        break;
    case CALC_RECT: {
        geo_point lo{s.rect.x1, s.rect.y1}, hi{s.rect.x2, s.rect.y2};
        map(lo);
        map(hi);
        s.rect = {lo.x, hi.x, lo.y, hi.y};
        // A negative factor swaps the low and high sides, and other code here reads x1 and y1 as
        // the low ones.
        order_rect(s.rect);
        break;
    }
    case CALC_LINE:
        map(s.line.p1);
        map(s.line.p2);
        s.line.width *= size_factor;
        break;
    case CALC_POLYGON:
        for (auto& p : s.points) map(p);
        s.bounds = calc_points_box(s.points);
        break;
    case CALC_ARC_POLYGON:
    case CALC_ARC_POLYLINE:
        // The flattened points move with the vertices rather than being
        // flattened again: a magnified copy keeps the same points, so its
        // results map back onto the original's.
        for (auto& v : s.vertices) {
            geo_point c{v.x, v.y};
            map(c);
            v.x = c.x;
            v.y = c.y;
            v.diameter *= size_factor;
            v.width *= size_factor;
        }
        for (auto& p : s.points) map(p);
        set_path_bounds(s);
        break;
    case CALC_ARC: {
        // The angles stay as they are, since a shift with a positive uniform scale does not turn
        // the arc.
        geo_point c{s.arc.x, s.arc.y};
        map(c);
        s.arc.x = c.x;
        s.arc.y = c.y;
        s.arc.diameter *= size_factor;
        s.arc.width *= size_factor;
        // Worked out again from the arc instead of scaling the old box, so it must come after the
        // fields above are updated.
        s.bounds = arc_box(s.arc);
        break;
    }
    }
}

// Flattened points of a polygon-like shape, or null for kinds without them.
const std::vector<geo_point>* polygon_points(const calc_shape& s) {
    return (s.type == CALC_POLYGON || s.type == CALC_ARC_POLYGON) ? &s.points : nullptr;
}

// Every point of a within the distance of b's centre or segment.
bool points_within(const std::vector<geo_point>& pts, double limit, geo_point c) {
    // Testing the points is enough for a whole polygon because a disc, like the band in the
    // overload below, is convex. With no points the answer is true.
    return std::all_of(pts.begin(), pts.end(), [&](geo_point p) { return dist(p, c) <= limit; });
}
bool points_within(const std::vector<geo_point>& pts, double limit, geo_point p1, geo_point p2) {
    return std::all_of(pts.begin(), pts.end(), [&](geo_point p) { return point_segment_dist(p, p1, p2) <= limit; });
}

}  // namespace

void calc_box::add(geo_point p) {
    // The default box is inverted, with its minimum at 1e9 and maximum at -1e9, so the first point
    // added sets both sides without a special case.
    xmin = std::min(xmin, p.x);
    xmax = std::max(xmax, p.x);
    ymin = std::min(ymin, p.y);
    ymax = std::max(ymax, p.y);
}

void calc_box::add(const calc_box& o) {
    // A box inverted on one axis alone is also empty; without this exit its other axis would still
    // widen the result.
    if (o.is_empty()) return;
    xmin = std::min(xmin, o.xmin);
    xmax = std::max(xmax, o.xmax);
    ymin = std::min(ymin, o.ymin);
    ymax = std::max(ymax, o.ymax);
}

// A negative amount shrinks the box and can turn it inside out, after which is_empty() is true.
void calc_box::grow(double by) {
    xmin -= by;
    xmax += by;
    ymin -= by;
    ymax += by;
}

shape_ptr make_round(geo_point centre, double diameter) {
    auto s = std::make_unique<calc_shape>();
    s->type = CALC_ROUND;
    s->round = {centre, diameter};
    return s;
}

shape_ptr make_rect(double x1, double y1, double x2, double y2) {
    auto s = std::make_unique<calc_shape>();
    s->type = CALC_RECT;
    // The payload holds both x values before both y values, unlike the parameters.
    s->rect = {x1, x2, y1, y2};
    order_rect(s->rect);
    return s;
}

shape_ptr make_line(geo_point p1, geo_point p2, double width) {
    auto s = std::make_unique<calc_shape>();
    s->type = CALC_LINE;
    s->line = {p1, p2, width};
    return s;
}

shape_ptr make_polygon(std::span<const geo_point> points) {
    auto s = std::make_unique<calc_shape>();
    s->type = CALC_POLYGON;
    s->points.assign(points.begin(), points.end());
    s->bounds = calc_points_box(s->points);
    return s;
}

// Type and vertices must be set beforehand, because the box depends on the kind. The old points
// are cleared first, so the function can be run again on the same shape. The estimate only
// reserves capacity and does not limit how many points are written.
void calc_arc_path_init(calc_shape& s) {
    s.points.clear();
    s.points.reserve(static_cast<size_t>(arc_path_point_estimate(s.vertices)) + 6);
    arc_path_flatten(s.vertices, s.points);
    set_path_bounds(s);
}

shape_ptr make_arc_polygon(std::span<const arc_vertex> vertices) {
    auto s = std::make_unique<calc_shape>();
    s->type = CALC_ARC_POLYGON;
    s->vertices.assign(vertices.begin(), vertices.end());
    calc_arc_path_init(*s);
    return s;
}

shape_ptr make_arc_polyline(std::span<const arc_vertex> vertices) {
    auto s = std::make_unique<calc_shape>();
    s->type = CALC_ARC_POLYLINE;
    s->vertices.assign(vertices.begin(), vertices.end());
    calc_arc_path_init(*s);
    return s;
}

shape_ptr make_arc(const arc_vertex& arc) {
    auto s = std::make_unique<calc_shape>();
    s->type = CALC_ARC;
    s->arc = arc;
    s->bounds = arc_box(arc);
    return s;
}

shape_ptr calc_shape_copy(const calc_shape& src) {
    shape_ptr s;
    switch (src.type) {
    case CALC_ROUND:
    case CALC_RECT:
    case CALC_LINE:
    case CALC_ARC:
        s = std::make_unique<calc_shape>();
        s->type = src.type;
        // Just the payload of the source's kind may be read from the union, hence one test per
        // kind.
        if (src.type == CALC_ROUND) s->round = src.round;
        if (src.type == CALC_RECT) s->rect = src.rect;
        if (src.type == CALC_LINE) s->line = src.line;
        if (src.type == CALC_ARC) s->arc = src.arc;
        s->bounds = src.bounds;
        break;
    case CALC_POLYGON:
        s = make_polygon(src.points);
        break;
    case CALC_ARC_POLYGON:
        // The copy is flattened afresh from the vertices, so the points of a source that has
        // already been scaled are not carried over.
        s = make_arc_polygon(src.vertices);
        break;
    // Arc polylines end up here, so callers have to expect null for them.
    default:
        return nullptr;
    }
    s->tag = src.tag;
    return s;
}

void calc_shape_shift_scale(calc_shape& shape, geo_point offset, double s) {
    transform(shape, [&](geo_point& p) { shift_scale_point(p, offset, s); }, s);
}

void calc_shape_scale_shift(calc_shape& shape, geo_point offset, double s) {
    transform(shape, [&](geo_point& p) { scale_shift_point(p, offset, s); }, s);
}

bool calc_boxes_overlap(const calc_shape& a, const calc_shape& b) {
    const calc_box x = calc_shape_box(a), y = calc_shape_box(b);
    // Boxes that share just an edge or a corner count as overlapping, so touching shapes still
    // reach the exact test.
    return !(x.xmin > y.xmax || y.xmin > x.xmax || x.ymin > y.ymax || y.ymin > x.ymax);
}

bool calc_box_inside(const calc_shape& a, const calc_shape& b) {
    const calc_box x = calc_shape_box(a), y = calc_shape_box(b);
    return x.xmin >= y.xmin - same_in && x.xmax <= y.xmax + same_in && x.ymin >= y.ymin - same_in &&
           x.ymax <= y.ymax + same_in;
}

bool calc_shapes_equal(const calc_shape& a, const calc_shape& b) {
    if (a.type != b.type) return false;
    switch (a.type) {
    case CALC_ROUND:
        return near(a.round.diameter, b.round.diameter) && near(a.round.centre, b.round.centre);
    case CALC_RECT:
        return std::abs(a.rect.x1 - b.rect.x1) <= same_in && std::abs(a.rect.x2 - b.rect.x2) <= same_in &&
               std::abs(a.rect.y1 - b.rect.y1) <= same_in && std::abs(a.rect.y2 - b.rect.y2) <= same_in;
    case CALC_LINE:
        // A band has no direction, so the same segment with its ends exchanged is equal.
        return std::abs(a.line.width - b.line.width) <= same_in &&
               ((near(a.line.p1, b.line.p1) && near(a.line.p2, b.line.p2)) ||
                (near(a.line.p1, b.line.p2) && near(a.line.p2, b.line.p1)));
    case CALC_POLYGON:
    case CALC_ARC_POLYGON:
        // Points are compared pairwise from the first, so the same polygon started at another
        // corner or run the other way is not equal.
        return a.points.size() == b.points.size() &&
               std::equal(a.points.begin(), a.points.end(), b.points.begin(),
                          [](geo_point p, geo_point q) { return near(p, q); });
    default:
        return false;
    }
}

// Dispatches on the kind of a, then of b. Rounds, rectangles and bands are convex, so checking the
// corners or end rounds of a settles containment in them; polygons may be concave and go to
// dedicated tests. A null b_poly in the inner defaults means b is an arc or arc polyline, which
// gives false.
bool calc_shape_inside(const calc_shape& a, const calc_shape& b) {
    const auto* b_poly = polygon_points(b);
    if (b_poly && b_poly->size() < 3) return false;  // a segment or point encloses nothing
    switch (a.type) {
    case CALC_ROUND: {
        const geo_point c = a.round.centre;
        const double d = a.round.diameter;
        switch (b.type) {
        case CALC_ROUND:
            // The inner centre may stray by the difference of the radii: diameter 2 in diameter 6
            // allows 2. The separate diameter test matters for an inner round slightly too large:
            // an excess of 1.5e-8 still leaves a positive distance limit of 0.25e-8.
            return d <= b.round.diameter + inside_in && dist(c, b.round.centre) < (b.round.diameter - d) / 2 + inside_in;
        case CALC_RECT:
            return round_inside_rect(c, d, b.rect.x1, b.rect.x2, b.rect.y1, b.rect.y2);
        case CALC_LINE:
            return d <= b.line.width + inside_in &&
                   point_segment_dist(c, b.line.p1, b.line.p2) < (b.line.width - d) / 2 + inside_in;
        default:
            return b_poly && round_inside_polygon(c, d, *b_poly);
        }
    }
    case CALC_RECT: {
        const std::vector<geo_point> corners{
            {a.rect.x1, a.rect.y1}, {a.rect.x1, a.rect.y2}, {a.rect.x2, a.rect.y2}, {a.rect.x2, a.rect.y1}};
        switch (b.type) {
        case CALC_ROUND:
            // No slack is added here: a 3 by 4 rectangle centred in a round of diameter 5 has its
            // corners at exactly 2.5 and counts as inside.
            return points_within(corners, b.round.diameter / 2, b.round.centre);
        case CALC_RECT:
            return a.rect.x1 + inside_in >= b.rect.x1 && b.rect.x2 + inside_in >= a.rect.x2 &&
                   a.rect.y1 + inside_in >= b.rect.y1 && b.rect.y2 + inside_in >= a.rect.y2;
        case CALC_LINE:
            return points_within(corners, b.line.width / 2, b.line.p1, b.line.p2);
        default:
            return b_poly && rect_inside_polygon(a.rect.x1, a.rect.x2, a.rect.y1, a.rect.y2, *b_poly);
        }
    }
    case CALC_LINE: {
        const double w = a.line.width;
        switch (b.type) {
        case CALC_ROUND: {
            // The stroke fits when the rounds at both its ends do. Width 2 in diameter 10 lets
            // each end lie less than 4, plus the slack, from the centre.
            const double limit = (b.round.diameter - w) / 2 + inside_in;
            return w <= b.round.diameter + inside_in && dist(a.line.p1, b.round.centre) < limit &&
                   dist(a.line.p2, b.round.centre) < limit;
        }
        case CALC_RECT:
            // The stroke width serves as the diameter of the round at each end.
            return round_inside_rect(a.line.p1, w, b.rect.x1, b.rect.x2, b.rect.y1, b.rect.y2) &&
                   round_inside_rect(a.line.p2, w, b.rect.x1, b.rect.x2, b.rect.y1, b.rect.y2);
        case CALC_LINE: {
            const double limit = (b.line.width - w) / 2 + inside_in;
            return w <= b.line.width + inside_in && point_segment_dist(a.line.p1, b.line.p1, b.line.p2) < limit &&
                   point_segment_dist(a.line.p2, b.line.p1, b.line.p2) < limit;
        }
        default:
            return b_poly && stroke_inside_polygon(a.line.p1, a.line.p2, w, *b_poly);
        }
    }
    case CALC_POLYGON:
    case CALC_ARC_POLYGON: {
        const auto& pts = a.points;
        switch (b.type) {
        case CALC_ROUND:
            return points_within(pts, b.round.diameter / 2, b.round.centre);
        case CALC_RECT:
            return std::all_of(pts.begin(), pts.end(), [&](geo_point p) {
                // Compared exactly, without the slack that rectangles in rectangles get.
                return p.x >= b.rect.x1 && p.x <= b.rect.x2 && p.y >= b.rect.y1 && p.y <= b.rect.y2;
            });
        case CALC_LINE:
            return points_within(pts, b.line.width / 2, b.line.p1, b.line.p2);
        default:
            return b_poly && polygon_inside_polygon(pts, *b_poly);
        }
    }
    default:
        return false;
    }
}

// The order decides ties: two equal rounds lie inside each other and report 2, not 3. Containment
// is tested only for shapes that touch, so anything the touch test rejects is 0.
int calc_shapes_relation(const calc_shape& a, const calc_shape& b) {
    if (!calc_boxes_overlap(a, b) || !calc_shapes_touch(a, b)) return 0;
    if (calc_shape_inside(a, b)) return 2;
    if (calc_shape_inside(b, a)) return 3;
    return 1;
}

double calc_polygon_area(std::span<const geo_point> p) {
    const size_t n = p.size();
    if (n < 3) return 0.0;
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const geo_point a = p[i], b = p[(i + 1) % n];
        // Sums the cross products of neighbouring points, which is twice the signed area; the
        // modulo joins the last point to the first. The corners (0,0), (2,0), (2,3), (0,3) give 0
        // + 6 + 6 + 0 = 12, so the area is 6. The absolute value drops the direction, but loops of
        // opposite direction within one polygon cancel: a symmetric figure of eight yields 0.
        sum += a.x * b.y - b.x * a.y;
    }
    return std::abs(sum / 2);
}

double calc_shape_area(const calc_shape& s) {
    switch (s.type) {
    case CALC_ROUND:
        return s.round.diameter * s.round.diameter * quarter_pi;
    case CALC_RECT:
        return (s.rect.x2 - s.rect.x1) * (s.rect.y2 - s.rect.y1);
    case CALC_LINE:
        // The two half-round ends make up one disc, and the segment adds length times width. Width
        // 2 and length 3 give (1.571 + 3) * 2, about 9.14.
        return (s.line.width * quarter_pi + dist(s.line.p1, s.line.p2)) * s.line.width;
    case CALC_POLYGON:
    case CALC_ARC_POLYGON:
        return calc_polygon_area(s.points);
    default:
        return 0.0;
    }
}

int32_t calc_shape_primitive(const calc_shape& s, const primitive_out& o, double* area) {
    if (area) *area = 1.0;
    auto put = [](auto* dst, auto value) {
        if (dst) *dst = value;
    };
    switch (s.type) {
    case CALC_ROUND:
        put(o.a, s.round.centre);
        put(o.va, s.round.diameter);
        return 1;
    case CALC_RECT:
        put(o.a, geo_point{s.rect.x1, s.rect.y1});
        put(o.b, geo_point{s.rect.x2, s.rect.y2});
        return 4;
    case CALC_LINE:
        put(o.a, s.line.p1);
        put(o.b, s.line.p2);
        put(o.va, s.line.width);
        put(o.vb, s.line.width);
        return 3;
    case CALC_POLYGON:
        // The pointer is lent, not copied: it stays good while the shape lives and its points are
        // not reallocated. The const_cast merely fits the out-parameter's type.
        put(o.data, const_cast<void*>(static_cast<const void*>(s.points.data())));
        put(o.count, static_cast<int32_t>(s.points.size()));
        if (area) *area = calc_polygon_area(s.points);
        return 2;
    case CALC_ARC_POLYGON:
    case CALC_ARC_POLYLINE:
        // The data are arc_vertex records here, not points, so the caller must look at the
        // returned code before casting.
        put(o.data, const_cast<void*>(static_cast<const void*>(s.vertices.data())));
        put(o.count, static_cast<int32_t>(s.vertices.size()));
        return static_cast<int32_t>(s.type);
    case CALC_ARC:
        // Points at the single record inside the shape; count is not written for this kind.
        put(o.data, const_cast<void*>(static_cast<const void*>(&s.arc)));
        return 7;
    }
    return 1;
}

void calc_shape_outline_points(const calc_shape& s, std::vector<geo_point>& out) {
    switch (s.type) {
    case CALC_ROUND: {
        const size_t at = out.size();
        // The space is made before the pointer is taken, because resizing may move the buffer.
        // Earlier contents of out stay in front.
        out.resize(at + round_outline_count);
        round_outline_points(out.data() + at, s.round.centre.x, s.round.centre.y, s.round.diameter / 2);
        break;
    }
    case CALC_RECT:
        // The corners run round the rectangle without repeating the first; calc_polygon_area
        // closes the loop itself.
        out.insert(out.end(), {geo_point{s.rect.x1, s.rect.y1}, geo_point{s.rect.x1, s.rect.y2},
                               geo_point{s.rect.x2, s.rect.y2}, geo_point{s.rect.x2, s.rect.y1}});
        break;
    case CALC_LINE: {
        const size_t at = out.size();
        // Room is made for the largest outline, then cut back to the n points written, so no
        // unused entries remain.
        out.resize(at + line_outline_max);
        const int n = line_outline_points(out.data() + at, s.line.p1.x, s.line.p1.y, s.line.p2.x, s.line.p2.y,
                                          s.line.width);
        out.resize(at + static_cast<size_t>(n));
        break;
    }
    case CALC_POLYGON:
    case CALC_ARC_POLYGON:
        out.insert(out.end(), s.points.begin(), s.points.end());
        break;
    default:
        break;
    }
}

}  // namespace polycalc
