/*
 * Turns a shape list into laser cut steps. build_cut_path breaks each shape into points or arcs
 * with split_points_and_arcs; open strokes become steps at once, while filled shapes go as grown
 * copies into a work list. Each round writes that list's contours and replaces it by the shrunk
 * copies add_grown_to makes, until none is left. collect_contours and resolve_polarity serve other
 * work on whole lists: the first hands out closed contours and sets the remaining shapes aside,
 * the second runs the installed polygon operation when a tag is negative.
 */
#include "geometry/cut_paths.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "geometry/arc_flatten.h"
#include "geometry/list_progress.h"
#include "geometry/polygon_operations.h"
#include "geometry/shape.h"
#include "geometry/shape_list.h"
#include "geometry/stroke_outlines.h"

namespace dova::boardcore {

// Zero lies below cut_path_min_spacing, so the member build_cut_path refuses until a spacing has
// been stored.
std::atomic<double> cut_path_spacing{0.0};

namespace {

constexpr double stroke_min_width = 1e-5;       // narrower strokes are cut along their centre line
constexpr double joint_vertex_distance = 1e-4;  // a plain vertex this near the next element's start repeats it
constexpr double closing_gap = 1e-5;            // an arc polygon open by more than this gets a closing vertex
constexpr double copy_min_size = 1e-6;          // smaller grown copies are not made
constexpr double inch_to_m = 0.0254;

void push_point_step(std::vector<cut_step>& steps, geo_point p, bool first) {
    steps.push_back({p.x, p.y, first ? CUT_MOVE : CUT_LINE});
}

// A point contour: a move and lines, and a line back to the start when closed.
void append_point_steps(const std::vector<geo_point>& points, std::vector<cut_step>& steps, bool close) {
    for (size_t i = 0; i < points.size(); ++i) push_point_step(steps, points[i], i == 0);
    if (close && !points.empty()) push_point_step(steps, points[0], false);
}

// Appends the polygon's elements to arcs without the plain vertices that merely repeat the start
// of the next element. arc_path_append_cut_steps cuts to every arc's start anyway, so keeping them
// would add lines of almost no length. A vertex at (1, 1) before an arc starting at (1.00005, 1)
// is dropped, being 0.00005 away.
void split_arc_polygon(const shape_arc_polygon& poly, std::vector<arc_vertex>& arcs) {
    const int32_t n = poly.count;
    if (n < 1 || !poly.vertices) return;
    const size_t first = arcs.size();
    for (int32_t i = 0; i < n; ++i) {
        const arc_vertex& v = poly.vertices[i];
        // A lone vertex would be its own neighbour at distance 0 and vanish, hence n > 1.
        if (arc_vertex_is_plain(v) && n > 1) {
            // The index wraps round, so a last vertex that repeats the polygon's start is dropped
            // too.
            const geo_point next = arc_vertex_start_point(poly.vertices[(i + 1) % n]);
            if (std::hypot(next.x - v.x, next.y - v.y) < joint_vertex_distance) continue;
        }
        arcs.push_back(v);
    }
    // When all vertices coincide every one is dropped, and arcs[first] would not exist.
    if (arcs.size() == first) return;
    const geo_point start = arc_vertex_start_point(arcs[first]);
    const geo_point end = arc_vertex_end_point(arcs.back());
    if (std::hypot(end.x - start.x, end.y - start.y) > closing_gap)
        arcs.push_back(arc_vertex{0.0, start.x, start.y, 0.0, 0.0, 0.0});
}

}  // namespace

double cut_arc_radius_value(const arc_vertex& arc) {
    // The diameter is rounded to single precision before the product and the result again after
    // it; leaving out either cast can change the last digits. A diameter of 0.1 gives about
    // 0.00127, negative when the end angle is the larger.
    const float radius = static_cast<float>(static_cast<double>(static_cast<float>(arc.diameter)) * inch_to_m * 0.5);
    return arc.end_angle > arc.start_angle ? -static_cast<double>(radius) : static_cast<double>(radius);
}

void arc_path_append_cut_steps(const std::vector<arc_vertex>& path, std::vector<cut_step>& steps, bool close) {
    bool first = true;
    geo_point start{};
    for (const arc_vertex& v : path) {
        if (arc_vertex_is_plain(v)) {
            push_point_step(steps, {v.x, v.y}, first);
            if (first) start = {v.x, v.y};
            first = false;
            continue;
        }
        const geo_point a = arc_vertex_start_point(v);
        const geo_point b = arc_vertex_end_point(v);
        // This line is written even when the previous element ended at the same point. It also
        // forms the straight side between two arcs that do not touch.
        push_point_step(steps, a, first);
        if (first) start = a;
        first = false;
        const double r = cut_arc_radius_value(v);
        steps.push_back({b.x, b.y, CUT_ARC_END});
        steps.push_back({v.x, v.y, CUT_ARC_CENTRE});
        steps.push_back({r, r, CUT_ARC_RADIUS});
    }
    // If first is still set the path was empty and start holds no point of it.
    if (close && !first) push_point_step(steps, start, false);
}

// Appends the shape's contour to points or to arcs. open is set for strokes but never cleared, so
// the caller passes it in as false, with both vectors empty if it wants this shape alone. A shape
// without a matching payload adds nothing.
void shape_value::split_points_and_arcs(std::vector<geo_point>& points, std::vector<arc_vertex>& arcs,
                                        bool& open) const {
    switch (entry_.type) {
    case SHAPE_RECT:
    case SHAPE_CENTER_RECT: {
        geo_rect box{};
        if (const auto* r = payload_as<geo_rect>()) {
            box = *r;
        } else if (const auto* c = payload_as<shape_center_rect>()) {
            box = {c->cx - c->width / 2, c->cy - c->height / 2, c->cx + c->width / 2, c->cy + c->height / 2};
        } else {
            break;
        }
        points.insert(points.end(), {{box.x1, box.y1}, {box.x1, box.y2}, {box.x2, box.y2}, {box.x2, box.y1}});
        break;
    }
    case SHAPE_CIRCLE:
        if (const auto* c = payload_as<shape_circle>()) {
            // Two half turns, because a single full turn would end where it starts, and its end,
            // centre and radius steps would look the same as those of an arc without length.
            arcs.push_back({0.0, c->cx, c->cy, c->diameter, 0.0, 180.0});
            arcs.push_back({0.0, c->cx, c->cy, c->diameter, 180.0, 360.0});
        }
        break;
    case SHAPE_TRACK:
        if (const auto* t = payload_as<shape_track>()) {
            geo_point a{t->x1, t->y1}, b{t->x2, t->y2};
            if (t->w < stroke_min_width) {
                points.push_back(a);
                points.push_back(b);
                open = true;
            } else if (t->rect_pen) {
                geo_point outline[6];
                const int32_t n = rect_pen_sweep_outline(outline, a, b, t->w, t->h);
                points.insert(points.end(), outline, outline + n);
            } else {
                arc_vertex ends[2];
                // Only the two end caps are stored. The straight sides appear when the path
                // becomes steps: one as the line to the second arc's start, the other as the
                // closing line.
                make_track_end_arcs(a.x, a.y, b.x, b.y, t->w, ends);
                arcs.insert(arcs.end(), ends, ends + 2);
            }
        }
        break;
    case SHAPE_ARC:
        if (const auto* a = payload_as<shape_arc>()) {
            if (a->width < stroke_min_width) {
                arcs.push_back({a->width, a->cx, a->cy, a->diameter, a->start_angle, a->end_angle});
                open = true;
            } else {
                // A wide arc is cut along the outline of its band.
                std::vector<geo_point> outline(arc_outline_max_points);
                // The call takes no capacity, so the buffer has room for the largest outline and
                // only the n points written are kept.
                const int32_t n = shape_arc_outline_points(*a, outline.data());
                points.insert(points.end(), outline.begin(), outline.begin() + n);
            }
        }
        break;
    case SHAPE_POLYLINE:
        // A polyline is open whatever its width, unlike a track or an arc, so a wide one is traced
        // once and not filled.
        if (const auto* p = payload_as<shape_polyline>()) {
            if (p->count > 0) points.insert(points.end(), p->points, p->points + p->count);
            open = true;
        }
        break;
    case SHAPE_POLYGON:
        if (const auto* p = payload_as<shape_polygon>(); p && p->count > 0)
            points.insert(points.end(), p->points, p->points + p->count);
        break;
    case SHAPE_ARC_POLYLINE:
        if (const auto* p = payload_as<shape_arc_polyline>()) {
            if (p->count > 0) arcs.insert(arcs.end(), p->vertices, p->vertices + p->count);
            open = true;
        }
        break;
    case SHAPE_ARC_POLYGON:
        if (const auto* p = payload_as<shape_arc_polygon>()) split_arc_polygon(*p, arcs);
        break;
    default:
        break;
    }
}

// Appends one closed contour for a rectangle or polygon and nothing for other shapes. The result
// is 0 either way, so callers must compare the vector sizes to learn whether something was added.
int32_t shape_value::collect_contour(std::vector<std::vector<geo_point>>& points,
                                     std::vector<std::vector<arc_vertex>>& arcs) const {
    if (const auto* r = payload_as<geo_rect>()) {
        points.push_back({{r->x1, r->y1}, {r->x1, r->y2}, {r->x2, r->y2}, {r->x2, r->y1}});
    } else if (const auto* c = payload_as<shape_center_rect>()) {
        const double x1 = c->cx - c->width / 2, x2 = c->cx + c->width / 2;
        const double y1 = c->cy - c->height / 2, y2 = c->cy + c->height / 2;
        points.push_back({{x1, y1}, {x1, y2}, {x2, y2}, {x2, y1}});
    } else if (const auto* p = payload_as<shape_polygon>()) {
        // A null pointer gives an empty contour, which still counts as collected in
        // collect_contours.
        points.emplace_back(p->points, p->points + (p->points ? p->count : 0));
    } else if (const auto* a = payload_as<shape_arc_polygon>()) {
        arcs.emplace_back(a->vertices, a->vertices + (a->vertices ? a->count : 0));
    }
    return 0;
}

// Adds to target a copy whose full width and height, or stroke width, differ by delta, so each
// edge of such a shape moves by delta / 2. A rectangle of 0.03 by 0.1 with delta -0.02 becomes
// 0.01 by 0.08; the next call adds nothing, as 0.01 - 0.02 is below copy_min_size. The shape
// itself is unchanged.
void shape_value::add_grown_to(double delta, Tbase_shapeEx& target) const {
    shape_value copy;
    switch (entry_.type) {
    case SHAPE_RECT:
        if (has_payload()) {
            // Both sides must stay: a copy with one side crossed over is no
            // contour. Corners stored reversed are taken in order.
            const geo_rect b = get_bounds();
            if (b.x2 - b.x1 + delta > copy_min_size && b.y2 - b.y1 + delta > copy_min_size)
                copy.set_rect({b.x1 - delta / 2, b.y1 - delta / 2, b.x2 + delta / 2, b.y2 + delta / 2});
        }
        break;
    case SHAPE_CENTER_RECT:
        if (const auto* r = payload_as<shape_center_rect>();
            r && r->width + delta > copy_min_size && r->height + delta > copy_min_size)
            copy.set_center_rect({r->cx, r->cy}, r->width + delta, r->height + delta);
        break;
    case SHAPE_CIRCLE:
        if (const auto* c = payload_as<shape_circle>(); c && c->diameter + delta > copy_min_size)
            copy.set_circle({c->cx, c->cy}, c->diameter + delta);
        break;
    case SHAPE_TRACK:
        // The height counts only for a rectangular pen. As copy_min_size is below
        // stroke_min_width, a copy can come out as a hairline, which split_points_and_arcs then
        // reports as open.
        if (const auto* t = payload_as<shape_track>();
            t && t->w + delta > copy_min_size && (!t->rect_pen || t->h + delta > copy_min_size))
            copy.set_track(t->w + delta, t->rect_pen ? t->h + delta : t->w + delta, {t->x1, t->y1}, {t->x2, t->y2},
                           t->rect_pen);
        break;
    case SHAPE_ARC:
        // Wide arcs are filled like tracks, so their band is cut out whole.
        if (const auto* a = payload_as<shape_arc>(); a && a->width >= stroke_min_width && a->width + delta > copy_min_size)
            copy.set_arc(a->width + delta, {a->cx, a->cy}, a->diameter, a->start_angle, a->end_angle);
        break;
    case SHAPE_POLYGON:
    case SHAPE_ARC_POLYGON: {
        // Every outer contour of the offset becomes a copy; none when the
        // offset cannot run or the area vanishes.
        contour working;
        if (const auto* p = payload_as<shape_polygon>(); p && p->count > 0)
            working.points.assign(p->points, p->points + p->count);
        if (const auto* a = payload_as<shape_arc_polygon>(); a && a->count > 0)
            working.arcs.assign(a->vertices, a->vertices + a->count);
        const std::optional<std::vector<contour>> outer = offset_outer_contours(working, delta);
        if (!outer) return;
        for (const contour& c : *outer) {
            if (!c.points.empty())
                target.add_polygon(c.points.data(), static_cast<int32_t>(c.points.size()));
            else if (!c.arcs.empty())
                target.add_arc_polygon(c.arcs.data(), static_cast<int32_t>(c.arcs.size()));
        }
        return;
    }
    default:
        // Shapes of other types have no grown copy, so they drop out of build_cut_path's next
        // round.
        return;
    }
    // copy is still empty when the size test failed, and that is how a shape ends.
    if (copy.has_payload()) target.add_shape(std::move(copy));
}

// Gathers the closed contours of the list and moves every shape that gave none to set_aside,
// returning how many moved. Entries are emptied, not erased, so the positions and tags of the
// others do not shift.
int32_t Tbase_shapeEx::collect_contours(std::vector<std::vector<geo_point>>& points,
                                        std::vector<std::vector<arc_vertex>>& arcs, Tbase_shapeEx& set_aside) {
    int32_t moved = 0;
    for (size_t j = 0; j < shapes_.size(); ++j) {
        report_list_progress(j, shapes_.size());
        const size_t before = points.size() + arcs.size();
        shapes_[j].collect_contour(points, arcs);
        if (points.size() + arcs.size() != before) continue;
        // The shape moves to the set-aside list with its tag; its entry here
        // stays, empty.
        const int32_t saved_tag = set_aside.current_tag_;
        // The other list's current tag is borrowed for this one push and put back afterwards, so
        // its later additions are not affected.
        set_aside.current_tag_ = tag_of(j);
        set_aside.push(std::move(shapes_[j]), lent_[j] != 0);
        set_aside.current_tag_ = saved_tag;
        shapes_[j] = shape_value{};
        // The lent mark went along with the shape, so the empty entry must not keep it.
        lent_[j] = 0;
        ++moved;
    }
    return moved;
}

void Tbase_shapeEx::resolve_polarity() {
    // Duplicates go first, even when no tag is negative and nothing else is done.
    remove_duplicates();
    bool any_clear = false;
    for (size_t i = 0; i < shapes_.size(); ++i) any_clear = any_clear || tag_of(i) < 0;
    if (!any_clear) return;
    // When the operation cannot run the list is left as it is rather than
    // emptied.
    const polygon_operations* ops = installed_polygon_operations();
    // After success the tags are renumbered from 1, so three shapes get 1, 2 and 3. None is
    // negative any more, and a second call stops at the test above.
    if (ops && ops->resolve_polarity(*this))
        for (size_t i = 0; i < tags_.size(); ++i) tags_[i] = static_cast<int32_t>(i + 1);
}

namespace {

// An upper bound of the contours a filled shape is cut with: each pass
// takes 2 spacings off its thickness (the width of a stroke, else at most
// the smaller side of its box).
double planned_passes(const shape_value& shape, double spacing) {
    double thickness = 0.0;
    if (const auto* t = shape.payload_as<shape_track>()) {
        thickness = t->rect_pen ? std::min(t->w, t->h) : t->w;
    } else if (const auto* a = shape.payload_as<shape_arc>()) {
        thickness = a->width;
    } else {
        const geo_rect b = shape.get_bounds();
        thickness = std::min(b.x2 - b.x1, b.y2 - b.y1);
    }
    // The first contour is 1.5 spacings thicker than the shape, and the added 1 covers the part of
    // a pass the division leaves. Thickness 0.1 at spacing 0.01 gives 0.115 / 0.02 + 1 = 6.75, for
    // six real contours. fabs keeps a negative size from lowering the bound.
    return (std::fabs(thickness) + 1.5 * spacing) / (2.0 * spacing) + 1.0;
}

}  // namespace

int32_t Tbase_shapeEx::build_cut_path(std::vector<cut_step>& path) const {
    // The shared spacing is read once, so a change during the run cannot mix two spacings in one
    // path.
    return dova::boardcore::build_cut_path(*this, path, cut_path_spacing.load());
}

int32_t build_cut_path(const Tbase_shapeEx& list, std::vector<cut_step>& path, double spacing) {
    // The negated comparison also refuses NaN, and isfinite refuses infinity, which would pass the
    // first test.
    if (!(spacing >= cut_path_min_spacing) || !std::isfinite(spacing)) return cut_path_refused;
    // Steps gather here and reach the caller only once the path is whole,
    // so a refusal adds nothing.
    std::vector<cut_step> steps;
    std::vector<geo_point> points;
    std::vector<arc_vertex> arcs;
    const std::vector<int32_t>& tags = list.tags();
    Tbase_shapeEx work;
    for (int32_t i = 0; i < list.size(); ++i) {
        points.clear();
        arcs.clear();
        bool open = false;
        const shape_value& shape = list.at(i);
        // Open strokes are written during this first loop whatever their tag, so they come before
        // all filled contours.
        shape.split_points_and_arcs(points, arcs, open);
        if (open) {
            // Traced once, without a closing cut back to the start.
            if (points.size() >= 2)
                append_point_steps(points, steps, false);
            else if (!arcs.empty())
                arc_path_append_cut_steps(arcs, steps, false);
        } else if (static_cast<size_t>(i) >= tags.size() || tags[static_cast<size_t>(i)] >= 0) {
            // Only filled shapes without a negative tag get here. The negated test refuses a NaN
            // thickness as well.
            if (!(planned_passes(shape, spacing) <= cut_path_max_passes)) return cut_path_refused;
            shape_value copy;
            shape.copy_moved_to({0.0, 0.0}, copy);
            copy.grow(1.5 * spacing);
            if (copy.has_payload()) work.add_shape(std::move(copy));
        }
    }
    // Contours are written round by round: the outermost of every shape, then the next ones in. A
    // 0.1 square at spacing 0.01 is cut at 0.115, 0.095 and so on down to 0.015, after which it
    // has no copy. The limits on spacing and passes keep this loop finite.
    while (work.size() > 0) {
        for (int32_t i = 0; i < work.size(); ++i) {
            points.clear();
            arcs.clear();
            bool open = false;
            work.at(i).split_points_and_arcs(points, arcs, open);
            // A copy shrunk to a hairline is an open stroke by now: it is
            // traced once, like every open stroke, not cut back to its start.
            if (points.size() >= 2)
                append_point_steps(points, steps, !open);
            else if (!arcs.empty())
                arc_path_append_cut_steps(arcs, steps, !open);
        }
        // The copies need a list of their own, since adding to work would make the loop below
        // visit them in the same round.
        Tbase_shapeEx next;
        for (int32_t i = 0; i < work.size(); ++i) {
            report_list_progress(static_cast<size_t>(i), static_cast<size_t>(work.size()));
            // Taking 2 spacings off the full size moves each side in by one: the first contour
            // lies 0.75 spacing outside the shape, the second 0.25 inside.
            work.at(i).add_grown_to(-2.0 * spacing, next);
        }
        work = std::move(next);
    }
    path.insert(path.end(), steps.begin(), steps.end());
    return 0;
}

}  // namespace dova::boardcore
